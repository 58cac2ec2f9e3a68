// The wizard without its window: numbered queries chosen, navigated, saved and deleted; query files
// read, written and deleted; the finishing step and what closing keeps.
#include <gtest/gtest.h>

#include "model/query_schedule_list.h"
#include "platform/profile_file.h"
#include "wizard_fixture.h"

namespace vpk::wizard {
namespace {

class Session : public test::WizardTest {
  protected:
    // Drives a session from its start to the end page with Next, as the window's buttons do.
    int NextUntil(WizardSession& s, int page, int until) {
        // The guard caps the walk at 20 steps, so pages that cycle without reaching until cannot
        // loop forever. A ChangePage that returns the page it was given means the session refused
        // to move, and the walk stops there.
        for (int guard = 0; page != until && guard < 20; ++guard) {
            const int next = s.ChangePage(page, Direction::Next);
            if (next == page) return page;
            page = next;
        }
        return page;
    }
    // Reads the numbered section straight from the settings file, "" when absent, so tests see
    // what was written rather than the session's values in memory.
    std::string Key(int n, const char* key) const {
        return profile::ReadString(Settings(), std::to_string(n), key, "");
    }
};

// With queries 2, 5 and 9 in use, Next and Previous step to the neighbouring number in use. Last
// goes to 9, while Top goes to 1 even though 1 is not in use. Next from 9 and Previous from 1 stay
// where they are.
TEST_F(Session, NavigationOverQueries2_5_9) {
    UseQueries({2, 5, 9});
    WizardSession s(Env());
    s.Start("5");
    ASSERT_EQ(s.CurrentNumber(), 5);
    EXPECT_EQ(s.Values().query.arch, "Q5");
    struct {
        // A pointer to a member function lets each row name the navigation action it calls.
        void (WizardSession::*action)();
        int from, to;
    } rows[] = {
        {&WizardSession::NavigateNext, 5, 9},     {&WizardSession::NavigatePrevious, 5, 2},
        {&WizardSession::NavigateLast, 5, 9},     {&WizardSession::NavigateTop, 5, 1},
        {&WizardSession::NavigatePrevious, 2, 1}, {&WizardSession::NavigateNext, 9, 9},
        {&WizardSession::NavigatePrevious, 1, 1},
    };
    for (const auto& row : rows) {
        // Each row sets its starting number first, so no row depends on where the previous one
        // ended.
        s.SetCurrentNumber(row.from);
        (s.*row.action)();
        EXPECT_EQ(s.CurrentNumber(), row.to) << row.from;
    }
    s.SetCurrentNumber(9);
    // Changing the number loads that query's values, here the archive name of section 9.
    EXPECT_EQ(s.Values().query.arch, "Q9");
    // The keypad navigates between queries on the change page but not on the folder page.
    EXPECT_TRUE(s.KeypadNavigates(paChange));
    EXPECT_FALSE(s.KeypadNavigates(paDir));
}

TEST_F(Session, ANewQueryWithQueries1To3InUseIsSavedAsNumber4) {
    UseQueries({1, 2, 3});
    test::TestTree(install_.DriveHost('C'), {{"Work/a.txt", "a"}});
    WizardSession s(Env());
    s.Start("");
    s.FirstShow();
    // For a new query, Next from the start page goes to the folder page.
    int page = s.ChangePage(paStart, Direction::Next);
    ASSERT_EQ(page, paDir);
    s.FolderChanged("C:\\Work\\");
    // Choosing a folder proposes its last name as the archive name.
    EXPECT_EQ(s.Values().query.arch, "Work");
    page = NextUntil(s, page, paEnd);
    ASSERT_EQ(page, paEnd);
    // The first press on the end page saves and stays to show the result; the second press closes.
    EXPECT_EQ(s.EndButton(paEnd), EndOutcome::Stay);
    EXPECT_TRUE(s.Finished());
    EXPECT_EQ(s.CurrentNumber(), 4);
    EXPECT_EQ(Key(4, "data"), "C:\\Work\\");
    EXPECT_EQ(Key(4, "arch"), "Work");
    // Saving query 4 leaves the sections already in use as they were.
    EXPECT_EQ(Key(3, "arch"), "Q3");
    EXPECT_EQ(s.EndPage().drLabel[0].key, "010180");
    EXPECT_EQ(s.EndPage().drLabel[1].key, "");  // no schedule line was written
    EXPECT_EQ(s.EndPage().abortCaption, "010302");
    EXPECT_EQ(s.EndButton(paEnd), EndOutcome::Close);
    // A plain save raises no dialog at all.
    EXPECT_TRUE(dialogs_.Asked().empty());
}

TEST_F(Session, AnEmptyArchiveNameWritesNothingAndSaysWhy) {
    UseQueries({1});
    const std::string before = SettingsText();
    WizardSession s(Env());
    s.Start("1");
    s.Values().query.arch.clear();
    // An empty archive name is refused before anything is written: one dialog, the settings text
    // identical byte for byte, and the result label left plain.
    EXPECT_EQ(s.EndButton(paEnd), EndOutcome::Stay);
    EXPECT_FALSE(s.Finished());
    EXPECT_EQ(Asked(), std::vector<std::string>{"010340"});
    EXPECT_EQ(SettingsText(), before);
    EXPECT_EQ(s.EndPage().drLabel[0].style, LabelStyle::Plain);
}

TEST_F(Session, ARefusedWriteLeavesTheFileAsItWasAndIsNotFinished) {
    UseQueries({1});
    const std::string before = SettingsText();
    WizardSession s(Env());
    s.Start("1");
    s.Values().query.exclu.assign(120, "C:\\DATA\\tmp\\*.*");  // more than a value can hold
    // The oversized value makes the whole save fail: the settings text equals the earlier
    // snapshot, so no partial section is left behind.
    s.EndButton(paEnd);
    EXPECT_FALSE(s.Finished());
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0], "010379");
    EXPECT_EQ(SettingsText(), before);
}

