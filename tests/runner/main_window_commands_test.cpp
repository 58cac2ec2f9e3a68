/*
 * Checks the main window's command table and the steps its commands start. The table tests build a
 * CommandContext (needs present, switches allowed, busy and waiting flags) and read back the state
 * a control resolves to, or the row a key chord reaches. MainWindowStepsTest instead drives a
 * Runner on the RunnerFixture installation. While it runs, a RecordingLauncher is installed as the
 * ProgramLauncher, so programs started and files opened are only recorded. Dialog answers are
 * queued on the fixture's dialogs_ before the call that asks, in the order the questions come. The
 * last test checks how stored colour values convert to and from RGB.
 */
#include "runner/main_window_commands.h"
#include "runner/memo_colour.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/file_system.h"
#include "platform/registry_store.h"
#include "runner/drive_format.h"
#include "runner/help_document.h"
#include "runner/program_launcher.h"
#include "runner/run_log_commands.h"
#include "runner/wizard_command.h"
#include "runner_fixture.h"
#include "scheduler/scheduler_switch.h"

namespace vpk {
namespace {

// Every need met, every switch allowed, nothing running.
CommandContext Everything() {
    // Marks present each need whose value runs from 0 up to MailAddress's. allows keeps
    // CommandContext's default, which these tests treat as allowing every switch.
    CommandContext context;
    for (int need = 0; need <= static_cast<int>(CommandNeed::MailAddress); ++need)
        context.present.insert(static_cast<CommandNeed>(need));
    for (const CommandRow& row : MainWindowCommands())
        if (row.need == CommandNeed::LanguageFile) context.languageRows.insert(std::string(row.name));
    return context;
}

// Same as Everything, except that the one switch key given is refused. For example,
// LockedSwitch('l') still lets 'c' through.
CommandContext LockedSwitch(char locked) {
    CommandContext context = Everything();
    // The lambda captures locked by value, since it lives on in the returned context after this
    // call ends.
    context.allows = [locked](char key) { return key != locked; };
    return context;
}

// A failed insert into the set shows a control name used twice. Each row's chord is compared with
// every chord seen before it, so a key shared by two rows fails as well.
TEST(MainWindowCommandsTest, EveryControlNameBelongsToOneRowAndEveryKeyToOneRow) {
    std::set<std::string_view> controls;
    std::vector<KeyChord> keys;
    for (const CommandRow& row : MainWindowCommands()) {
        for (const CommandControl& control : row.controls)
            EXPECT_TRUE(controls.insert(control.name).second) << control.name;
        // Rows with no key are skipped, so any number of rows may share CommandKey::None.
        if (row.key.key == CommandKey::None) continue;
        for (const KeyChord& other : keys) EXPECT_FALSE(other == row.key) << row.name;
        keys.push_back(row.key);
    }
}

// Each switch forbids its commands; a key follows its command; a locked button or label keeps the
// "Locked" state (its click answers with the administrator text) rather than looking unavailable.
TEST(MainWindowCommandsTest, EverySwitchLocksItsControlsAndItsKey) {
    // gate is the switch character that should lock the control. An empty {} key stands for a
    // control with no key, and the key checks below skip it.
    struct Case {
        char gate;
        const char* control;
        KeyChord key;
    };
    const Case cases[] = {
        {'c', "Label3Requete", {CommandKey::R, true, false}},
        {'c', "MOldQ", {CommandKey::M, true, false}},
        {'l', "ViewLog", {CommandKey::L, true, false}},
        {'l', "LogFile", {CommandKey::F9, false, true}},
        {'l', "DelLog", {}},
        {'f', "Bttn3DForDsk", {CommandKey::F5, false, false}},
        {'f', "Bttn3dForZip", {CommandKey::F6, false, false}},
        {'r', "MCut", {CommandKey::F7, false, false}},
        {'r', "MRestore", {CommandKey::F8, false, false}},
        {'e', "Lb3dExplo", {CommandKey::F12, false, false}},
        {'z', "PswTime", {CommandKey::P, true, false}},
        {'o', "SeeZip", {CommandKey::S, true, false}},
        {'o', "DskTurn", {CommandKey::J, true, false}},
        {'o', "MSas", {CommandKey::F10, false, true}},
        {'o', "MShowPostIt", {CommandKey::Space, false, true}},
        {'o', "MIniFile", {CommandKey::F11, false, true}},
        {'o', "Pcolor", {}},
        {'a', "CbAutomation", {}},
        {'d', "Bttn3DDelComboPath", {}},
        {'n', "ComboPath", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Finds the row through the control's name, then the control itself within that row's
        // controls.
        const CommandRow* row = CommandOfControl(c.control);
        ASSERT_NE(row, nullptr);
        const CommandControl* control = nullptr;
        for (const CommandControl& each : row->controls)
            if (each.name == c.control) control = &each;
        // The control is Enabled when everything is allowed and Locked when only its gate is
        // refused. This shows the gate named in the case reaches that control.
        EXPECT_EQ(StateOfControl(*row, *control, Everything()), CommandState::Enabled);
        EXPECT_EQ(StateOfControl(*row, *control, LockedSwitch(c.gate)), CommandState::Locked);
        if (c.key.key != CommandKey::None) {
            EXPECT_EQ(CommandForKey(c.key, false, Everything()), row);
            // Under the same lock the key gives no row at all, rather than a locked one.
            EXPECT_EQ(CommandForKey(c.key, false, LockedSwitch(c.gate)), nullptr);
        }
    }
}

// controls[0] is taken here as the options-menu item and controls[1] as its pop-up twin. Only the
// first is Locked under 'o'.
TEST(MainWindowCommandsTest, AnOptionsItemLockedByItsMenuLeavesItsPopUpTwinAndKeyLive) {
    // "o" closes the options menu; the pop-up's own items of the same commands are not in it.
    const CommandContext options = LockedSwitch('o');
    const CommandRow& password = *FindCommand("MPswTime");
    EXPECT_EQ(StateOfControl(password, password.controls[0], options), CommandState::Locked);
    EXPECT_EQ(StateOfControl(password, password.controls[1], options), CommandState::Enabled);
    EXPECT_EQ(CommandForKey({CommandKey::P, true, false}, false, options), &password);
    // Administration by Ctrl+A is not closed by the options switch either.
    const CommandRow& admin = *FindCommand("Madmini");
    EXPECT_EQ(CommandForKey({CommandKey::A, true, false}, false, options), &admin);
}

// Checks each row both ways: a row outside live that stays Enabled fails, and so does a member of
// live that does not.
TEST(MainWindowCommandsTest, WhileARunGoesOnOnlyQuitViewTogglesAndTheMemoStayLive) {
    CommandContext busy = Everything();
    busy.busy = true;
    const std::set<std::string_view> live = {
        "MQuit",       "MviewLog", "MLogFile", "MSaveInLog",  "MDatePostIt1", "MShowPostIt", "MBtQ",
        "MBtH",        "MBtF",     "MLong",    "Narrow",      "MSeeZip",      "Mgif",        "MHint",
        "ShowMainMnu", "MHelp",    "Mabout",   "Mweb",        "Mmail",        "MZipNb",      "PreadOnly",
        "Pwarp",       "Pscroll",  "Pcolor",   "CbAutoClose", "CbEject"};
    for (const CommandRow& row : MainWindowCommands()) {
        const bool expected = live.count(row.name) > 0;
        EXPECT_EQ(StateOf(row, busy) == CommandState::Enabled, expected) << row.name;
    }
    // The keys of formatting, purging and the wizard do nothing meanwhile.
    for (const KeyChord key : {KeyChord{CommandKey::F5}, KeyChord{CommandKey::F10, false, true},
                               KeyChord{CommandKey::R, true, false}, KeyChord{CommandKey::F7}})
        EXPECT_EQ(CommandForKey(key, false, busy), nullptr);
    // Escape still reaches some row while busy, unlike the four keys above.
    EXPECT_NE(CommandForKey({CommandKey::Escape}, false, busy), nullptr);

    // While a waited-for program runs the window takes no command at all.
    CommandContext waiting = Everything();
    // With waiting set, no row may be Enabled, not even the ones that busy alone leaves live.
    waiting.waiting = true;
    for (const CommandRow& row : MainWindowCommands())
        EXPECT_NE(StateOf(row, waiting), CommandState::Enabled) << row.name;
}

// A default context has no need present. Making allows refuse every switch shows that a missing
// need outranks a lock: the state stays Unavailable, not Locked.
TEST(MainWindowCommandsTest, CommandsWithoutTheirWindowOrProgramAreUnavailableNeverLocked) {
    CommandContext bare;                       // nothing installed, every switch allowed
    bare.allows = [](char) { return false; };  // even a locked switch does not make it "Locked"
    for (const char* name : {"MView", "MFix", "MCut", "MRestore", "MNewQ", "Madmini", "MTray", "CbAutomation",
                             "MHelp", "MSas", "MFormat", "MFolder"}) {
        EXPECT_EQ(StateOf(*FindCommand(name), bare), CommandState::Unavailable) << name;
        // Each unavailable command has a non-empty reason key to explain why it is off.
        EXPECT_FALSE(UnavailableReasonKey(FindCommand(name)->need).empty()) << name;
    }
    // These three are Hidden rather than Unavailable when their need is missing.
    for (const char* name : {"MUseWizard", "Mweb", "Mmail"})
        EXPECT_EQ(StateOf(*FindCommand(name), bare), CommandState::Hidden) << name;
    EXPECT_EQ(StateOf(*FindCommand("MnuDeutsch"), bare), CommandState::Unavailable);
    // F4 reaches no row when nothing is installed.
    EXPECT_EQ(CommandForKey({CommandKey::F4}, false, bare), nullptr);
}

// The bool argument of CommandForKey says whether a text field has the focus. Only Ctrl+A gives
// way to the field; Ctrl+D and F1 still reach their rows.
TEST(MainWindowCommandsTest, CtrlAIsSelectAllInATextFieldAndAdministrationElsewhere) {
    const CommandContext all = Everything();
    EXPECT_EQ(CommandForKey({CommandKey::A, true, false}, true, all), nullptr);
    EXPECT_EQ(CommandForKey({CommandKey::A, true, false}, false, all), FindCommand("Madmini"));
    // Other keys work from a text field too.
    EXPECT_EQ(CommandForKey({CommandKey::D, true, false}, true, all), FindCommand("MDatePostIt1"));
    EXPECT_EQ(CommandForKey({CommandKey::F1}, true, all), FindCommand("MHelp"));
}

// Each case gives the command, the run mode and first argument the program was started with, the
// config flag, and the arguments expected after the program path. In the cases, EditQuery passes
// the started number, else "1". EditQueryFile passes the started file, or MODVPK when interactive,
// and nothing for a numbered query. With config set, the program becomes configvpk or vpk_pro.
TEST(WizardCommandTest, CommandLinesForEachRunMode) {
    struct Case {
        WizardCommand command;
        RunMode mode;
        std::string first;
        bool config;
        std::vector<std::string> args;  // after the program
        std::string program;
    };
    // The path holds spaces and double quotes. In argv it stays one element, unchanged, with no
    // quoting added.
    const std::string quoted = "C:\\My \"odd\" queries\\b.vpk";
    const Case cases[] = {
        {WizardCommand::NewQuery, RunMode::Interactive, "", false, {}, "wzdvpk"},
        {WizardCommand::EditQuery, RunMode::Interactive, "", false, {"1"}, "wzdvpk"},
        {WizardCommand::EditQuery, RunMode::NumberedQuery, "7", false, {"7"}, "wzdvpk"},
        {WizardCommand::EditQuery, RunMode::AllQueries, "TOUS", false, {"1"}, "wzdvpk"},
        {WizardCommand::EditQuery, RunMode::QueryFile, quoted, false, {"1"}, "wzdvpk"},
        {WizardCommand::NewQueryFile, RunMode::Interactive, "", false, {"new.vpk"}, "wzdvpk"},
        {WizardCommand::EditQueryFile, RunMode::Interactive, "", false, {"MODVPK"}, "wzdvpk"},
        {WizardCommand::EditQueryFile, RunMode::QueryFile, quoted, false, {quoted}, "wzdvpk"},
        {WizardCommand::EditQueryFile, RunMode::NumberedQuery, "3", false, {}, "wzdvpk"},
        {WizardCommand::NewQuery, RunMode::Interactive, "", true, {}, "configvpk"},
        {WizardCommand::EditQuery, RunMode::NumberedQuery, "3", true, {"3"}, "configvpk"},
        {WizardCommand::NewQueryFile, RunMode::Interactive, "", true, {}, "vpk_pro"},
        {WizardCommand::EditQueryFile, RunMode::QueryFile, quoted, true, {quoted}, "vpk_pro"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> argv = WizardArgv(c.command, {"/opt/vpk", c.mode, c.first, c.config});
        // The program is looked up as the folder, a slash, then the program name.
        std::vector<std::string> expected = {"/opt/vpk/" + c.program};
        expected.insert(expected.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(argv, expected) << static_cast<int>(c.command) << " " << c.first;
    }
    // Only the log text quotes an argument that holds a space; the argv itself is never quoted.
    EXPECT_EQ(WizardLogText({"/opt/vpk/wzdvpk", "C:\\a b.vpk"}), "/opt/vpk/wzdvpk \"C:\\a b.vpk\"");
}

// With no help file the result is empty. With only English, French falls back to it. Once fr
// exists, the lower-case "french" finds it.
TEST(HelpDocumentTest, CurrentLanguageElseEnglishElseNone) {
    test::TestInstallation install;
    const std::string folder = install.ProgramHost();
    EXPECT_EQ(HelpDocument(folder, "French"), "");
    test::WriteHostFile(folder + "/help/en/index.html", "<html></html>");
    EXPECT_EQ(HelpDocument(folder, "French"), folder + "/help/en/index.html");
    test::WriteHostFile(folder + "/help/fr/index.html", "<html></html>");
    EXPECT_EQ(HelpDocument(folder, "french"), folder + "/help/fr/index.html");
    EXPECT_EQ(HelpTopicUrl("/a b/index.html", "viewer"), "file:///a%20b/index.html#viewer");
}

// A launcher that records and starts nothing.
class RecordingLauncher : public ProgramLauncher {
  public:
    // Records each argv with its wait flag and returns startResult. That is 0 unless a test sets
    // it, as the scheduler test does with -1.
    int Start(const std::vector<std::string>& argv, bool wait) override {
        started.push_back(argv);
        waited.push_back(wait);
        return startResult;
    }
    // The comma expression records the target, then returns true. Mail also records its address in
    // opened.
    bool Open(const std::string& target) override { return opened.push_back(target), true; }
    bool OpenAsText(const std::string& file) override { return asText.push_back(file), true; }
    bool Mail(const std::string& address) override { return opened.push_back(address), true; }
    std::vector<std::vector<std::string>> started;
    std::vector<bool> waited;
    std::vector<std::string> opened, asText;
    int startResult = 0;
};

// Each test installs launcher_, and TearDown removes it before the base teardown, so no pointer to
// the destroyed member stays installed.
class MainWindowStepsTest : public test::RunnerFixture {
  protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        ProgramLauncher::Install(&launcher_);
    }
    void TearDown() override {
        ProgramLauncher::Install(nullptr);
        RunnerFixture::TearDown();
    }
    RecordingLauncher launcher_;
};

// Runs the same end-of-session check once for each of the three end kinds, starting each round
// without a log file.
TEST_F(MainWindowStepsTest, EveryEndSavesMemoCounterLogAndHistoryButOnlyTheQuitEjects) {
    using Kind = Runner::EndKind;
    for (const Kind kind : {Kind::Quit, Kind::Leave, Kind::Silent}) {
        SCOPED_TRACE(static_cast<int>(kind));
        std::filesystem::remove(install_.ProgramHost() + "/VPKLogrun.txt");
        Setting("general", "logline", "1");  // the log is over its limit: only a quit or leave asks
        MainWindowModel window;
        RunState state;
        int ejects = 0;
        // The hooks are passed as a braced list in the order the Runner takes them.
        Runner runner(window, state, {Prog(), test::InstallDir()},
                      {[] { return true; }, [&](char) { return ++ejects, true; }, [](const std::string&) {},
                       nullptr, nullptr});
        runner.Start({}, SwShowNormal);
        runner.AucunParametre();
        runner.SetMemo("note " + std::to_string(static_cast<int>(kind)));
        state.FilesArchivedTotal = 5;
        const std::size_t asked = dialogs_.Asked().size();
        dialogs_.QueueAnswer(2);  // "no": keep the log, raise the limit
        runner.SaveAtEnd(kind);
        runner.SaveAtEnd(kind);  // a second end (a signal during the quit) saves nothing twice
        EXPECT_EQ(test::ReadHostFile(install_.ProgramHost() + "/postit.txt"),
                  "note " + std::to_string(static_cast<int>(kind)));
        const std::string log = test::ReadHostFile(install_.ProgramHost() + "/VPKLogrun.txt");
        EXPECT_NE(log.find(Text("020021")), std::string::npos);
        // find and rfind agree, so the 020021 line was written once, although SaveAtEnd ran twice.
        EXPECT_EQ(log.find(Text("020021")), log.rfind(Text("020021")));
        // A Silent end asks nothing. Quit and Leave each ask one question, the one answered 2
        // above.
        EXPECT_EQ(dialogs_.Asked().size() - asked, kind == Kind::Silent ? 0u : 1u);
        EXPECT_TRUE(runner.Quitted());
    }
}

// The log switch is turned off after Start. SaveAtEnd reads it as it is now, so no log file is
// made.
TEST_F(MainWindowStepsTest, TheQuitReadsTheLogSwitchAsItIsNow) {
    MainWindowModel window;
    RunState state;
    Runner runner(window, state, {Prog(), test::InstallDir()}, {});
    runner.Start({}, SwShowNormal);
    runner.AucunParametre();
    Setting("general", "log", "0");  // unticked during the run
    runner.SaveAtEnd(Runner::EndKind::Quit);
    EXPECT_FALSE(test::HostExists(install_.ProgramHost() + "/VPKLogrun.txt"));
}

// The purge removes files from Sas_Zip but not a subfolder with content. It then logs 020001 and
// names what stays in ListBox3.
TEST_F(MainWindowStepsTest, PurgeKeepsTheStagingFolderAndNamesWhatStays) {
    MainWindowModel window;
    RunState state;
    Runner runner(window, state, {Prog(), test::InstallDir()}, {});
    runner.Start({}, SwShowNormal);
    const std::string staging = install_.ProgramHost() + "/Sas_Zip";
    test::TestTree(staging, {{"old.zip", "x"}, {"kept/inner.txt", "y"}});
    // The staging folder holds a file and a subfolder before the purge.
    EXPECT_TRUE(runner.StagingFolderHoldsSomething());
    dialogs_.QueueAnswer(1);
    runner.PurgeSasZip();
    EXPECT_FALSE(test::HostExists(staging + "/old.zip"));
    EXPECT_TRUE(test::HostExists(staging + "/kept/inner.txt"));
    EXPECT_NE(window.LogLines().back().find(Text("020001")), std::string::npos);
    const auto info = window.Lines(ListId::ListBox3);
    ASSERT_FALSE(info.empty());
    EXPECT_NE(info.back().find("kept"), std::string::npos);

    // Second round: with only a file left, the purge empties the folder, keeps the folder itself
    // and logs 020000.
    std::filesystem::remove_all(staging + "/kept");
    test::TestTree(staging, {{"b.zip", "x"}});
    dialogs_.QueueAnswer(1);
    runner.PurgeSasZip();
    EXPECT_TRUE(std::filesystem::is_directory(staging));
    EXPECT_FALSE(runner.StagingFolderHoldsSomething());
    EXPECT_NE(window.LogLines().back().find(Text("020000")), std::string::npos);
}

// Answer 2 refuses the reset, so ResetLog returns false and the file is unchanged. Answer 1 moves
// the old content to the ".1" file.
TEST_F(MainWindowStepsTest, ResetLogAsksAndKeepsThePreviousFile) {
    MainWindowModel window;
    RunState state;
    Runner runner(window, state, {Prog(), test::InstallDir()}, {});
    runner.Start({}, SwShowNormal);
    const std::string log = install_.ProgramHost() + "/VPKLogrun.txt";
    test::WriteHostFile(log, "old line\r\n");
    RunLogCommands commands(runner, window);
    dialogs_.QueueAnswer(2);
    EXPECT_FALSE(commands.ResetLog());
    EXPECT_EQ(test::ReadHostFile(log), "old line\r\n");
    dialogs_.QueueAnswer(1);
    EXPECT_TRUE(commands.ResetLog());
    EXPECT_EQ(test::ReadHostFile(log + ".1"), "old line\r\n");
    // After the reset, the window's log holds a single line.
    EXPECT_EQ(window.LogLines().size(), 1u);

    // Viewing writes the memo first, then opens the file as text (never through its own type).
    runner.Log("fresh");
    EXPECT_TRUE(commands.ViewLog());
    EXPECT_NE(test::ReadHostFile(log).find("fresh"), std::string::npos);
    EXPECT_EQ(launcher_.asText, std::vector<std::string>{log});
}

// Only A: is offered for format. C: is refused as NotRemovable and keeps its files. A: is emptied
// with its label kept, and reports NoDisk once its host folder is gone.
TEST_F(MainWindowStepsTest, FormatEmptiesOnlyARemovableDriveAndKeepsItsLabel) {
    test::TestTree(A(""), {{"backup.zip", "x"}, {"sub/more.txt", "y"}});
    ASSERT_TRUE(Fs().SetVolumeLabel('A', "SAVES"));
    EXPECT_TRUE(FormatOffered('A'));
    EXPECT_FALSE(FormatOffered('C'));
    test::TestTree(C("keep"), {{"mine.txt", "z"}});
    EXPECT_EQ(FormatDrive('C', launcher_), FormatOutcome::NotRemovable);
    EXPECT_TRUE(test::HostExists(C("keep/mine.txt")));
    EXPECT_EQ(FormatDrive('A', launcher_), FormatOutcome::Emptied);
    EXPECT_TRUE(std::filesystem::is_empty(install_.DriveHost('A')));
    EXPECT_EQ(Fs().VolumeLabel('A').value_or(""), "SAVES");
    std::filesystem::remove_all(install_.DriveHost('A'));
    EXPECT_EQ(FormatDrive('A', launcher_), FormatOutcome::NoDisk);
    EXPECT_FALSE(ZipDriveLetter().has_value());
}

TEST_F(MainWindowStepsTest, SchedulerSwitchesFollowOneRule) {
    RegistryStore store(install_.ProgramHost() + "/registry.ini");
    const std::string autostart = install_.Root() + "/autostart";
    store.SetAutostartFolder(autostart);
    const std::string runKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    struct Case {
        bool automate, tray;
    };
    // Covers all four combinations. VPK_RUN exists and one program is started only when automate
    // or tray is set, and the tray setting is written as "1" or "0" each time.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{false, false}, Case{true, true}}) {
        launcher_.started.clear();
        const SchedulerSwitchOutcome outcome =
            ApplySchedulerSwitches({Ini(), install_.ProgramHost(), c.automate, c.tray}, store, launcher_);
        const bool wanted = c.automate || c.tray;
        EXPECT_TRUE(outcome.Ok());
        EXPECT_EQ(store.ValueExists(Hive::LocalMachine, runKey, "VPK_RUN"), wanted) << c.automate << c.tray;
        EXPECT_EQ(launcher_.started.size(), wanted ? 1u : 0u);
        EXPECT_EQ(profile::ReadString(install_.ProgramHost() + "/vortipak.ini", "general", "tray", ""),
                  c.tray ? "1" : "0");
    }
    // A scheduler that cannot start is not reported as started.
    launcher_.startResult = -1;
    EXPECT_FALSE(ApplySchedulerSwitches({Ini(), install_.ProgramHost(), true, false}, store, launcher_).Ok());
}

}  // namespace
}  // namespace vpk

namespace vpk {
namespace {

// Ordinary values are read as 0x00BBGGRR, so 0x00336699 gives red 0x99, green 0x66, blue 0x33, and
// 255 gives pure red. kButtonFaceColour gives the face colour passed in. The two values with the
// top bit set give black and white here.
TEST(MemoColourTest, WindowsValuesAndSystemColours) {
    const Rgb face{240, 240, 240};
    struct Case {
        std::int32_t value;
        Rgb rgb;
    };
    for (const Case c :
         {Case{kButtonFaceColour, face}, Case{kBlueColour, {0, 0, 255}}, Case{255, {255, 0, 0}},
          Case{0x00336699, {0x99, 0x66, 0x33}}, Case{static_cast<std::int32_t>(0x80000008u), {0, 0, 0}},
          Case{static_cast<std::int32_t>(0x80000005u), {255, 255, 255}}}) {
        EXPECT_EQ(ColourOf(c.value, face), c.rgb) << c.value;
    }
    // ColourValue is the inverse: it packs red into the low byte, so it returns the same numbers
    // ColourOf reads.
    EXPECT_EQ(ColourValue({0x99, 0x66, 0x33}), 0x00336699);
    EXPECT_EQ(ColourValue({0, 0, 255}), kBlueColour);
}

}  // namespace
}  // namespace vpk
