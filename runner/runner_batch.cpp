// The batch modes and how a query gets into the run state.
#include <filesystem>

#include "model/exclusion_value.h"
#include "model/path_routines.h"
#include "model/profile_section.h"
#include "model/query_file.h"
#include "model/query_keys.h"
#include "model/query_record.h"
#include "model/text_fields.h"
#include "platform/dialogs.h"
#include "platform/event_pump.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/profile_file.h"
#include "platform/text_codec.h"
#include "runner/file_search.h"
#include "runner/launcher.h"
#include "runner/runner.h"

namespace vpk {

namespace {

// The run state's copy of the keys shared by both query forms.
void ApplyQuery(const QueryRecord& q, RunState& s) {
    // Copies each shared key from the record into the run state one by one. Both LoadSetNbSection
    // (a numbered section) and FichierVpk (a query file) go through here, so a key that is not
    // copied here never reaches either run.
    s.ArchiveBaseName = q.arch;
    s.Comment = q.note;
    s.Level = q.level;
    s.MaxArchives = q.maxfile;
    // Only the destination is changed on the way in: it is stored upper-cased, while every other
    // value is kept as read.
    s.DestFolder = UpperCase(q.dest);
    s.SfxCaption = q.stitre;
    s.SfxDefaultDir = q.spath;
    s.SfxCommand = q.scmd;
    s.SfxOverwrite = q.sow;
    s.CBExe = q.sfx;
    s.CbSubDir = q.subdir;
    s.CbPath = q.storepath;
    s.CBPassWord = q.pass;
    s.CbAes256 = q.aes256;
    s.CbUpdateZip = q.update;
    s.CBDatePrefix = q.date;
    s.CbEject = q.eject;
    s.CbQuitOS = q.qw95;
    s.CbAutoClose = q.autoclose;
    s.CbAutoRun = q.autorun;
    s.CbAskFiles = q.chglst;
    s.CbSFXMsg = q.msgsfx;
    s.edTypeboiteInt = q.iboxmsg;
    s.EdMsgSfx = q.smsg;
    s.CbSuccesMsg = q.endmsg;
    // The run state keeps the icon index as text, so the number is converted here; for example,
    // index 3 becomes "3".
    s.IconIndex = std::to_string(q.icoIndex);
    s.IconFile = q.iconame;
}

}  // namespace

// Fills the run state from the settings-file section named by state_.QueryName, so callers set
// QueryName first.
void Runner::LoadSetNbSection() {
    const ProfileSection section(paths_.settingsFile, state_.QueryName);
    state_.DataFolder = section.Text("data");
    // The backslash is added only to a non-empty folder. "D:\Docs" with no filter key gives the
    // spec "D:\Docs\*.*", while an empty folder leaves the bare filter.
    if (!state_.DataFolder.empty()) state_.DataFolder = AddBackslash(state_.DataFolder);
    state_.SourceSpec = state_.DataFolder + section.Text("filter", "*.*");
    // A spec of two characters or fewer stops here, before the exclusions and shared keys are
    // read, so those run-state fields keep their earlier values.
    if (state_.SourceSpec.size() <= 2) return;
    state_.ExcludeText = section.Text("exclu");
    // The Backup defaults are built first, and the section's keys are read over them before the
    // record is applied.
    QueryRecord q = DefaultQuery(QueryReader::Backup, {Text("000130"), {}});
    ReadSharedQueryKeys(section, QueryReader::Backup, q);
    ApplyQuery(q, state_);
}

// Rebuilds IncludeSpecs as a single entry taken from SourceSpec; its form depends on CbPath, which
// LoadSetNbSection or ApplyQuery set.
void Runner::BuildNumberedIncludes() {
    state_.IncludeSpecs.clear();
    // With CbPath set, the full spec, folder included, is the include.
    if (state_.CbPath) {
        state_.IncludeSpecs.push_back(state_.SourceSpec);
    } else {
        // Paths relative to the data folder: the engine adds from the current folder.
        Fs().SetCurrentFolder(state_.DataFolder);
        // Otherwise only the part after the last backslash is kept, so "D:\Docs\*.txt" gives
        // "*.txt". A spec without a backslash is kept whole.
        const std::size_t slash = state_.SourceSpec.rfind('\\');
        state_.IncludeSpecs.push_back(slash == std::string::npos ? state_.SourceSpec
                                                                 : state_.SourceSpec.substr(slash + 1));
    }
}

// Exclusions are rebuilt from ExcludeText on every call, against the same data folder and CbPath
// the includes use.
void Runner::BuildNumberedExcludes() {
    state_.ExcludeSpecs =
        ExclusionsForRun(ExclusionPatterns(state_.ExcludeText), state_.DataFolder, state_.CbPath);
}

// Runs the single numbered query named by the first argument, with a header line written to the
// log before any check.
void Runner::OneRequete() {
    state_.QueryName = FirstArgument();
    LoadGlobalSet();
    Log(Text("020003") + std::string(9, ' ') + DateTimeText() + Text("020029") + state_.QueryName +
        std::string(9, ' ') + Text("020003"));
    // If the settings are unusable, the run stops here, before anything is read from the query's
    // section.
    if (!SettingsUsable(true)) return;
    // Without a data folder the source would be the process's current folder, whatever that is.
    if (profile::ReadString(paths_.settingsFile, state_.QueryName, "data").empty()) {
        FailRun(Text("020200", state_.QueryName));
        return;
    }
    // The order matters: LoadSetNbSection sets DataFolder, CbPath and ExcludeText, which the two
    // Build calls read.
    LoadSetNbSection();
    BuildNumberedIncludes();
    BuildNumberedExcludes();
    Log(Text("020004") + state_.SourceSpec);
    Log(Text("020005") + state_.ExcludeText);
    SetDestFolder(state_.DestFolder);
    if (ShowWindowAllowed()) window_.ShowWindow(true);
    // GoForZip does the work, InfosErreurs reports on it, and the close timer starts last.
    GoForZip();
    InfosErreurs();
    StartCloseTimer();
}

// Runs numbered queries 1 to 150 in order, giving one outcome line for each, then sets the final
// window state from both list boxes and warnings_.
void Runner::AllArchives() {
    LoadGlobalSet();
    Log(Text("020003") + std::string(9, ' ') + DateTimeText() + Text("020020") + std::string(9, ' ') +
        Text("020003"));
    if (!SettingsUsable(true)) return;
    if (ShowWindowAllowed()) window_.ShowWindow(true);
    ProcessPendingEvents();
    ShowPicture("ZipRun.gif", true);
    // Section 151 is the wizard's scratch query: never run.
    for (int number = 1; number <= 150; ++number) {
        // QueryName must be set before both the data read and LoadSetNbSection, since both read
        // the section of that name.
        state_.QueryName = std::to_string(number);
        const std::string data = profile::ReadString(paths_.settingsFile, state_.QueryName, "data");
        if (data.empty()) continue;  // no query there
        // One line per query, on screen and in the log: done, failed, or skipped and why.
        if (!Fs().FolderExists(data)) {
            // A missing data folder gives a warning and the query is skipped, so it adds nothing
            // to the error lists.
            AddWarning(Text("020213", state_.QueryName, data));
            continue;
        }
        // The lists and warnings build up across all queries, so only their growth during this
        // query's GoForZip tells its outcome.
        const std::size_t errorsBefore = window_.Lines(ListId::ListBox1).size();
        const std::size_t inUseBefore = window_.Lines(ListId::ListBox2).size();
        const std::size_t warningsBefore = warnings_.size();
        LoadSetNbSection();
        BuildNumberedIncludes();
        // Each query keeps its own exclusions: one query's list never applies to the next one.
        BuildNumberedExcludes();
        GoForZip();
        // Error or in-use lines beat warnings. For example, ListBox1 going from 2 to 3 lines gives
        // 020212 even if warnings also grew; only warnings growing gives 020214; no growth at all
        // gives 020211.
        std::string outcome = Text("020211", state_.QueryName);
        if (window_.Lines(ListId::ListBox1).size() > errorsBefore ||
            window_.Lines(ListId::ListBox2).size() > inUseBefore) {
            outcome = Text("020212", state_.QueryName);
        } else if (warnings_.size() > warningsBefore) {
            outcome = Text("020214", state_.QueryName);
        }
        AddInfo(outcome);
        Log(outcome);
        // Cancel is checked after the outcome is logged, so the current query still gets its line
        // and no later query starts.
        if (state_.CancelRequested) break;
    }
    ShowPicture("ZipRun.gif", false);
    window_.SetLabel(LabelId::LbFileRep2Sav, Text("000004"));
    window_.SetLabel(LabelId::LbFileDest, Text("000005"));
    window_.SetLabel(LabelId::LabelInfo, Text("000070"));
    window_.SetCaption(Text("000021"));
    // The final verdict looks at every line in both lists, so one failed query marks the whole
    // batch as failed.
    const bool inUse = !window_.Lines(ListId::ListBox2).empty();
    const bool errors = !window_.Lines(ListId::ListBox1).empty();
    reported_ = true;
    succeeded_ = !inUse && !errors;
    // On failure, auto-close is turned off and the window is widened to 740 and shown, so the
    // result stays on screen.
    if (!succeeded_) {
        ShowPicture("ZipErr.gif", true, true);
        state_.CbAutoClose = false;
        window_.SetWindowSize(400 + 330 + 10, window_.Window().height);
        if (inUse) window_.SetLabel(LabelId::Lb3dFinalInfos, Text("000046"));
        // When both lists have lines, this later label replaces the in-use one.
        if (errors) window_.SetLabel(LabelId::Lb3dFinalInfos, Text("000047"));
        window_.SetLabel(LabelId::LabelInfo, Text("000071"));
        window_.SetCaption(Text("000024"));
        window_.SetLabel(LabelId::LbFileNbProcess, "");
        window_.ShowWindow(true);
    } else if (!warnings_.empty()) {
        // A run that succeeded with warnings also turns off auto-close, so the warning summary
        // stays visible.
        window_.SetCaption(Text("020217"));
        window_.SetLabel(LabelId::Lb3dFinalInfos, Text("020217"));
        Log(Text("020217"));
        state_.CbAutoClose = false;
    }
    StartCloseTimer();
}

// Runs the query stored in the file named by the first argument.
void Runner::FichierVpk() {
    LoadGlobalSet();
    queryFile_ = FirstArgument();
    // A name without a dot gets ".VPK", so "docs" becomes "docs.VPK"; the full path is used only
    // when FullPath returns one.
    if (queryFile_.find('.') == std::string::npos) queryFile_ += ".VPK";
    const std::string full = Fs().FullPath(queryFile_);
    if (!full.empty()) queryFile_ = full;
    Log(Text("020003") + " " + DateTimeText() + Text("020030") + queryFile_ + " " + Text("020003"));
    // Unlike the numbered modes, this mode calls SettingsUsable with false.
    if (!SettingsUsable(false)) return;
    if (!Fs().FileExists(queryFile_)) {
        FailRun(Text("020202", queryFile_));
        return;
    }
    // ".vpk" is used by other software too: a file without our query section is not run.
    if (!profile::SectionExists(queryFile_, "divers")) {
        FailRun(Text("020957", queryFile_));
        return;
    }

    const QueryFileContent content =
        ReadVpk(queryFile_, QueryReader::Backup, paths_.settingsFile, {Text("000130"), {}});
    // Here SourceSpec only labels the run with the file name. The backslash put in front gives
    // AfterLast a separator even for a bare name.
    state_.SourceSpec = Text("000006") + AfterLast("\\", "\\" + queryFile_);
    ApplyQuery(content.query, state_);
    state_.AppExeName = content.applicationName;
    state_.AppFolder = content.applicationFolder;
    state_.RunBeforeAdd = content.runBeforeAdd;
    // Both lists start empty and blank entries are dropped, so an empty line in the file never
    // becomes a spec.
    state_.IncludeSpecs.clear();
    state_.ExcludeSpecs.clear();
    for (const auto& v : content.includes)
        if (!v.empty()) state_.IncludeSpecs.push_back(v);
    for (const auto& v : content.excludes)
        if (!v.empty()) state_.ExcludeSpecs.push_back(v);
    // With "/ask", a refusal logs the answer and sets declined_, then returns before the window is
    // shown or anything is launched or archived.
    if (AskBeforeRun() && !RunConfirmed(content)) {
        Log(Text("020953") + " " + Button("sNo"));
        declined_ = true;
        return;
    }
    if (ShowWindowAllowed()) window_.ShowWindow(true);

    // The drive search runs only when the program is named but not found in its recorded folder.
    // It may change AppFolder, which FullEntries below relies on.
    if (!state_.AppExeName.empty() && !Fs().FileExists(AddBackslash(state_.AppFolder) + state_.AppExeName)) {
        FindExePatchAllDrive();
    }
    // The pre-add program is launched only when it is named and the file exists.
    if (!state_.RunBeforeAdd.empty() && Fs().FileExists(state_.RunBeforeAdd)) {
        Launch(state_.RunBeforeAdd, ShowMode::Normal, true);
    }
    // Entries are made full against AppFolder only now, after the search may have replaced it.
    state_.IncludeSpecs = FullEntries(state_.IncludeSpecs, state_.AppFolder);
    state_.ExcludeSpecs = FullEntries(state_.ExcludeSpecs, state_.AppFolder);

    SetDestFolder(state_.DestFolder);
    GoForZip();
    InfosErreurs();
    StartCloseTimer();
}

// "/ask" is recognised only as the second argument, compared with SameText.
bool Runner::AskBeforeRun() const {
    return args_.size() > 1 && SameText(args_[1], "/ask");
}

// Builds the confirmation text from the query's sources, destination and pre-add program; only the
// first button, Yes, returns true.
bool Runner::RunConfirmed(const QueryFileContent& content) {
    std::vector<std::string> lines{Text("020953")};
    std::string sources;
    // Entries with an empty visible name are skipped, so "A", "" and "B" show as "A, B".
    for (const auto& entry : content.FullIncludes()) {
        const std::string shown = EntryVisibleName(entry);
        if (shown.empty()) continue;
        sources += (sources.empty() ? "" : ", ") + shown;
    }
    lines.push_back(Text("020954") + sources);
    lines.push_back(Text("020955") + state_.DestFolder);
    if (!content.runBeforeAdd.empty()) lines.push_back(Text("020956") + content.runBeforeAdd);
    // No is the default: a stray Enter must not start a backup from a file that came from anywhere.
    return Dialogs::Current().Ask({Button("sConfirm"), "?", lines, {Button("sYes"), Button("sNo")}, {}, 2}) ==
           1;
}

// Searches drives C to Z for AppExeName and lists each distinct folder found. One folder is then
// chosen, and it is written back to the query file.
void Runner::FindExePatchAllDrive() {
    // This is reset first, so it ends true only when a folder is chosen below.
    state_.ApplicationLocated = false;
    window_.SetLabel(LabelId::LbError, Text("000110"));
    window_.SetLabel(LabelId::LabelInfo, Text("000072"));
    window_.ShowPanel(PanelId::P2, false);
    window_.ClearList(ListId::ListBox1);

    std::vector<std::string> folders;
    TFileSearch search;
    search.FileName = state_.AppExeName;
    search.OnChangeFolder = [this](const std::string& folder) {
        window_.SetLabel(LabelId::LbFileBgZipd, folder);
    };
    // Several hits in one folder show up once, since a folder already recorded is ignored.
    search.OnFileFind = [&](const std::string& path) {
        const std::string folder = DirOf(path);
        if (std::find(folders.begin(), folders.end(), folder) != folders.end()) return;
        folders.push_back(folder);
        window_.AddLine(ListId::ListBox1, folder);
    };
    const std::uint32_t drives = Fs().LogicalDrives();
    // Bit n of the drive mask stands for drive 'A'+n, so D: tests bit 3. A: and B: are never
    // searched.
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (!(drives & (1u << (letter - 'A')))) continue;
        search.Execute(std::string(1, letter) + ":\\");
    }