TEST_F(Session, ANumberTakenMeanwhileIsNotOverwritten) {
    UseQueries({1});
    test::TestTree(install_.DriveHost('C'), {{"Work/a.txt", "a"}});
    WizardSession s(Env());
    // The folder argument takes 2, the first free number after 1.
    s.Start("C:\\Work");
    ASSERT_EQ(s.CurrentNumber(), 2);
    // Another wizard saves query 2 while this one is open.
    profile::WriteString(Settings(), "2", "data", "C:\\Other\\");
    // On saving, number 2 is found taken, so the query is written to 3 with one warning, and the
    // other writer's data for 2 is kept.
    s.EndButton(paEnd);
    EXPECT_TRUE(s.Finished());
    EXPECT_EQ(Key(2, "data"), "C:\\Other\\");
    EXPECT_EQ(Key(3, "data"), "C:\\Work\\");
    EXPECT_EQ(s.CurrentNumber(), 3);
    EXPECT_EQ(Asked(), std::vector<std::string>{"010372"});
}

TEST_F(Session, ANewQueryWhenAll151AreInUseIsRefused) {
    std::string text;
    for (int n = 1; n <= 151; ++n) text += "[" + std::to_string(n) + "]\ndata=C:\\X\\\n";
    WriteSettings(text);
    WizardSession s(Env());
    s.Start("");
    // With all 151 numbers in use, Next towards a new query shows one dialog and stays on the
    // start page.
    EXPECT_EQ(s.ChangePage(paStart, Direction::Next), paStart);
    EXPECT_EQ(Asked(), std::vector<std::string>{"010371"});
    // cbMod and cbNew are the start page's choices; the tests set them in pairs, as radio buttons
    // would.
    s.cbMod = true;
    s.cbNew = false;
    // Modifying is still allowed, and the change page shows query 151.
    EXPECT_EQ(s.ChangePage(paStart, Direction::Next), paChange);
    EXPECT_EQ(s.CurrentNumber(), 151);
}

