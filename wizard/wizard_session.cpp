/*
 * Runs the wizard's logic against the settings file and the numbered-query store, keeping the
 * window out of it. Start loads the "wzd" defaults and then applies the command-line result,
 * loading a numbered query or reading a query file. ChangePage hands the current choices to
 * WzdPageChanging and applies its labels, number change and resets. EndButton finishes in the mode
 * fixed at start, writing a numbered section or a .vpk file, and Close saves the histories and
 * defaults. UpdateOtoSet and ReadOtoSet convert between values_.schedule and query.scheduleLine;
 * number_, newQuery_, newQueryVisited_ and readFile_ carry state between steps.
 */
#include "wizard/wizard_session.h"

#include <exception>

#include "model/exclusion_value.h"
#include "model/path_routines.h"
#include "model/profile_section.h"
#include "model/query_keys.h"
#include "model/query_schedule_list.h"
#include "model/text_fields.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/profile_file.h"
#include "platform/text_codec.h"
#include "wizard/page_controls.h"

namespace vpk::wizard {

namespace {

constexpr std::string_view kWzd = "wzd";

}  // namespace

// queries_ reads env_.settingsFile after the move, which works only because env_ is declared, and
// so initialised, before queries_.
WizardSession::WizardSession(WizardEnvironment env) : env_(std::move(env)), queries_(env_.settingsFile) {
    // Plain step labels for the end page. ChangePage later replaces the first key with the one the
    // page order gives.
    end_.drLabel[0] = {"010190", LabelStyle::Plain};
    end_.drLabel[1] = {"010200", LabelStyle::Plain};
    end_.drLabel[2] = {"010210", LabelStyle::Plain};
}

void WizardSession::Error(std::string_view key, const std::string& line2) const {
    // An error box has a single OK button, and its second line appears only when given.
    DialogRequest r{Btn("sError"), "!", {Msg(key)}, {Btn("sOk")}, DialogForm::TwoCentredLines};
    if (!line2.empty()) r.lines.push_back(line2);
    Dialogs::Current().Ask(r);
}

bool WizardSession::Question(std::string_view key, const std::string& line2) const {
    DialogRequest r{Btn("sConfirm"), "?", {Msg(key)}, {Btn("sYes"), Btn("sNo")}, DialogForm::TwoCentredLines};
    if (!line2.empty()) r.lines.push_back(line2);
    // Only a return of 1 from Ask counts as Yes; any other value is No.
    return Dialogs::Current().Ask(r) == 1;
}

QueryTexts WizardSession::Texts() const {
    return {{}, Msg("010100")};
}

std::string WizardSession::QueryFolder() const {
    return env_.programFolder + "Vpk";
}

std::string WizardSession::QueryFilePath() const {
    // A program folder "C:\P\" and vpkName "backup" give "C:\P\Vpk\backup.vpk".
    return QueryFolder() + "\\" + values_.vpkName + ".vpk";
}

void WizardSession::LoadWizardDefaults() {
    const ProfileSection w(env_.settingsFile, std::string(kWzd));
    const ProfileSection general(env_.settingsFile, "general");
    QueryRecord& q = values_.query;
    // Reader defaults come first. Each "wzd" key then overrides its field, falling back to the
    // default written beside it when the key is missing.
    q = DefaultQuery(QueryReader::Wizard, Texts());
    q.dest = w.Text("dest");
    q.subdir = w.Flag("subdir", true);
    q.storepath = w.Flag("storepath", true);
    q.sfx = w.Flag("sfx", false);
    q.level = w.Integer("level", 1);
    q.note = w.Text("note");
    q.maxfile = w.Integer("maxfile", 5);
    q.date = w.Flag("date", true);
    q.update = w.Flag("update", true);
    q.pass = w.Flag("pass", false);
    q.aes256 = true;  // a new query encrypts strongly unless the user chooses otherwise
    q.qw95 = w.Flag("qw95", false);
    q.autoclose = w.Flag("autoclose", true);
    q.eject = w.Flag("eject", true);
    values_.timeoutSec = general.Integer("timeoutsec", 20);
    // The default schedule line lives in "wizard"; a value left in "RunService" (where the scheduler
    // reads query lines) is moved once.
    std::string line = ProfileSection(env_.settingsFile, "wizard").Text("wzd");
    const ProfileSection runService(env_.settingsFile, "RunService");
    const std::string old = runService.Text("wzd");
    // If "wizard" is empty and "RunService" holds a line, the line is copied across and then
    // deleted from "RunService". If "wizard" already has one, the old value is only deleted.
    if (!old.empty()) {
        if (line.empty()) line = old;
        try {
            if (!line.empty()) ProfileSection(env_.settingsFile, "wizard").WriteText("wzd", line);
            runService.DeleteKey("wzd");
        } catch (const std::exception&) {
            // Moving is a tidy-up; the line read stays in use.
        }
    }
    // Scheduling is on exactly when a default line exists. UpdateOtoSet resets the controls before
    // reading that line.
    values_.scheduled = !line.empty();
    UpdateOtoSet(line);
    // The destination falls back to the settings-wide default only when "wzd" gave none.
    if (q.dest.empty()) q.dest = WizardDestinationDefault(env_.settingsFile);
    q.msgsfx = w.Flag("msgsfx", false);
    q.iboxmsg = w.Integer("iboxmsg", 2);
    q.smsg = w.Text("smsg");
    q.stitre = w.Text("stitre");
    q.iconame = w.Text("iconame", env_.programFolder + "icones.dll");
    q.icoIndex = w.Integer("icoIndex", 0);
    q.spath = SpathShown(w.Text("spath", "C:\\"), Msg("010100"));
    q.endmsg = w.Flag("endmsg", true);
    q.chglst = w.Flag("chglst", false);
    q.autorun = w.Flag("autorun", false);
    q.sow = w.Flag("sow", false);
    q.exclu = ExclusionPatterns(w.Text("exclu"));
    const std::string scmd = w.Text("scmd");
    // scmd is shown relative to the folder in q.data, and runfile tells whether it names an
    // existing file.
    q.scmd = ScmdShown(scmd, q.data);
    q.runfile = ScmdNamesExistingFile(scmd, q.data);
    // The shown form is kept so that Close writes back the same run-file value the pages showed.
    scmdDefault_ = q.scmd;
    values_.dayFirst = general.Flag("dm", true);
    values_.hints = general.Flag("vhint", true);
}

void WizardSession::Start(std::string_view argument) {
    // Defaults are loaded before the command line is examined, so a loaded query or query file
    // replaces them.
    LoadWizardDefaults();
    start_ = ExamineCommandLine(argument, queries_);
    number_ = start_.number;
    newQuery_ = start_.newQuery;
    values_.exclusionLabelKey = "010120";
    if (start_.mode == WizardMode::QueryFile) {
        values_.exclusionLabelKey = "010125";
        // Name and archive both start as the placeholder 010105. QueryFileChosen later replaces a
        // placeholder name with the file's own name.
        values_.vpkName = Msg("010105");
        values_.query.arch = Msg("010105");
        cbModVpk = start_.modVpk;
        cbNewVpk = !cbModVpk;
        end_.showLbEnd2Bis = false;
        end_.showP2 = true;
        if (!start_.vpkFile.empty()) {
            values_.vpkBox = start_.vpkFile;
            // An empty file argument makes QueryFileChosen read the path already put in vpkBox.
            QueryFileChosen({});
        }
    } else {
        end_.showP2 = false;
        // A Number start loads its query, and a Folder start sets the folder and proposes an
        // archive name; a None start keeps the defaults.
        if (start_.kind == ArgumentKind::Number) LoadNumber(number_);
        if (start_.kind == ArgumentKind::Folder) {
            values_.query.data = start_.folder;
            FolderChanged(start_.folder);
        }
    }
    // The start-up error is shown only after every value is set.
    if (!start_.errorKey.empty()) Error(start_.errorKey, start_.errorLine);
}

void WizardSession::FirstShow() {
    LoadHistory(destHistory_, env_.settingsFile, "HistoryCfgDir", "C:\\");
    LoadHistory(maskHistory_, env_.settingsFile, "HWC", "*.*");
    LoadHistory(patternHistory_, env_.settingsFile, "HistoryExclu", "*.TMP");
    // The values of a query already loaded stay; the history's last entry fills only an empty box.
    if (values_.query.dest.empty()) values_.query.dest = destHistory_.Text();
    // The filter is filled from the mask history only when no loaded query supplied one.
    if (values_.query.filter.empty()) values_.query.filter = maskHistory_.Text();
}

void WizardSession::LoadNumber(int number) {
    // The whole query record is replaced. Timeout and schedule controls are re-read because they
    // live outside the section's own keys.
    values_.query = queries_.ReadSectionNumber(number, QueryReader::Wizard, Texts());
    values_.timeoutSec = ProfileSection(env_.settingsFile, "general").Integer("timeoutsec", 20);
    values_.scheduled = !values_.query.scheduleLine.empty();
    UpdateOtoSet(values_.query.scheduleLine);
    // Closing keeps the run-file value last read, as the pages show it.
    scmdDefault_ = values_.query.scmd;
}

void WizardSession::SetCurrentNumber(int number) {
    // Choosing the current number again does nothing, so values typed into the pages are not
    // reloaded over.
    if (number == number_) return;
    number_ = number;
    // A number reached this way is an existing query: finishing changes it and does not create a
    // new one.
    newQuery_ = false;
    LoadNumber(number);
}

void WizardSession::NavigateTop() {
    SetCurrentNumber(1);
}

void WizardSession::NavigatePrevious() {
    // Query 1 has nothing before it to move to.
    if (number_ > 1) SetCurrentNumber(queries_.PreviousUsedSection(number_));
}

void WizardSession::NavigateNext() {
    // The last used number has nothing after it to move to.
    if (number_ < queries_.LastUsedSection()) SetCurrentNumber(queries_.NextUsedSection(number_));
}

void WizardSession::NavigateLast() {
    SetCurrentNumber(queries_.LastUsedSection());
}

bool WizardSession::KeypadNavigates(int page) const {
    return start_.mode == WizardMode::Numbered && page == paChange;
}

void WizardSession::FolderChanged(std::string_view folder) {
    values_.query.data = std::string(folder);
    // Each folder change proposes a new archive name and drops the old comment.
    values_.query.arch = ArchiveNameFromFolder(folder);
    values_.query.note.clear();
}

void WizardSession::ReadQueryFile(const std::string& path) {
    QueryFileContent content = ReadVpk(path, QueryReader::Wizard, env_.settingsFile, Texts());
    values_.query = content.query;
    values_.includes = content.includes;
    values_.excludes = content.excludes;
    values_.applicationName = content.applicationName;
    values_.applicationFolder = content.applicationFolder;
    values_.scheduled = !values_.query.scheduleLine.empty();
    UpdateOtoSet(values_.query.scheduleLine);
    readFile_ = path;
}

void WizardSession::QueryFileChosen(std::string_view file) {
    // A cancelled dialog keeps the box's current text and only rereads it.
    if (!file.empty()) {
        values_.vpkBox = VirtualArgument(file);
        values_.vpkName = NameWithoutExtension(values_.vpkBox);
    }
    const std::string path = Fs().FullPath(values_.vpkBox);
    // Nothing is read unless the box resolves to an existing file; the values stay as they were.
    if (path.empty() || !Fs().FileExists(path)) return;
    values_.vpkBox = path;
    // A name the user typed is kept, and only an empty name or the placeholder takes the file's
    // name.
    if (values_.vpkName.empty() || values_.vpkName == Msg("010105"))
        values_.vpkName = NameWithoutExtension(path);
    ReadQueryFile(path);
}

void WizardSession::ResetForNewQueryFile() {
    LoadWizardDefaults();
    values_.vpkBox = " ";
    values_.includes.clear();
    values_.excludes.clear();
    values_.applicationName.clear();
    values_.applicationFolder.clear();
    values_.vpkName = Msg("010105");
    values_.query.arch = Msg("010105");
    // With no file read, the next finish writes a new file rather than updating or renaming one.
    readFile_.clear();
}

void WizardSession::ResetSection() {
    QueryRecord& q = values_.query;
    // Destination, search path and run file survive the reset; every other key reverts to the
    // reader's defaults.
    const std::string dest = q.dest, spath = q.spath, scmd = q.scmd;
    q = DefaultQuery(QueryReader::Wizard, Texts());
    q.dest = dest;
    q.spath = spath;
    q.scmd = scmd;
    q.iconame = env_.programFolder + "icones.dll";
    q.aes256 = true;  // as every new query
    q.iboxmsg = 1;
    q.endmsg = false;
    values_.timeoutSec = 20;
    values_.scheduled = false;
    values_.schedule = ResetSchedule();
    q.scheduleLine.clear();
}

std::string WizardSession::ScheduleTarget() const {
    // The scheduler's target is the query file's path in query-file mode, or the number as text
    // (for example "12") otherwise.
    return start_.mode == WizardMode::QueryFile ? QueryFilePath() : std::to_string(number_);
}

std::string WizardSession::ReadOtoSet() {
    // The line is stored in the query so the next write uses it. With scheduling off it is
    // cleared.
    values_.query.scheduleLine =
        values_.scheduled ? BuildScheduleLine(values_.schedule, ScheduleTarget()) : std::string();
    return values_.query.scheduleLine;
}

void WizardSession::UpdateOtoSet(std::string_view line) {
    values_.schedule = ResetSchedule();
    // A line of two characters or fewer leaves the reset values without any error.
    if (line.size() <= 2) return;
    const ParsedScheduleLine parsed = ParseScheduleLine(line);
    // An unreadable line keeps the reset controls and is reported along with its reason.
    if (parsed.Ok())
        values_.schedule = parsed.settings;
    else
        Error("010380", std::string(line) + " (" + DescribeError(parsed) + ")");
}

std::string WizardSession::ScheduleError() const {
    if (!values_.scheduled) return {};
    const std::optional<ScheduleProblem> problem = FindScheduleProblem(values_.schedule);
    if (!problem) return {};
    // Every problem other than a missing week day maps to 010378.
    return *problem == ScheduleProblem::NoWeekDay ? "010377" : "010378";
}

void WizardSession::SwapDateOrder() {
    values_.dayFirst = !values_.dayFirst;
    // The order is flipped in memory first, so a failed write keeps the new order on screen and
    // only reports the failure.
    try {
        ProfileSection(env_.settingsFile, "general").WriteFlag("dm", values_.dayFirst);
    } catch (const std::exception& e) {
        Error("010379", e.what());
    }
}

int WizardSession::ChangePage(int leaving, Direction direction) {
    PageOrderInput in;
    in.mode = start_.mode;
    in.direction = direction;
    in.leaving = leaving;
    in.argument = start_.kind;
    in.cbDel = cbDel;
    in.cbMod = cbMod;
    in.cbModVpk = cbModVpk;
    in.cbExe = values_.query.sfx;
    // An empty folder counts as missing without asking the file system.
    in.folderExists = !values_.query.data.empty() && Fs().FolderExists(values_.query.data);
    in.nameEmpty = values_.query.arch.empty();
    in.includesEmpty = values_.includes.empty();
    in.vpkBoxIsFile = !values_.vpkBox.empty() && Fs().FileExists(values_.vpkBox);
    in.hasFreeSection = queries_.HasFreeSection();
    in.scheduleError = ScheduleError();
    // WzdPageChanging chooses the page; this method applies the side effects it asks for.
    const PageOrderResult r = WzdPageChanging(in);

    if (r.clearFinished) {
        finished_ = false;
        end_.abortCaption.clear();
    }
    // Labels 1 and 2 are always reset to Plain keys here, undoing the Steady style that StepsDone
    // set.
    end_.drLabel[0] = {r.drLabel1, LabelStyle::Plain};
    end_.drLabel[1] = {"010200", LabelStyle::Plain};
    end_.drLabel[2] = {"010210", LabelStyle::Plain};
    // Each optional field changes end_ only when set; an unset field keeps the value shown before.
    if (r.readyCaption) end_.readyCaption = *r.readyCaption;
    if (r.lbEnd2) end_.lbEnd2 = *r.lbEnd2;
    if (r.lbEnd2Bis) end_.lbEnd2Bis = *r.lbEnd2Bis;
    if (r.lbEnd3) end_.lbEnd3 = *r.lbEnd3;
    if (r.showP5) end_.showP5 = *r.showP5;
    if (r.showFLbvpk) end_.showFLbvpk = *r.showFLbvpk;
    if (r.showLbEnd2Bis) end_.showLbEnd2Bis = *r.showLbEnd2Bis;
    if (r.showP2) end_.showP2 = *r.showP2;

    if (r.number == NumberChange::LastUsed) {
        SetCurrentNumber(queries_.LastUsedSection());
    } else if (r.number == NumberChange::NewQuery) {
        // The first visit resets the pages on free number 4. Going Back and then Next while 4 is
        // still free keeps what was typed. If another writer took 4 in the meantime, the free
        // number becomes 5 and the pages reset again.
        const int free = queries_.FirstFreeSection();
        // The pages are reset once for a new query; a Back and Next again keeps what was typed.
        if (!newQueryVisited_ || !newQuery_ || free != number_) {
            number_ = free;
            ResetSection();
            newQueryVisited_ = true;
        }
        newQuery_ = true;
    }
    // A new query file resets the pages when a file had been read, or on the first visit.
    if (r.newQueryFile && (!readFile_.empty() || !newQueryVisited_)) {
        ResetForNewQueryFile();
        newQueryVisited_ = true;
    }
    // The error is shown after the side effects; r.target may be the page being left.
    if (!r.errorKey.empty()) Error(r.errorKey);
    return r.target;
}

void WizardSession::DestinationCheck() {
    const std::string& dest = values_.query.dest;
    // Destinations of three characters or fewer, such as "C:\", are not checked, nor are existing
    // folders.
    if (dest.size() <= 3 || Fs().FolderExists(dest)) return;
    DialogRequest r{Btn("sWarning"),
                    "?",
                    {"[ " + dest + " ] ", Msg("010320")},
                    {Btn("sYes"), Btn("sNo")},
                    DialogForm::TwoCentredLines};
    // Only Yes creates the folder. A failure is reported, but finishing goes on.
    if (Dialogs::Current().Ask(r) != 1) return;
    if (!Fs().CreateFolderChain(dest)) Error("010376", dest);
}

std::string WizardSession::QueryLabel(int number) const {
    const std::string arch = values_.query.arch;
    // Number 12 with archive "docs" gives "12 : docs"; an empty archive gives just "12".
    return std::to_string(number) + (arch.empty() ? std::string() : " : " + arch);
}

void WizardSession::StepsDone(const std::string& firstKey, bool scheduleWritten) {
    end_.drLabel[0] = {firstKey, LabelStyle::Steady};
    // The schedule step label stays empty when no line was written.
    end_.drLabel[1] = {scheduleWritten ? "010205" : "", LabelStyle::Steady};
    end_.drLabel[2] = {"010210", LabelStyle::Steady};
    finished_ = true;
    // The end button's caption changes once the steps are done.
    end_.abortCaption = "010302";
}

bool WizardSession::FinishNumbered(int& showPage) {
    if (cbDel) {
        // Answering No sends the window back to paStart.
        if (!Question("010360", QueryLabel(number_))) {
            showPage = paStart;
            return false;
        }
        try {
            queries_.DeleteSectionNumber(number_);
        } catch (const std::exception& e) {
            Error("010379", e.what());
            return false;
        }
        // After a deletion the pages show query 1, as an existing query.
        number_ = 1;
        newQuery_ = false;
        LoadNumber(1);
        cbDel = false;
        // Page choices return to "change", so a second finish does not delete again.
        cbChange = true;
        StepsDone("010190", false);
        return true;
    }
    // The label turns Steady before the checks, and every failure below sets it back to Plain.
    end_.drLabel[0] = {"010180", LabelStyle::Steady};
    DestinationCheck();
    if (values_.query.arch.empty()) {
        Error("010340");
        end_.drLabel[0].style = LabelStyle::Plain;
        return false;
    }
    if (const std::string key = ScheduleError(); !key.empty()) {
        Error(key);
        end_.drLabel[0].style = LabelStyle::Plain;
        return false;
    }
    if (newQuery_ && queries_.IsSectionUsed(number_)) {
        // Another writer took the number since it was chosen: never overwrite its query.
        if (!queries_.HasFreeSection()) {
            Error("010371");
            end_.drLabel[0].style = LabelStyle::Plain;
            return false;
        }
        // The query moves to the first free number, and the user is told the new number before
        // writing goes on.
        number_ = queries_.FirstFreeSection();
        Error("010372", std::to_string(number_));
    }
    // The line is built after any number change, so its target is the number actually written.
    ReadOtoSet();
    try {
        queries_.WriteSectionNumber(number_, values_.query, values_.timeoutSec, Texts());
    } catch (const std::exception& e) {
        Error("010379", e.what());
        end_.drLabel[0].style = LabelStyle::Plain;
        return false;
    }
    // From now on the number is an existing query, and later finishes overwrite it.
    newQuery_ = false;
    StepsDone("010180", values_.scheduled);
    return true;
}

bool WizardSession::FinishQueryFile(int& showPage) {
    if (cbDel) {
        const std::string path = values_.vpkBox;
        if (!Question("010355", path)) {
            showPage = paStart;
            return false;
        }
        // The deletion fails if DeleteQueryFile reports failure or if the file is still there
        // afterwards.
        if (!DeleteQueryFile(path) || Fs().FileExists(path)) {
            Error("010373", path);
            return false;
        }
        try {
            // Failing to remove the schedule entry is reported, but the deletion still counts as
            // done.
            UpdateQueryScheduleList(env_.settingsFile, path, "");
        } catch (const std::exception& e) {
            Error("010379", e.what());
        }
        readFile_.clear();
        StepsDone("010195", false);
        return true;
    }
    if (!PlainFileName(values_.vpkName)) {
        Error("010374", values_.vpkName);
        return false;
    }
    if (values_.query.arch.empty()) {
        Error("010340");
        return false;
    }
    if (const std::string key = ScheduleError(); !key.empty()) {
        Error(key);
        return false;
    }
    const std::string target = QueryFilePath();
    // sameFile: the target is the file read into the pages, with both sides compared by full path.
    const bool sameFile = !readFile_.empty() && SameText(Fs().FullPath(readFile_), Fs().FullPath(target));
    if (!sameFile && Fs().FileExists(target)) {
        DialogRequest r{Btn("sConfirm"),
                        "?",
                        {"[ " + target + " ]", Msg("Msg_ZiporExeExist")},
                        {Btn("sYes"), Btn("sNo")},
                        DialogForm::TwoCentredLines};
        if (Dialogs::Current().Ask(r) != 1) return false;
    }
    // A loaded query file saved under another name: move it, or keep the old one as a copy.
    const bool rename = !readFile_.empty() && !sameFile && Question("010375", readFile_);
    // The query-file folder is created on demand; if that fails, nothing is written.
    if (!Fs().FolderExists(QueryFolder()) && !Fs().CreateFolderChain(QueryFolder())) {
        Error("010376", QueryFolder());
        return false;
    }
    DestinationCheck();
    ReadOtoSet();
    QueryFileContent content;
    content.query = values_.query;
    content.includes = values_.includes;
    content.excludes = values_.excludes;
    // The application name and folder carry over only when updating the same file or renaming it;
    // a copy under a new name gets none.
    if (sameFile || rename) {
        content.applicationName = values_.applicationName;
        content.applicationFolder = values_.applicationFolder;
    }
    try {
        WriteVPK(target, content, env_.settingsFile, sameFile ? VpkWrite::Update : VpkWrite::New);
        if (rename) {
            // The old file is deleted only after the new one is written, so a failed write leaves
            // it in place.
            DeleteQueryFile(readFile_);
            UpdateQueryScheduleList(env_.settingsFile, readFile_, "");
        }
    } catch (const std::exception& e) {
        Error("010379", e.what());
        return false;
    }
    // The written file becomes the read one, so the next finish updates it in place.
    readFile_ = target;
    values_.vpkBox = target;
    StepsDone("010185", values_.scheduled);
    const std::string sound = env_.programFolder + "sonar.wav";
    // The sound plays only when its file exists next to the program.
    if (Fs().FileExists(sound)) PlaySoundAsync(sound);
    return true;
}

EndOutcome WizardSession::EndButton(int page) {
    // Away from the end page, or after finishing: a finished session closes at once, otherwise the
    // user is asked first.
    if (page != paEnd || finished_) {
        if (finished_) return EndOutcome::Close;
        return Question("010365") ? EndOutcome::Close : EndOutcome::Stay;
    }
    int& showPage = pageAfterEnd_;
    // The page is reset on each click. Only a deletion answered No sets it, to paStart.
    showPage = -1;
    if (start_.mode == WizardMode::Numbered)
        FinishNumbered(showPage);
    else
        FinishQueryFile(showPage);
    // The end page always stays open; the window reads Finished and PageAfterEnd to know what
    // happened.
    return EndOutcome::Stay;
}

std::string WizardSession::Close() {
    SaveHistory(destHistory_, env_.settingsFile, "HistoryCfgDir");
    SaveHistory(maskHistory_, env_.settingsFile, "HWC");
    SaveHistory(patternHistory_, env_.settingsFile, "HistoryExclu");
    const QueryRecord& q = values_.query;
    const std::string file = env_.settingsFile;
    // Every key is written inside one Update call on the settings file.
    profile::Update(file, [&](profile::Changes& c) {
        const auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
        const auto set = [&](std::string_view key, const std::string& value) {
            // Each "wzd" value goes through OneLine before it is stored.
            c.WriteString(kWzd, key, OneLine(value));
        };
        set("sfx", flag(q.sfx));
        set("date", flag(q.date));
        set("subdir", flag(q.subdir));
        set("storepath", flag(q.storepath));
        set("pass", flag(q.pass));
        set("update", flag(q.update));
        set("level", std::to_string(q.level));
        set("maxfile", std::to_string(q.maxfile));
        set("note", q.note);
        set("qw95", flag(q.qw95));
        set("autoclose", flag(q.autoclose));
        set("eject", flag(q.eject));
        c.WriteInteger("general", "timeoutsec", values_.timeoutSec);
        // The default schedule line is rebuilt from the current controls and target, or deleted
        // when scheduling is off.
        if (values_.scheduled)
            c.WriteString("wizard", "wzd", BuildScheduleLine(values_.schedule, ScheduleTarget()));
        else
            c.DeleteKey("wizard", "wzd");
        set("spath", SpathStored(q.spath, Msg("010100")));
        set("scmd", scmdDefault_);
        set("msgsfx", flag(q.msgsfx));
        set("smsg", q.smsg);
        set("iboxmsg", std::to_string(q.iboxmsg));
        set("stitre", q.stitre);
        set("iconame", q.iconame);
        set("icoIndex", std::to_string(q.icoIndex));
        set("sow", flag(q.sow));
        set("endmsg", flag(q.endmsg));
        set("autorun", flag(q.autorun));
        set("chglst", flag(q.chglst));
        set("exclu", ExclusionValue(q.exclu));
    });
    // The scheduler starts only when this session schedules and "general" "automate" is set.
    if (values_.scheduled && ProfileSection(file, "general").Flag("automate", false)) {
        const std::string command = env_.programFolder + "Vpk_Run.exe";
        RunCommand(command, ShowMode::Normal, false);
        return command;
    }
    return {};
}

}  // namespace vpk::wizard
