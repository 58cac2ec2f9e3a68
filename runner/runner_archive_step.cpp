// The archive step: GoForZip builds the archive in the staging folder and hands it to the destination.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/zipshared/zip_format.h"
#include "model/archive_names.h"
#include "model/disk_routines.h"
#include "model/path_routines.h"
#include "model/query_entry.h"
#include "model/text_fields.h"
#include "model/time_routines.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "runner/runner.h"
#include "runner/sfx_command_rule.h"
#include "store/permanent_password.h"

namespace vpk {

namespace {

// Replaces the extension after the last dot of the file name, or appends one when there is no dot
// or the dot belongs to a folder: "C:\a.b\arc" gives "C:\a.b\arc.exe", and "C:\x\arc.zip" gives
// "C:\x\arc.exe".
std::string WithExtension(const std::string& path, const std::string& ext) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('\\');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

// Returns the text after the last backslash, or the whole path when there is none.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The steps run in order: the destination is settled, the names are built, a missing source is
// refused, Zippage builds the archive, and only when Zippage added no error line and the staging
// archive exists are the retention planned and the copy made.
void Runner::GoForZip() {
    if (!IsAllQueriesRun()) ShowPicture("ZipRun.gif", true);
    // Icons are chosen here but not extracted: the picture element carries the file and the index.
    // "9999" means no index chosen: the self-extracting icon when the archive is one, else the plain one.
    if (state_.IconIndex == "9999") state_.IconIndex = state_.CBExe ? "1" : "0";
    // atoi gives 0 for text that is not a number, which selects the plain icon.
    int iconIndex = std::atoi(state_.IconIndex.c_str());
    window_.SetPicture(PictureId::Image2, {state_.IconFile, iconIndex, false, true});

    const auto removable = [this] {
        return !state_.DestFolder.empty() && Fs().TypeOfDrive(state_.DestFolder[0]) == DriveType::Removable;
    };
    state_.DestIsRemovable = removable();
    VerifPresenceDskSinonDD();
    // Computed again so that it matches whatever DestFolder VerifPresenceDskSinonDD leaves.
    state_.DestIsRemovable = removable();

    // A destination folder that cannot be made is only logged; the step goes on.
    if (!Fs().FolderExists(state_.DestFolder)) {
        const bool made = Fs().CreateFolderChain(state_.DestFolder);
        Log(Text("020006") + state_.DestFolder + Text(made ? "020000" : "020001"));
    }
    state_.FilesDone = 0;
    state_.FilesTotal = 0;
    window_.SetLabel(LabelId::LbFileBgZipd, "");
    window_.SetLabel(LabelId::Lb3dFinalInfos, "");

    // The staging archive always has the plain ".zip" form, while the destination name follows
    // CBExe; stagingProgram is the ".exe" beside the staging archive.
    state_.StagingArchive =
        paths_.stagingFolder + ArchiveFileName("\\" + state_.ArchiveBaseName, false, true);
    const std::string stagingProgram = WithExtension(state_.StagingArchive, ".exe");
    state_.DestArchive = AddBackslash(state_.DestFolder) + DatePrefix(state_.JJMM, state_.CBDatePrefix) +
                         ArchiveFileName("\\" + state_.ArchiveBaseName, state_.CBExe, true);
    window_.SetLabel(LabelId::LbFileRep2Sav, state_.SourceSpec);
    window_.SetLabel(LabelId::LbFileDest, state_.DestArchive);

    // An empty SourceSpec skips this test. In the all-queries run a missing source is skipped
    // without an error line.
    if (!state_.SourceSpec.empty() && !Fs().FolderExists(DirOf(state_.SourceSpec) + "\\")) {
        if (IsAllQueriesRun()) return;
        // Nothing to back up: an update would empty the staging archive and pass it off as today's.
        AddError(Text("020218", DirOf(state_.SourceSpec)));
        Log(Text("020218", DirOf(state_.SourceSpec)));
        return;
    }

    ownFolderExclusions_ = OwnFolderExclusions();
    // Without an update both staging forms are deleted, so the archive is built afresh.
    if (!state_.CbUpdateZip) {
        Fs().DeleteFile(state_.StagingArchive);
        Fs().DeleteFile(stagingProgram);
    }
    // Any line added to the error list during Zippage, such as an engine message or a refused
    // password, shows up as growth of this count.
    const std::size_t errorsBefore = window_.Lines(ListId::ListBox1).size();
    skippedFiles_ = 0;
    // Taken before the build so that LogRemovedEntries can name what the update dropped.
    const std::vector<std::string> entriesBefore = StagingEntryNames();
    Zippage();
    if (window_.Lines(ListId::ListBox1).size() > errorsBefore || !Fs().FileExists(state_.StagingArchive)) {
        // Whatever the staging folder still holds is not today's backup: nothing goes to the destination.
        AddError(Text("020210"));
        Log(Text("020210"));
        if (!IsAllQueriesRun()) ShowPicture("ZipRun.gif", false);
        return;
    }
    LogRemovedEntries(entriesBefore);
    // The retention is planned only once a new archive exists.
    retention_ = Retention(state_.DestFolder, state_.ArchiveBaseName, state_.MaxArchives);
    CopieSupport();
    // Files skipped during the build end the run with a warning (status 3), not an error.
    if (skippedFiles_ > 0) AddWarning(Text("020204", std::to_string(skippedFiles_)));
    if (state_.CbUpdateZip && Fs().FileExists(stagingProgram)) {
        // The next run updates the plain archive, so the program goes back to its ".zip" form.
        engine_->SetZipFileName(stagingProgram);
        // When the ".exe" cannot be turned back into the plain form, it is deleted.
        if (engine_->MakePlainArchive() != 0) Fs().DeleteFile(stagingProgram);
    }
    if (!IsAllQueriesRun()) ShowPicture("ZipRun.gif", false);
}

// Returns an empty list when there is no staging archive; the names are sorted because
// set_difference needs sorted ranges.
std::vector<std::string> Runner::StagingEntryNames() {
    std::vector<std::string> names;
    if (!Fs().FileExists(state_.StagingArchive)) return names;
    engine_->SetZipFileName(state_.StagingArchive);
    for (const auto& entry : engine_->Entries()) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

void Runner::LogRemovedEntries(const std::vector<std::string>& before) {
    const std::vector<std::string> after = StagingEntryNames();
    std::vector<std::string> removed;
    // Keeps the names in before that are missing from after: before {a,b,c} and after {a,c,d} give
    // {b}. Names that were added are not reported.
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(removed));
    for (const auto& name : removed) Log(Text("020206", name));
    if (!removed.empty()) {
        const std::string count = Text("020207", std::to_string(removed.size()));
        AddInfo(count);
        Log(count);
    }
}

std::vector<std::string> Runner::OwnFolderExclusions() {
    std::vector<std::string> sources;
    for (const std::string& entry : state_.IncludeSpecs) {
        // A relative specification (paths not stored) is taken from the current folder.
        const std::string full = Fs().FullPath(entry.substr(0, entry.find("<>")));
        if (full.empty()) continue;
        const std::string folder = Fs().FolderExists(full) ? full : DirOf(full);
        if (!folder.empty()) sources.push_back(AddBackslash(folder));
    }
    const std::string archiveName =
        FileNameOf(ArchiveFileName("\\" + state_.ArchiveBaseName, state_.CBExe, true));
    std::vector<std::string> exclusions;
    for (const std::string& own :
         {Fs().FullPath(AddBackslash(state_.DestFolder)), Fs().FullPath(paths_.stagingFolder)}) {
        if (own.empty()) continue;
        const std::string folder = AddBackslash(own);
        const auto inside = std::find_if(sources.begin(), sources.end(), [&](const std::string& source) {
            // A case-insensitive prefix test, with a trailing backslash on both sides, so
            // "C:\Data\" contains "C:\DATA\Backup\" but not "C:\DataOld\".
            return folder.size() >= source.size() && SameText(folder.substr(0, source.size()), source);
        });
        if (inside == sources.end()) continue;
        if (folder.size() == inside->size()) {
            // The source folder itself: its other files are the backup, the archives are not.
            exclusions.push_back(folder + "????" + archiveName);
            exclusions.push_back(folder + archiveName);
            exclusions.push_back(folder + "vpk????.tmp");
        } else {
            // A folder below a source is excluded whole, named without its trailing backslash.
            exclusions.push_back(RemoveBackslash(folder));
        }
        Log(Text("020205", folder));
    }
    return exclusions;
}

// Sets the engine's self-extractor options, compression level, add options, password and file
// specifications for this query. It then adds the files, logs the result and, when CBExe is set,
// converts the archive.
void Runner::Zippage() {
    TZipEngine& e = *engine_;
    e.SetZipFileName(state_.StagingArchive);
    SFXOpts sfx;
    std::string caption = state_.SfxCaption;
    while (!caption.empty() && caption.back() == ' ') caption.pop_back();
    // Only a caption made of spaces alone is replaced by the default text; any other caption is
    // kept with its trailing spaces.
    if (caption.empty()) state_.SfxCaption = Text("000130");
    e.SetSFXCaption(state_.SfxCaption);
    if (!state_.CbAskFiles) sfx.Include(SFXOptsEnum::SFXAskFiles);
    if (state_.CbAutoRun) sfx.Include(SFXOptsEnum::SFXAutoRun);
    // The icon, message and command line are cleared on every call, so the values of an earlier
    // query do not carry over to a later one.
    e.SetSFXIcon({});
    e.SetSFXMessage({});
    if (!state_.CbSuccesMsg) sfx.Include(SFXOptsEnum::SFXNoSuccessMsg);
    if (state_.CbSFXMsg) e.SetSFXMessage(SfxMessage(state_.edTypeboiteInt, state_.EdMsgSfx));
    e.SetSFXDefaultDir(state_.SfxDefaultDir);
    e.SetSFXCommandLine({});
    // A command of two characters or fewer counts as none.
    if (state_.SfxCommand.size() > 2) {
        e.SetSFXCommandLine(SfxCommandLine(state_.SfxCommand, state_.DataFolder, state_.CbPath));
        sfx.Include(SFXOptsEnum::SFXAskCmdLine);
    }
    e.SetSFXOverWriteMode(OvrOpts::OvrConfirm);
    if (state_.SfxOverwrite) {
        e.SetSFXOverWriteMode(OvrOpts::OvrAlways);
        sfx.Include(SFXOptsEnum::SFXHideOverWriteBox);
    }
    e.SetSFXOptions(sfx);

    e.SetAddCompLevel(state_.Level);
    AddOpts add{AddOptsEnum::AddDirNames, AddOptsEnum::AddHiddenFiles};
    if (state_.CbSubDir) add.Include(AddOptsEnum::AddRecurseDirs);
    // Reset for each query, so a password from an earlier query of the all-queries run is not
    // reused.
    encrypt_ = false;
    password_.clear();
    if (state_.CBPassWord) AskPassword();
    if (state_.CBPassWord && !encrypt_) {
        // Asked for encryption and got no password (nobody there to answer, or no answer): a plain
        // archive is not what the query asks for, so none is written.
        AddError(Text("020208"));
        Log(Text("020208"));
        // Returns before AddFiles; the error line makes GoForZip skip the copy.
        return;
    }
    if (encrypt_) {
        // An update keeps unchanged entries as they are: entries stored before the query asked for a
        // password (or for AES-256) would stay readable by anyone (or by an attack on the weaker
        // cipher). Such an archive is rebuilt.
        e.SetZipFileName(state_.StagingArchive);
        const auto& entries = e.Entries();
        const bool aes = state_.CbAes256;
        // Rebuilds when any entry is not encrypted or uses another cipher than the one asked for:
        // for example, AES entries when the query now asks for the traditional cipher. An empty or
        // missing archive is kept.
        if (std::any_of(entries.begin(), entries.end(), [aes](const ZipDirEntry& x) {
                return !x.Encrypted() || (x.compressionMethod == zip::kMethodAes) != aes;
            })) {
            Fs().DeleteFile(state_.StagingArchive);
            // Set again after the deletion, because the earlier call had read the old entries.
            e.SetZipFileName(state_.StagingArchive);
        }
        add.Include(AddOptsEnum::AddEncrypt);
    }
    // Decided after any deletion above, so a rebuilt archive is added to from scratch.
    if (Fs().FileExists(state_.StagingArchive)) add.Include(AddOptsEnum::AddUpdate);
    e.SetPassword(encrypt_ ? password_ : std::string());
    e.SetAddEncryption(state_.CbAes256 ? EncryptOpts::encAes256 : EncryptOpts::encTraditional);
    e.SetAddOptions(add);
    e.FSpecArgs() = state_.IncludeSpecs;
    e.FSpecArgsExcl() = state_.ExcludeSpecs;
    // The own-folder exclusions are appended after the query's exclusions.
    e.FSpecArgsExcl().insert(e.FSpecArgsExcl().end(), ownFolderExclusions_.begin(),
                             ownFolderExclusions_.end());

    AddInfo(state_.SourceSpec + Text("000550"));
    window_.SetLabel(LabelId::LabelInfo, Text("000075"));
    // The start of the time that RatioFilesStatusBar reports as elapsed.
    state_.StartTicks = Clock::Current().TickMs();
    window_.ShowProgress(true);
    window_.SetProgress(0);

    // A query file adds entry by entry with each entry's own flags; other runs add every
    // specification in one call.
    if (IsQueryFileRun()) {
        ZippageForVpkFiles();
    } else {
        e.AddFiles();
    }

    window_.ShowProgress(false);
    window_.ShowLabel(LabelId::LbFileNbProcess, false);
    state_.EndTicks = Clock::Current().TickMs();
    // Sets the comment only when an archive was written.
    if (Fs().FileExists(state_.StagingArchive)) e.SetArchiveComment(state_.Comment);
    window_.SetLabel(LabelId::LabelInfo, Text("000076"));
    Log(Text("020027") + paths_.stagingFolder);
    RatioFilesStatusBar();
    const std::string name = FileNameOf(state_.StagingArchive);
    if (Fs().FileExists(state_.StagingArchive)) {
        Log(name + " [" + std::to_string(FileSizeOf(state_.StagingArchive)) + "] " + state_.RunSummary +
            Text("020000"));
    } else {
        Log(name + Text("020001"));
    }

    if (state_.CBExe) {
        const std::string program = WithExtension(state_.StagingArchive, ".exe");
        const int result = MakeSelfExtracting();
        // Points to the ".exe" even when the conversion failed, so that the copy step looks for
        // the program and reports it missing.
        state_.StagingArchive = program;
        if (result == 0 && Fs().FileExists(program)) {
            Log(Text("020012") + FileNameOf(program) + " [" + std::to_string(FileSizeOf(program)) + "] " +
                Text("020000"));
        }
        if (!Fs().FileExists(program)) Log(FileNameOf(program) + " " + Text("020001"));
    }
}

int Runner::MakeSelfExtracting() {
    // On failure the ".zip" stays and no ".exe" is left, so the copy step reports the missing program.
    return engine_->MakeSelfExtracting();
}

// Each include entry gets its own AddFiles call. An optional "<>" suffix sets the flags: its first
// character '1' stores paths and its second '1' recurses. For example, "C:\Data\*.doc<>10" stores
// paths without recursion. An entry without the suffix keeps the flags left by the one before it.
void Runner::ZippageForVpkFiles() {
    TZipEngine& e = *engine_;
    for (const std::string& entry : state_.IncludeSpecs) {
        std::string spec = entry;
        if (entry.find("<>") != std::string::npos) {
            const std::string flags = AfterLast("<>", entry);
            state_.CbPath = !flags.empty() && flags[0] == '1';
            state_.CbSubDir = flags.size() > 1 && flags[1] == '1';
            spec = entry.substr(0, entry.find("<>"));
        }
        const std::string folder = DirOf(spec);
        // Without stored paths the current folder becomes the entry's folder and the mask becomes
        // relative: "C:\Data\*.doc" gives the folder "C:\Data" and the spec "*.doc".
        if (!state_.CbPath && !folder.empty()) {
            Fs().SetCurrentFolder(AddBackslash(folder));
            spec = spec.substr(folder.size() + 1);
        }
        e.FSpecArgs().clear();
        // Starts from the options Zippage set, such as update and encrypt, and changes only the
        // folder flags.
        AddOpts add = e.AddOptions();
        add.Include(AddOptsEnum::AddDirNames);
        if (state_.CbSubDir) {
            add.Include(AddOptsEnum::AddRecurseDirs);
        } else {
            add.Exclude(AddOptsEnum::AddRecurseDirs);
        }
        e.SetAddOptions(add);
        e.FSpecArgsExcl() = state_.ExcludeSpecs;
        e.FSpecArgsExcl().insert(e.FSpecArgsExcl().end(), ownFolderExclusions_.begin(),
                                 ownFolderExclusions_.end());
        e.FSpecArgs() = {spec};
        e.AddFiles();
        e.FSpecArgs().clear();
        // A cancel stops before the next entry; the AddFiles call already under way is not
        // interrupted here.
        if (state_.CancelRequested) break;
    }
}

void Runner::AskPassword() {
    // A permanent password in the settings file is used without asking anyone.
    const std::string permanent = ReadPermanentPassword(paths_.settingsFile);
    if (!permanent.empty()) {
        encrypt_ = true;
        password_ = permanent.substr(0, 255);
        return;
    }
    Dialogs& dialogs = Dialogs::Current();
    if (dialogs.Ask({Button("sConfirm"), "?", {"", Text("000210")}, {Button("sYes"), Button("sNo")}}) != 1)
        return;
    // Typed twice in one request: entries that differ are asked again there, never taken as a cancel.
    std::string typed;
    // Fails when the dialog reports a cancel or the typed password is empty; only the first 255
    // characters are kept.
    const bool given = dialogs.AskNewPassword({Text("000190"),
                                               Text("000191"),
                                               Text("000192"),
                                               Text("000200"),
                                               {Button("sOk"), Button("sCancel")}},
                                              typed) &&
                       !typed.empty();
    // encrypt_ stays false, so Zippage refuses to write an unencrypted archive.
    if (!given) {
        dialogs.Ask({Button("sInformation"), "!", {Text("000205"), Text("000206")}, {Button("sOk")}});
        Log(Text("020009"));
        encrypt_ = false;
        return;
    }
    encrypt_ = true;
    password_ = typed.substr(0, 255);
    Log(Text("020008"));
}

void Runner::ZipEngine1Progress(ProgressType type, const std::string& fileName, std::int64_t size) {
    (void)size;
    switch (type) {
        case ProgressType::FileStart: {
            ++state_.FilesDone;
            // FilesDone counts the files of this step; FilesArchivedTotal is the running total
            // kept in vortipak.cfg.
            ++state_.FilesArchivedTotal;
            const std::string counter =
                std::to_string(state_.FilesDone) + "/" + std::to_string(state_.FilesTotal);
            window_.SetLabel(LabelId::LbFileNbProcess, counter);
            window_.SetApplicationTitle(counter);
            window_.SetLabel(LabelId::LbFileBgZipd, fileName);
            // Files found in use are listed in ListBox2.
            if (Fs().IsFileInUse(fileName)) window_.AddLine(ListId::ListBox2, fileName);
            window_.SetProgress(1);
            break;
        }
        case ProgressType::BytesDone:
            // Each chunk moves the bar 10 steps, up to at most 1000; each new file starts the bar
            // again at 1.
            window_.SetProgress(std::min(1000, window_.Progress().position + 10));
            break;
        case ProgressType::BatchEnd:
            window_.SetLabel(LabelId::LbFileBgZipd, " ");
            window_.SetProgress(0);
            break;
        case ProgressType::FileTotal:
            window_.ShowLabel(LabelId::LbFileNbProcess, true);
            // Adds rather than sets, so that a query file's several AddFiles calls sum to one
            // total.
            state_.FilesTotal += static_cast<int>(size);
            break;
        case ProgressType::SizeTotal:
            window_.SetProgress(1);
            break;
    }
}

void Runner::RatioFilesStatusBar() {
    std::uint64_t packed = 0, unpacked = 0;
    for (const auto& entry : engine_->Entries()) {
        packed += entry.compressedSize;
        unpacked += entry.uncompressedSize;
    }
    long ratio = 0;
    if (packed != 0 && unpacked != 0) {
        // The percentage of space saved: packed 250 and unpacked 1000 give (1 - 0.25) * 100 = 75.
        // When either sum is zero the ratio is 0.
        ratio = std::lround((1.0 - static_cast<double>(packed) / static_cast<double>(unpacked)) * 100.0);
    }
    const std::string elapsed = ElapsedText(state_.StartTicks, state_.EndTicks);
    const LocalDateTime now = Clock::Current().Now();
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", now.day, now.month, now.year);
    window_.SetTooltip(LabelId::Lb3dRep, "|Date : " + std::string(date) + " / " +
                                             std::to_string(engine_->SuccessCount()) + Text("000090") +
                                             " / " + Text("000093") + std::to_string(ratio) + "%" + " / " +
                                             Text("000092") + elapsed);
    // This summary is written into the staging log line by Zippage.
    state_.RunSummary = "[ " + std::to_string(engine_->SuccessCount()) + " / " + std::to_string(ratio) + "%" +
                        " / " + elapsed + "]";
}

}  // namespace vpk
