// Outcome reports: the engine's messages, the success and the error report.
#include "engine/zipshared/library_interface.h"
#include "engine/zipshared/zip_messages.h"
#include "model/disk_routines.h"
#include "model/system_routines.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "runner/runner.h"

namespace vpk {

// Error lines go to ListBox1, which InfosErreurs checks with ListBox2: one line here turns the end
// of the run into the error report and ExitStatus into 1.
void Runner::AddError(std::string line) {
    window_.AddLine(ListId::ListBox1, std::move(line));
}

// ListBox3 is not checked by InfosErreurs, so info lines never change the outcome.
void Runner::AddInfo(std::string line) {
    window_.AddLine(ListId::ListBox3, std::move(line));
}

// Shown and logged like any line, but also kept: a non-empty warnings_ keeps the window open in
// InfosPASErreurs and turns exit status 0 into 3.
void Runner::AddWarning(std::string line) {
    AddInfo(line);
    Log(line);
    warnings_.push_back(std::move(line));
}

// The error line must be added before InfosErreurs runs, since that method picks the error report
// only when an error list holds a line.
void Runner::FailRun(const std::string& line) {
    AddError(line);
    Log(line);
    InfosErreurs();
    StartCloseTimer();
}

// Only the first occurrence of each mark is replaced, %1 before %2, and a missing mark is skipped:
// "%1 of %2" with "3" and "9" gives "3 of 9".
std::string Runner::Text(std::string_view key, const std::string& first, const std::string& second) const {
    std::string text = Text(key);
    for (const auto& [mark, value] :
         {std::pair{std::string_view("%1"), &first}, {std::string_view("%2"), &second}}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), *value);
    }
    return text;
}

// Declining wins over everything; a run that never reached InfosErreurs counts as failed, so only
// a reported success gives 0, or 3 with warnings.
int Runner::ExitStatus() const {
    if (declined_) return kDeclinedExit;
    if (!reported_ || !succeeded_) return 1;
    return warnings_.empty() ? 0 : 3;
}

// A code of 0 means the message comes from the engine itself, whose own code is read from
// ErrorCode; any other code is the library's.
void Runner::ZipEngine1Message(int errCode, const std::string& message) {
    const zipmsg::Severity severity = engine_->MessageSeverity();
    if (errCode == 0) {
        // The engine's own failures (library missing, archive not written …) carry no library code;
        // left out they would let an old staging archive pass for today's backup.
        const int id = engine_->ErrorCode();
        if (severity < zipmsg::Severity::EntryFailed) {
            state_.LastEngineCode = 0;
            return;
        }
        state_.LastEngineCode = id;
        AddInfo(Text("000555") + state_.SourceSpec);
        AddError(std::to_string(id) + " " + message);
        return;
    }
    // Only the low byte of the code names the kind of library error.
    if ((errCode & 255) == kLibErrFileRead) {
        // A file that vanished or cannot be read is left out and the archive holds the rest: named in
        // the log with its reason, counted, and the run ends "completed with N files skipped".
        std::string text = message;
        constexpr std::string_view kPrefix = "Skipped, cannot read ";
        if (text.starts_with(kPrefix)) text.erase(0, kPrefix.size());
        // The search starts at index 2: "C:\x.txt: locked" splits at 8 into the name "C:\x.txt"
        // and the reason "locked"; with no ": " the whole text is the name.
        const std::size_t reason = text.find(": ", 2);
        const std::string line = reason == std::string::npos
                                     ? Text("020203", text, "")
                                     : Text("020203", text.substr(0, reason), text.substr(reason + 2));
        AddInfo(line);
        Log(line);
        // A skipped file sets no LastEngineCode and adds no error line, so the run can still end
        // with the success report.
        ++skippedFiles_;
        return;
    }
    // Recorded first; the two cases below, which are not failures, set it back to 0.
    state_.LastEngineCode = errCode;
    // An update that finds nothing new leaves the staging archive as it was, which is what was asked.
    if ((errCode & 255) == kLibErrNothingToDo && engine_->AddOptions().Has(AddOptsEnum::AddUpdate) &&
        Fs().FileExists(state_.StagingArchive)) {
        state_.LastEngineCode = 0;
        AddInfo(message);
        return;
    }
    if (severity < zipmsg::Severity::EntryFailed) {
        // A library warning: the archive was still written.
        state_.LastEngineCode = 0;
        AddInfo(message);
        return;
    }
    AddInfo(Text("000555") + state_.SourceSpec);
    // Only codes 767 and 852237 are also logged; for 767 the message loses its first 15
    // characters, or all of it when shorter. InfosDES_Erreurs tests LastEngineCode against 852237
    // again.
    if (errCode == 767) {
        const std::string line = (message.size() > 15 ? message.substr(15) : std::string()) + Text("000715");
        AddError(line);
        Log(line);
    } else if (errCode == 852237) {
        AddError(Text("000720"));
        Log(Text("000720"));
    } else {
        AddError(std::to_string(errCode) + " " + message);
    }
}