TEST_F(Session, NewAfterVisitingAQueryTakesAFreeNumberAndKeepsWhatWasTyped) {
    UseQueries({1, 2});
    WizardSession s(Env());
    s.Start("");
    s.cbMod = true;
    s.cbNew = false;
    // With 1 and 2 in use, modifying shows 2. Going Back and choosing new takes the free number 3
    // with an empty folder.
    ASSERT_EQ(s.ChangePage(paStart, Direction::Next), paChange);
    EXPECT_EQ(s.CurrentNumber(), 2);
    s.ChangePage(paChange, Direction::Back);
    s.cbMod = false;
    s.cbNew = true;
    ASSERT_EQ(s.ChangePage(paStart, Direction::Next), paDir);
    EXPECT_EQ(s.CurrentNumber(), 3);
    EXPECT_EQ(s.Values().query.data, "");
    s.Values().query.note = "typed";
    s.ChangePage(paDir, Direction::Back);
    s.ChangePage(paStart, Direction::Next);
    // The note typed on the page survives Back and Next.
    EXPECT_EQ(s.Values().query.note, "typed");
}

TEST_F(Session, DeletingAQueryRemovesItsSectionAndScheduleLineOnly) {
    // The extra text adds schedule lines for queries 4 and 5 to the RunService section before the
    // numbered sections.
    UseQueries({1, 2, 3, 4, 5, 6},
               "[RunService]\n4=A T J= LMMJVSD P 20:30             NN 4\n"
               "5=A T J= LMMJVSD P 20:30             NN 5\n");
    WizardSession s(Env());
    s.Start("4");
    s.cbDel = true;
    s.cbChange = false;
    // Choosing delete on the change page jumps straight to the end page.
    ASSERT_EQ(s.ChangePage(paChange, Direction::Next), paEnd);
    EXPECT_EQ(s.EndPage().readyCaption, "010301");
    // In these tests answer 1 goes ahead with the question and answer 2 declines.
    dialogs_.QueueAnswer(1);
    s.EndButton(paEnd);
    EXPECT_TRUE(s.Finished());
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].lines.at(1), "4 : Q4");  // the question names the query
    EXPECT_EQ(Key(4, "data"), "");
    // Only query 4's schedule line is removed; query 5's stays.
    EXPECT_EQ(profile::ReadString(Settings(), "RunService", "4", ""), "");
    EXPECT_NE(profile::ReadString(Settings(), "RunService", "5", ""), "");
    for (int n : {1, 2, 3, 5, 6}) EXPECT_NE(Key(n, "data"), "") << n;
    // The pages show query 1 and no longer offer to delete.
    EXPECT_EQ(s.CurrentNumber(), 1);
    EXPECT_EQ(s.Values().query.arch, "Q1");
    // After deletion the delete choice is cleared, so a second press cannot delete query 1.
    EXPECT_FALSE(s.cbDel);
}

TEST_F(Session, DeleteAnsweredNoShowsTheStartPage) {
    UseQueries({1, 2});
    WizardSession s(Env());
    s.Start("2");
    s.cbDel = true;
    // Declining the deletion leaves the session unfinished, sends the pages back to the start page
    // and keeps section 2.
    dialogs_.QueueAnswer(2);
    s.EndButton(paEnd);
    EXPECT_FALSE(s.Finished());
    EXPECT_EQ(s.PageAfterEnd(), paStart);
    EXPECT_NE(Key(2, "data"), "");
}

TEST_F(Session, CancelAsksAndClosingKeepsTheWizardDefaults) {
    UseQueries({1});
    WizardSession s(Env());
    s.Start("1");
    s.FirstShow();
    dialogs_.QueueAnswer(2);
    // The first Cancel is declined and stays; the second is confirmed and closes.
    EXPECT_EQ(s.EndButton(paDir), EndOutcome::Stay);
    dialogs_.QueueAnswer(1);
    EXPECT_EQ(s.EndButton(paDir), EndOutcome::Close);
    s.Values().query.exclu = {"*.bak", "*.tmp"};
    s.Values().query.level = 7;
    s.Close();
    // Closing stores the wizard defaults in the wzd section: the exclusions are joined with a "|"
    // before each item, the level is stored as text, no dest key is written, and the HWC section's
    // n0 holds "*.*".
    EXPECT_EQ(profile::ReadString(Settings(), "wzd", "exclu", ""), "|*.bak|*.tmp");
    EXPECT_EQ(profile::ReadString(Settings(), "wzd", "level", ""), "7");
    EXPECT_EQ(profile::ReadString(Settings(), "wzd", "dest", "none"), "none");
    EXPECT_EQ(profile::ReadString(Settings(), "HWC", "n0", ""), "*.*");
}