    std::optional<std::string> chosen;
    // No hit only informs the user, one hit is taken without asking, and several go to the
    // chooseFolder hook if there is one. Otherwise each folder is offered in turn until one gets
    // OK.
    if (folders.empty()) {
        Dialogs::Current().Ask(
            {Button("sInformation"), "!", {Text("000601"), Text("000600")}, {Button("sOk")}});
    } else if (folders.size() == 1) {
        chosen = folders.front();
    } else {
        window_.SetLabel(LabelId::LabelInfo, Text("000073"));
        Dialogs::Current().Ask(
            {Button("sInformation"), "!", {Text("000611"), Text("000610")}, {Button("sOk")}});
        if (hooks_.chooseFolder) {
            chosen = hooks_.chooseFolder(folders);
        } else {
            for (const auto& folder : folders) {
                const int answer = Dialogs::Current().Ask({Button("sConfirm"),
                                                           "?",
                                                           {Text("000621"), Text("000620"), folder},
                                                           {Button("sOk"), Button("sCancel")}});
                if (answer == 1) {
                    chosen = folder;
                    break;
                }
            }
        }
    }
    if (chosen) {
        state_.AppFolder = *chosen;
        state_.ApplicationLocated = true;
        // If writing the folder back fails, an error is recorded, but the chosen folder is still
        // used for this run.
        try {
            WriteApplicationFolder(queryFile_, state_.AppFolder);
        } catch (const std::exception& e) {
            AddError(e.what());
        }
    }
    // The list, labels and panel P2 are restored whatever the search found.
    window_.ClearList(ListId::ListBox1);
    window_.SetLabel(LabelId::LabelInfo, "");
    window_.SetLabel(LabelId::LbFileBgZipd, "");
    window_.ShowPanel(PanelId::P2, true);
}

}  // namespace vpk