// The outcome rests only on whether the two error lists hold lines, not on LastEngineCode or the
// skipped count.
void Runner::InfosErreurs() {
    window_.SetLabel(LabelId::LbFileNbProcess, "");
    window_.SetLabel(LabelId::LabelInfo, "");
    if (window_.Lines(ListId::ListBox1).empty() && window_.Lines(ListId::ListBox2).empty()) {
        InfosPASErreurs();
    } else {
        InfosDES_Erreurs();
    }
}

namespace {

// True for drive A or B in either case; the reports then show the staging archive's size instead
// of the destination's.
bool OnFloppy(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           (std::toupper(path[0]) == 'A' || std::toupper(path[0]) == 'B');
}

}  // namespace

void Runner::InfosPASErreurs() {
    reported_ = true;
    succeeded_ = true;
    window_.SetLabel(LabelId::LabelInfo, Text("000070"));
    window_.SetCaption(Text("000027"));
    window_.SetLabel(
        LabelId::LbFileDest,
        state_.DestArchive + "  [ " +
            FileSizeText(OnFloppy(state_.DestArchive) ? state_.StagingArchive : state_.DestArchive) + " ]");
    if (state_.DestIsRemovable) {
        window_.SetLabel(LabelId::Lb3dFinalInfos, Text("000045"));
        AddInfo(Text("000045"));
    }
    UpdateLbExplo();
    if (sounds_) hooks_.playSound("sonar.wav");
    if (state_.LastEngineCode == 0) AddInfo(state_.SourceSpec + Text("000531"));
    if (!warnings_.empty()) {
        // Complete, but not what the query asked for: the window stays until someone has seen it.
        window_.SetCaption(Text("020217"));
        window_.SetLabel(LabelId::Lb3dFinalInfos, Text("020217"));
        AddInfo(Text("020217"));
        state_.CbAutoClose = false;
    }
    AddInfo(std::string(122, '-'));
    Log(Text("020007") + state_.RunSummary);
    if (!warnings_.empty()) Log(Text("020217"));
    Log(Text("020017"));
}

// succeeded_ false keeps EjectClose from ejecting or shutting down, and CbAutoClose off stops
// CloseTimerTimer from quitting by itself.
void Runner::InfosDES_Erreurs() {
    reported_ = true;
    succeeded_ = false;
    window_.SetCaption(Text("000028"));
    if (sounds_) hooks_.playSound("error.wav");
    window_.SetLabel(
        LabelId::LbFileDest,
        state_.DestArchive + "  [ " +
            FileSizeText(OnFloppy(state_.DestArchive) ? state_.StagingArchive : state_.DestArchive) + " ]");
    ShowPicture("ZipErr.gif", true, true);
    state_.CbAutoClose = false;
    window_.ShowPanel(PanelId::P2, false);
    window_.SetWindowSize(400, window_.Window().height);
    window_.ShowWindow(true);
    // These labels overwrite one another: the ListBox1 text replaces the ListBox2 one, and the
    // block below replaces both when ListBox1 has lines or the last code was 852237.
    if (!window_.Lines(ListId::ListBox2).empty()) window_.SetLabel(LabelId::Lb3dFinalInfos, Text("000046"));
    if (!window_.Lines(ListId::ListBox1).empty()) window_.SetLabel(LabelId::Lb3dFinalInfos, Text("000043"));
    if (state_.LastEngineCode == 852237 || !window_.Lines(ListId::ListBox1).empty()) {
        window_.SetLabel(LabelId::LbFileDest, Text("000003"));
        window_.SetLabel(LabelId::Lb3dFinalInfos, Text("000044"));
    }
    UpdateLbExplo();
    Log(MemoryStatusText());
    Log(Text("020018"));
    if (state_.CancelRequested) Log(Text("020019"));
}

void Runner::ListBox1Click(int index) {
    const auto& lines = window_.Lines(ListId::ListBox1);
    // An index outside the list, a negative one included, does nothing.
    if (index < 0 || index >= static_cast<int>(lines.size())) return;
    Dialogs::Current().Ask(
        {Button("sInformation"), "!", {"", lines[static_cast<std::size_t>(index)]}, {Button("sOk")}});
}

void Runner::ListBox2Click(int index) {
    const auto& lines = window_.Lines(ListId::ListBox2);
    if (index < 0 || index >= static_cast<int>(lines.size())) return;
    window_.SetListTooltip(ListId::ListBox2, lines[static_cast<std::size_t>(index)]);
}

void Runner::ShowPicture(const std::string& name, bool animate, bool whateverSetting) {
    const std::string file = paths_.programFolder + name;
    // whateverSetting shows the picture even when pictures are turned off; a missing file is
    // skipped without a word.
    if ((!pictures_ && !whateverSetting) || !Fs().FileExists(file)) return;
    window_.SetPicture(PictureId::Image1, {file, 0, animate, true});
}

}  // namespace vpk