TEST_F(Session, TheDefaultScheduleLineMovesOutOfTheSchedulersSection) {
    // The default line is stored quoted under wzd in the RunService section.
    WriteSettings("[RunService]\nwzd=\"A T J= LMMJVSD P 20:30             NN 3\"\n");
    WizardSession s(Env());
    s.Start("");
    EXPECT_TRUE(s.Values().scheduled);
    EXPECT_EQ(s.Values().schedule.once, (ClockTime{20, 30}));
    // The sentinel default shows the key was removed, not just emptied.
    EXPECT_EQ(profile::ReadString(Settings(), "RunService", "wzd", "gone"), "gone");
    EXPECT_EQ(profile::ReadString(Settings(), "wizard", "wzd", ""),
              "A T J= LMMJVSD P 20:30             NN 3");
}

TEST_F(Session, AWeekDaysScheduleWithoutADayIsRefused) {
    UseQueries({1});
    WizardSession s(Env());
    s.Start("1");
    s.Values().scheduled = true;
    s.Values().schedule.dayRule = DayRule::WeekDays;
    // With no day ticked, Next from the time page stays on the time page and saving is refused,
    // each with the same key, so it is asked twice.
    EXPECT_EQ(s.ChangePage(paTime, Direction::Next), paTime);
    s.EndButton(paEnd);
    EXPECT_FALSE(s.Finished());
    EXPECT_EQ(Asked(), (std::vector<std::string>{"010377", "010377"}));
    s.Values().schedule.weekDays[0] = true;
    s.EndButton(paEnd);
    EXPECT_TRUE(s.Finished());
    // With only the first day ticked, the line fills that day's column and leaves the other six
    // blank.
    EXPECT_EQ(profile::ReadString(Settings(), "RunService", "1", ""),
              "A S J= L       P 00:00             NN 1");
    EXPECT_EQ(s.EndPage().drLabel[1].key, "010205");
}

// Query files.

class QueryFiles : public Session {
  protected:
    // VpkHost names a query file on the host, used to write and inspect files; VpkPath gives the
    // same file's virtual path, as the session and the settings hold it.
    std::string VpkHost(const std::string& name) const { return install_.ProgramHost() + "/Vpk/" + name; }
    std::string VpkPath(const std::string& name) const { return Env().programFolder + "Vpk\\" + name; }
};

// The Vpk folder does not exist at first; saving a new query file creates it.
TEST_F(QueryFiles, ANewQueryFileIsWrittenInTheQueryFolderCreatedWhenMissing) {
    test::TestTree(install_.DriveHost('C'), {{"Docs/a.txt", "a"}});
    WizardSession s(Env());
    s.Start("new.vpk");
    ASSERT_EQ(s.Mode(), WizardMode::QueryFile);
    EXPECT_TRUE(s.cbNewVpk);
    // The default file name is a message key, which the fixture shows as itself.
    EXPECT_EQ(s.Values().vpkName, "010105");
    ASSERT_EQ(s.ChangePage(paStart, Direction::Next), paDir);
    EXPECT_EQ(s.ChangePage(paDir, Direction::Next), paAdd);
    EXPECT_EQ(s.ChangePage(paAdd, Direction::Next), paDir);  // nothing to save yet
    s.Values().includes = {"C:\\Docs\\*.*<>11"};
    s.Values().vpkName = "Docs";
    s.Values().query.arch = "DocsArch";
    EXPECT_EQ(NextUntil(s, paAdd, paEnd), paEnd);
    EXPECT_EQ(s.EndPage().readyCaption, "010300");
    s.EndButton(paEnd);
    // On failure the first line of any dialog is printed.
    ASSERT_TRUE(s.Finished()) << (Asked().empty() ? "" : Asked()[0]);
    EXPECT_EQ(s.EndPage().drLabel[0].key, "010185");
    EXPECT_EQ(profile::ReadString(VpkPath("Docs.vpk"), "add", "1", ""), "C:\\Docs\\*.*<>11");
    EXPECT_EQ(profile::ReadString(VpkPath("Docs.vpk"), "divers", "arch", ""), "DocsArch");
}

TEST_F(QueryFiles, ANewQueryFileOverAnOldOneKeepsNothingOfIt) {
    // The old file holds sections the wizard does not write; replacing it must carry none of them
    // over.
    test::WriteHostFile(VpkHost("Old.vpk"),
                        "[divers]\narch=old\n[RunBeforeAdd]\nToRun=C:\\evil.sh\n"
                        "[add]\n1=C:\\old\\*.*\n[custom]\nx=1\n");
    WizardSession s(Env());
    s.Start("new.vpk");
    s.ChangePage(paStart, Direction::Next);
    s.Values().includes = {"C:\\Docs\\a.txt"};
    s.Values().vpkName = "Old";
    s.Values().query.arch = "new";
    dialogs_.QueueAnswer(1);  // replace it
    s.EndButton(paEnd);
    ASSERT_TRUE(s.Finished());
    // The question's first line is the file's virtual path in brackets.
    EXPECT_EQ(Asked(), std::vector<std::string>{"[ " + VpkPath("Old.vpk") + " ]"});
    const std::string text = test::ReadHostFile(VpkHost("Old.vpk"));
    EXPECT_EQ(text.find("evil"), std::string::npos) << text;
    EXPECT_EQ(text.find("custom"), std::string::npos) << text;
    EXPECT_EQ(text.find("old"), std::string::npos) << text;
}

TEST_F(QueryFiles, OverwriteAnsweredNoWritesNothing) {
    test::WriteHostFile(VpkHost("Old.vpk"), "[divers]\narch=old\n");
    WizardSession s(Env());
    s.Start("new.vpk");
    s.ChangePage(paStart, Direction::Next);
    s.Values().includes = {"C:\\Docs\\a.txt"};
    s.Values().vpkName = "Old";
    dialogs_.QueueAnswer(2);
    s.EndButton(paEnd);
    EXPECT_FALSE(s.Finished());
    // Declining the replacement leaves the old file's text identical.
    EXPECT_EQ(test::ReadHostFile(VpkHost("Old.vpk")), "[divers]\narch=old\n");
}

TEST_F(QueryFiles, NamesStayPlainNamesInTheQueryFolder) {
    WizardSession s(Env());
    s.Start("new.vpk");
    s.Values().includes = {"C:\\Docs\\a.txt"};
    // A path with parent steps, an empty or blank name, a slash, a colon and a "|" are each
    // refused with the same key, giving six dialogs in all.
    for (const char* bad : {"..\\..\\x", "", "  ", "a/b", "a:b", "a|b"}) {
        s.Values().vpkName = bad;
        s.EndButton(paEnd);
        EXPECT_FALSE(s.Finished()) << bad;
    }
    EXPECT_EQ(Asked(), std::vector<std::string>(6, "010374"));
}

TEST_F(QueryFiles, AFileNamedOnTheCommandLineIsReadBeforeThePagesShow) {
    test::WriteHostFile(VpkHost("Mine.vpk"),
                        "[divers]\narch=MineArch\nlevel=9\n[add]\n1=C:\\Docs\\*.*<>11\n"
                        "[exc]\n1=C:\\Docs\\*.tmp\n[RunService]\n"
                        "1=A T J= LMMJVSD P 08:05             NN x\n");
    WizardSession s(Env());
    // A host path on the command line is read at Start: the name without its extension, the divers
    // values, the add and exc lists, and the schedule line.
    s.Start(VpkHost("Mine.vpk"));
    EXPECT_TRUE(s.cbModVpk);
    EXPECT_EQ(s.Values().vpkName, "Mine");
    EXPECT_EQ(s.Values().query.arch, "MineArch");
    EXPECT_EQ(s.Values().query.level, 9);
    EXPECT_EQ(s.Values().includes, std::vector<std::string>{"C:\\Docs\\*.*<>11"});
    EXPECT_EQ(s.Values().excludes, std::vector<std::string>{"C:\\Docs\\*.tmp"});
    EXPECT_TRUE(s.Values().scheduled);
    EXPECT_EQ(s.Values().schedule.once, (ClockTime{8, 5}));
    // Changed and saved in place: no question, the schedule line targets the file.
    ASSERT_EQ(s.ChangePage(paStart, Direction::Next), paChange);
    ASSERT_EQ(s.ChangePage(paChange, Direction::Next), paDir);
    s.Values().query.level = 3;
    s.EndButton(paEnd);
    ASSERT_TRUE(s.Finished());
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(profile::ReadString(VpkPath("Mine.vpk"), "divers", "level", ""), "3");
    // After the save, the single schedule line in the list targets the file's virtual path instead
    // of the stored "x".
    const auto list = ReadQueryScheduleList(Settings());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], "A T J= LMMJVSD P 08:05             NN " + VpkPath("Mine.vpk"));
}

TEST_F(QueryFiles, DeletingDeletesExactlyThatFileAndItsScheduleLine) {
    test::WriteHostFile(VpkHost("Mine.vpk"), "[divers]\narch=a\n");
    // A file with the default name also exists, to show that deleting touches only the chosen
    // file.
    test::WriteHostFile(VpkHost("010105.vpk"), "[divers]\narch=b\n");  // the default name's file
    const std::string line = "A T J= LMMJVSD P 08:05             NN ";
    WriteSettings("[RunServiceVpk]\nn0=" + line + VpkPath("Mine.vpk") + "\nn1=" + line + VpkPath("x.vpk") +
                  "\n");
    WizardSession s(Env());
    s.Start("MODVPK");
    EXPECT_TRUE(s.cbModVpk);
    // With no file chosen yet, Next from the change page stays there.
    EXPECT_EQ(s.ChangePage(paChange, Direction::Next), paChange);  // no file chosen yet
    s.QueryFileChosen(VpkHost("Mine.vpk"));
    s.cbDel = true;
    ASSERT_EQ(s.ChangePage(paChange, Direction::Next), paEnd);
    dialogs_.QueueAnswer(1);
    s.EndButton(paEnd);
    ASSERT_TRUE(s.Finished());
    EXPECT_FALSE(test::HostExists(VpkHost("Mine.vpk")));
    EXPECT_TRUE(test::HostExists(VpkHost("010105.vpk")));
    // Of the two lines in the RunServiceVpk section, only the deleted file's line is removed.
    EXPECT_EQ(ReadQueryScheduleList(Settings()), std::vector<std::string>{line + VpkPath("x.vpk")});
    EXPECT_EQ(s.EndPage().drLabel[0].key, "010195");
}

}  // namespace
}  // namespace vpk::wizard

namespace vpk::wizard {
namespace {

TEST_F(Session, StoredScheduleLinesComeBackThroughThePageUnchanged) {
    const std::string lines[] = {"A T J= LMMJVSD P 20:30             NN 3",
                                 "A M J= 44 mois P 08:05             NN 3",
                                 "  S J= L  J  D R 00:01 23:59 00:15 RW 3"};
    for (const std::string& line : lines) {
        // Each pass rewrites the settings with query 3 and one quoted schedule line, so the passes
        // do not share state.
        UseQueries({3}, "[RunService]\n3=\"" + line + "\"\n");
        WizardSession s(Env());
        s.Start("3");
        EXPECT_TRUE(s.Values().scheduled);
        // The session reads each line into its values and ReadOtoSet rebuilds the same text,
        // including the inactive line that opens with blanks.
        EXPECT_EQ(s.ReadOtoSet(), line);
    }
    EXPECT_TRUE(dialogs_.Asked().empty());
}

TEST_F(Session, AScheduleLineThatCannotBeReadIsReportedAndShowsTheResetValues) {
    // A month item of 45 cannot be parsed.
    UseQueries({3}, "[RunService]\n3=A M J= 45 mois P 08:05             NN 3\n");
    WizardSession s(Env());
    s.Start("3");
    EXPECT_EQ(Asked(), std::vector<std::string>{"010380"});
    // One dialog reports the line, and the schedule shows the reset values rather than a partly
    // read line.
    EXPECT_EQ(s.Values().schedule, ResetSchedule());
}

}  // namespace
}  // namespace vpk::wizard
