// Whole backup runs over real files in a temporary installation.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "runner/archive_verifier.h"
#include "runner_fixture.h"
#include "store/archive_statistics.h"
#include "store/permanent_password.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;

// Adds no members of its own; it groups the whole-run tests so each one gets the fixture's
// temporary installation, clock, dialogs and helpers.
class BackupRunTest : public RunnerFixture {};

// Linear search for an exact match, so archive entry names must be compared with their stored
// separators, for example "data\\a.txt" rather than "data/a.txt".
bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(BackupRunTest, NumberedQueryBuildsCopiesChecksAndLogsTheArchive) {
    // The 5000-byte file gives the archive an entry large enough to be compressed, next to a tiny
    // one and a .tmp file that the exclusion must drop.
    TestTree(C("data"), {{"a.txt", "alpha"}, {"sub/b.txt", std::string(5000, 'b')}, {"skip.tmp", "t"}});
    Query("7", "C:\\data", "C:\\save\\", "Docs", {{"exclu", "|*.tmp|*.tmp"}});

    const RunResult r = Run({"7"});

    EXPECT_TRUE(r.succeeded) << (r.errors.empty() ? "" : r.errors.front());
    // The destination is given in lower case but expected in upper case, and the file name gets
    // the four-digit day-and-month prefix from the fixture's clock in front of the query's archive
    // name.
    EXPECT_EQ(r.destArchive, "C:\\SAVE\\1703Docs.zip");
    const auto names = Entries(C("SAVE/1703Docs.zip"));
    EXPECT_TRUE(Has(names, "data\\a.txt") && Has(names, "data\\sub\\b.txt")) << names.size();
    EXPECT_FALSE(Has(names, "data\\skip.tmp"));  // excluded, and the repeated item did no harm
    EXPECT_TRUE(HostExists(install_.ProgramHost() + "/Sas_Zip/Docs.zip"));
    // InOrder expects these fragments to appear in the run log in this order, so the order of the
    // run's steps is checked as well as what they print: the query and its source, exclusions and
    // destination, the archive build, the copy, then the end messages.
    EXPECT_TRUE(InOrder(
        r.log, {Text("020029") + "7", Text("020004") + "C:\\data\\*.*", Text("020005") + "|*.tmp|*.tmp",
                Text("020006") + "C:\\SAVE\\" + Text("020000"), Text("020027"), "Docs.zip [",
                Text("020035") + " [ 5 , C:\\SAVE\\ , ????Docs.zip ]", Text("020036"),
                Text("020026") + "C:\\SAVE\\", Text("020010"), Text("020016") + "1703Docs.zip [",
                Text("020007") + "[ 2 / ", Text("020017"), Text("020021")}));
    // The log file holds what the memo held, and the counter reached the store.
    const std::string logFile = ReadHostFile(install_.ProgramHost() + "/VPKLogrun.txt");
    // The log file is written with CRLF line ends, so the search includes "\r\n" after the
    // message.
    EXPECT_NE(logFile.find(Text("020017") + "\r\n"), std::string::npos);
    ArchiveStatistics stats;
    ASSERT_EQ(stats.Load(install_.ProgramHost() + "/vortipak.cfg"), ArchiveStatistics::LoadResult::Loaded);
    // Two files were archived: a.txt and sub/b.txt, with skip.tmp excluded.
    EXPECT_EQ(stats.FilesArchivedTotal(), 2);
    // A second run over unchanged sources must not count the same files again, so the total stays
    // at 2.
    Run({"7"});
    ASSERT_EQ(stats.Load(install_.ProgramHost() + "/vortipak.cfg"), ArchiveStatistics::LoadResult::Loaded);
    EXPECT_EQ(stats.FilesArchivedTotal(), 2);  // nothing changed: nothing archived again
}

TEST_F(BackupRunTest, WithoutStoredPathsNamesAreRelativeToTheDataFolder) {
    TestTree(C("data"), {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
    // With storepath 0 entries keep no folder part, and "|b.txt" excludes sub/b.txt by its bare
    // name, leaving only "a.txt".
    Query("1", "C:\\data\\", "C:\\save\\", "Flat", {{"storepath", "0"}, {"exclu", "|b.txt"}});
    const RunResult r = Run({"1"});
    ASSERT_TRUE(r.succeeded);
    EXPECT_EQ(Entries(C("SAVE/1703Flat.zip")), std::vector<std::string>{"a.txt"});
}

TEST_F(BackupRunTest, UpdateModeOnlyUpdatesTheStagingArchive) {
    TestTree(C("data"), {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    Query("1", "C:\\data\\", "C:\\save\\", "Docs");
    ASSERT_TRUE(Run({"1"}).succeeded);
    const std::string staging = install_.ProgramHost() + "/Sas_Zip/Docs.zip";
    // Snapshot of the staging archive after the first run, compared after a run that has nothing
    // to update.
    const auto firstNames = Entries(staging);

    // Unchanged sources: the update has nothing to do, and that is a success, not an error.
    RunResult r = Run({"1"});
    EXPECT_TRUE(r.succeeded) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_EQ(Entries(staging), firstNames);

    // One file added and one deleted between runs, so the update must both add and remove entries.
    WriteHostFile(C("data/c.txt"), "new");
    fs::remove(C("data/a.txt"));
    r = Run({"1"});
    EXPECT_TRUE(r.succeeded);
    const auto names = Entries(staging);
    // Update holds what the query names now: the new file in, the deleted one out.
    EXPECT_TRUE(!Has(names, "data\\a.txt") && Has(names, "data\\c.txt")) << names.size();
    // The log names the removed entry before the count of removed entries.
    EXPECT_TRUE(InOrder(r.log, {"data\\a.txt", "1 entries removed"}));

    // Update off rebuilds from the current files only.
    Setting("1", "update", "0");
    EXPECT_TRUE(Run({"1"}).succeeded);
    EXPECT_FALSE(Has(Entries(staging), "data\\a.txt"));
}

// Query 3 has a missing source and query 151 lies outside the range that "tous" runs; neither may
// make the whole run fail or produce an archive.
TEST_F(BackupRunTest, AllQueriesRunsSections1To150WithTheirOwnExclusions) {
    TestTree(C("src1"), {{"a.txt", "1"}, {"a.log", "1"}});
    TestTree(C("src2"), {{"b.txt", "2"}, {"b.log", "2"}});
    Query("1", "C:\\src1\\", "C:\\save\\", "One", {{"exclu", "|*.log"}});
    Query("2", "C:\\src2\\", "C:\\save\\", "Two");
    Query("3", "C:\\missing\\", "C:\\save\\", "Missing");
    Query("151", "C:\\src1\\", "C:\\save\\", "Scratch");

    const RunResult r = Run({"tous"});

    // The run as a whole succeeds although query 3 had nothing to archive.
    EXPECT_TRUE(r.succeeded);
    // Only a.txt is left, because query 1 excludes *.log.
    EXPECT_EQ(Entries(C("SAVE/1703One.zip")), std::vector<std::string>{"src1\\a.txt"});
    const auto two = Entries(C("SAVE/1703Two.zip"));
    EXPECT_TRUE(Has(two, "src2\\b.log"));  // query 1's exclusion does not leak into query 2
    EXPECT_FALSE(HostExists(C("SAVE/1703Missing.zip")));
    // Query 151 points at an existing source, so its missing archive shows that only sections 1 to
    // 150 are run.
    EXPECT_FALSE(HostExists(C("SAVE/1703Scratch.zip")));
    EXPECT_TRUE(InOrder(r.log, {Text("020020"), "One.zip [", "Two.zip ["}));
}

TEST_F(BackupRunTest, QueryFileResolvesApplicationEntriesWithTheirOwnFlags) {
    TestTree(C("other/app"), {{"app.exe", "x"},
                              {"save/s1.dat", "1"},
                              {"save/deep/s2.dat", "2"},
                              {"conf/c.ini", "c"},
                              {"conf/sub/c2.ini", "c2"},
                              {"save/x.bak", "b"}});
    TestTree(C("abs"), {{"z.txt", "z"}});
    // The query file uses "(app)" to stand for the application's folder and "<>" to carry
    // per-entry flags; PatchExeVpk deliberately names a wrong folder so the program has to find
    // app.exe itself, and entry 4 is left empty.
    const std::string vpk = install_.ProgramHost() + "/Vpk/job.vpk";
    WriteHostFile(vpk,
                  "[divers]\narch=Job\ndest=C:\\save\\\nstorepath=1\nsubdir=1\n"
                  "[application]\nNameExeVpk=app.exe\nPatchExeVpk=C:\\wrong\n"
                  "[add]\n1=(app)\\save\\*.*<>01\n2=(app)\\conf\\*.ini\n3=C:\\abs\\z.txt<>10\n4=\n"
                  "[exc]\n1=(app)\\save\\*.bak\n");

    // A query file is run by giving its full path as the only argument instead of a section
    // number.
    const RunResult r = Run({Prog() + "Vpk\\job.vpk"});

    EXPECT_TRUE(r.succeeded) << (r.errors.empty() ? "" : r.errors.front());
    // The application was found on C: and its folder written back into the query file.
    EXPECT_EQ(profile::ReadString(vpk, "application", "PatchExeVpk"), "C:\\other\\app");
    const auto names = Entries(C("SAVE/1703Job.zip"));
    // Entry 1 (flags 01): no paths, sub-folders; entry 2 has no flags and keeps them; entry 3 (10)
    // stores its path without recursing.
    for (const char* name : {"s1.dat", "deep\\s2.dat", "c.ini", "sub\\c2.ini", "abs\\z.txt"})
        EXPECT_TRUE(Has(names, name)) << name;
    // The [exc] section removes *.bak from the save folder even though entry 1 would take every
    // file there.
    EXPECT_FALSE(Has(names, "x.bak"));
    EXPECT_TRUE(InOrder(r.log, {Text("020030") + Prog() + "Vpk\\job.vpk", "Job.zip ["}));
}

TEST_F(BackupRunTest, QueryFileRunsItsProgramBeforeArchiving) {
    // The script writes made.txt next to keep.txt, so the archive can only hold made.txt if the
    // script ran before the files were collected.
    TestTree(C("app"), {{"prep.sh", "#!/bin/sh\necho made > \"$(dirname \"$0\")/out/made.txt\"\n"},
                        {"out/keep.txt", "k"}});
    // Marks the script executable so it can be started directly as the query's ToRun program.
    fs::permissions(C("app/prep.sh"), fs::perms::owner_all);
    const std::string vpk = install_.ProgramHost() + "/Vpk/prep.vpk";
    WriteHostFile(vpk,
                  "[divers]\narch=Prep\ndest=C:\\save\\\n[application]\nPatchExeVpk=C:\\app\n"
                  "[RunBeforeAdd]\nToRun=C:\\app\\prep.sh\n[add]\n1=(app)\\out\\*.*<>01\n");
    const RunResult r = Run({Prog() + "Vpk\\prep.vpk"});
    ASSERT_TRUE(r.succeeded) << (r.errors.empty() ? "" : r.errors.front());
    const auto names = Entries(C("SAVE/1703Prep.zip"));
    EXPECT_TRUE(Has(names, "made.txt") && Has(names, "keep.txt")) << names.size();
}

TEST_F(BackupRunTest, AskedQueryFileRunsOnlyAfterYesAndOnlyAQueryFileRuns) {
    TestTree(C("app"), {{"prep.sh", "#!/bin/sh\necho made > \"$(dirname \"$0\")/out/made.txt\"\n"},
                        {"out/keep.txt", "k"}});
    fs::permissions(C("app/prep.sh"), fs::perms::owner_all);
    // The body leaves out the first section header, so each case can decide whether the file opens
    // with [divers] or not.
    const std::string body =
        "arch=Prep\ndest=C:\\save\\\n[application]\nPatchExeVpk=C:\\app\n"
        "[RunBeforeAdd]\nToRun=C:\\app\\prep.sh\n[add]\n1=(app)\\out\\*.*<>01\n";
    struct Case {
        const char* name;
        const char* second;  // the second argument, none when empty
        int answer;          // to a confirmation
        bool queryFile;      // the file has its "divers" section
        bool asked;
        bool runs;
        int exitStatus;
    };
    // Only "/ask" (in any case) asks for confirmation; no second argument or "/min" runs without
    // asking, and a file without [divers] is refused with exit status 1 before any question is
    // asked.
    const Case cases[] = {
        {"ask, yes", "/ask", 1, true, true, true, 0},
        {"ask, no", "/ASK", 2, true, true, false, kDeclinedExit},
        {"ask, dialog closed", "/ask", 0, true, true, false, kDeclinedExit},
        {"command line", "", 2, true, false, true, 0},
        {"scheduler", "/min", 2, true, false, true, 0},
        {"not a query file", "/ask", 1, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's archive and script output, so a case that does not run cannot
        // pass on leftovers.
        fs::remove_all(C("SAVE"));
        fs::remove(C("app/out/made.txt"));
        const std::string vpk = install_.ProgramHost() + "/Vpk/prep.vpk";
        WriteHostFile(vpk, (c.queryFile ? "[divers]\n" : "[game]\n") + body);
        // A fresh set of scripted dialogs per case keeps answers and recorded requests from
        // leaking between cases.
        dialogs_ = ScriptedDialogs();
        // An answer of 0 queues nothing, which the "dialog closed" case relies on for the
        // confirmation going unanswered.
        if (c.answer) dialogs_.QueueAnswer(c.answer);
        std::vector<std::string> args{Prog() + "Vpk\\prep.vpk"};
        // An empty second argument means the program is started with the file path alone.
        if (*c.second) args.push_back(c.second);

        const RunResult r = Run(args);

        EXPECT_EQ(r.exitStatus, c.exitStatus);
        EXPECT_EQ(HostExists(C("app/out/made.txt")), c.runs);  // its program starts only in a run
        EXPECT_EQ(HostExists(C("SAVE/1703Prep.zip")), c.runs);
        const auto& asked = dialogs_.Asked();
        const auto confirmation = std::find_if(asked.begin(), asked.end(), [&](const DialogRequest& d) {
            // The confirmation is found by its first line, since other dialogs may also have been
            // recorded during the run.
            return !d.lines.empty() && d.lines.front() == Text("020953");
        });
        ASSERT_EQ(confirmation != asked.end(), c.asked);
        if (c.asked) {
            // The confirmation lists the source pattern with "(app)" resolved, the upper-cased
            // destination and the program that would be started.
            EXPECT_EQ(confirmation->lines,
                      (std::vector<std::string>{Text("020953"), Text("020954") + "C:\\app\\out\\*.*",
                                                Text("020955") + "C:\\SAVE\\",
                                                Text("020956") + "C:\\app\\prep.sh"}));
            // Two buttons, and the default (button 2) is the refusing one, so pressing Enter never
            // starts the script.
            EXPECT_EQ(confirmation->buttons.size(), 2u);
            EXPECT_EQ(confirmation->defaultButton, 2);  // No
        }
        if (!c.queryFile) {
            // For a file that is not a query file, the error names the file and mentions the
            // missing section.
            EXPECT_TRUE(InOrder(r.errors, {"prep.vpk"}));
            EXPECT_NE(r.errors.front().find("[divers]"), std::string::npos);
        }
    }
}

TEST_F(BackupRunTest, CloseTimerQuitsOnlyAfterASuccessfulRun) {
    TestTree(C("data"), {{"a.txt", "alpha"}});
    Query("1", "C:\\data\\", "C:\\save\\", "Docs");
    Query("2", "C:\\missing\\", "C:\\save\\", "None");
    Setting("general", "timeoutsec", "2");
    for (const char* query : {"1", "2"}) {
        MainWindowModel window;
        RunState state;
        // The runner is built directly instead of through Run, so the close timer can be ticked by
        // hand after the run.
        Runner runner(
            window, state, {Prog(), InstallDir()},
            {[] { return true; }, [](char) { return true; }, [](const std::string&) {}, nullptr, nullptr});
        // Started minimised with a single query, as a scheduler would start it.
        runner.Start({query}, SwShowMinNoActive);
        runner.Dispatch();
        const bool success = std::string(query) == "1";
        // With timeoutsec 2, the first tick never quits, whatever the result.
        EXPECT_FALSE(runner.CloseTimerTimer());
        // The second tick quits only after query 1's successful run; query 2 has a missing source
        // and its window stays open.
        EXPECT_EQ(runner.CloseTimerTimer(), success) << query;  // a failed run waits for the user
        EXPECT_EQ(runner.Quitted(), success);
        if (success) {
            // After the last tick of a successful run, the caption shows the countdown at zero
            // seconds.
            EXPECT_EQ(window.Window().caption, Text("000029") + "0 s");
        }
    }
}

TEST_F(BackupRunTest, RetentionKeepsTheCountAndNeverLosesAnArchive) {
    TestTree(C("data"), {{"a.txt", "alpha"}});
    // maxfile 5, with five older archives already in place, so one more archive reaches the limit.
    Query("1", "C:\\data\\", "C:\\save\\", "Docs", {{"maxfile", "5"}});
    fs::create_directories(C("SAVE"));
    const char* old[] = {"1003Docs.zip", "1103Docs.zip", "1203Docs.zip", "1303Docs.zip", "1603Docs.zip"};
    // Each old archive gets one more day on its file time than the one before, so 1003Docs.zip is
    // the oldest and 1603Docs.zip the newest by time.
    int day = 10;
    for (const char* name : old) {
        WriteHostFile(C(std::string("SAVE/") + name), "old");
        Fs().SetFileTime(C(std::string("SAVE/") + name), 1773100000 + (day++) * 86400);
    }
    const auto archives = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(C("SAVE"))) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    // A copy that fails (a folder stands where the archive goes) removes nothing and is an error.
    fs::create_directories(C("SAVE/1703Docs.zip"));
    RunResult r = Run({"1"});
    EXPECT_FALSE(r.succeeded);
    // Six names: the five old archives plus that folder; none of the old ones was removed.
    EXPECT_EQ(archives().size(), 6u);
    EXPECT_TRUE(HostExists(C("SAVE/1003Docs.zip")));
    // A failed copy leaves the staging archive in place.
    EXPECT_TRUE(HostExists(install_.ProgramHost() + "/Sas_Zip/Docs.zip"));
    fs::remove(C("SAVE/1703Docs.zip"));

    // A new day: the oldest goes once the new archive is in place.
    r = Run({"1"});
    ASSERT_TRUE(r.succeeded) << (r.errors.empty() ? "" : r.errors.front());
    // The new archive made six, so the oldest by file time, 1003Docs.zip, was removed, leaving
    // five.
    EXPECT_EQ(archives(), (std::vector<std::string>{"1103Docs.zip", "1203Docs.zip", "1303Docs.zip",
                                                    "1603Docs.zip", "1703Docs.zip"}));
    // The retention step lists the old archives, then the copy is logged, and only after it the
    // removal of the oldest.
    EXPECT_TRUE(InOrder(r.log, {Text("020035"), "=1003Docs.zip", "=1603Docs.zip", Text("020016"),
                                Text("020034") + "C:\\SAVE\\1003Docs.zip" + Text("020000")}));

    // The same day again: today's archive is replaced, no other one removed.
    WriteHostFile(C("data/b.txt"), "beta");
    r = Run({"1"});
    ASSERT_TRUE(r.succeeded);
    // Replacing today's archive keeps the count at five, so 1103Docs.zip survives.
    EXPECT_EQ(archives().size(), 5u);
    EXPECT_TRUE(HostExists(C("SAVE/1103Docs.zip")));
    EXPECT_TRUE(Has(Entries(C("SAVE/1703Docs.zip")), "data\\b.txt"));

    // Below the count nothing is removed.
    Setting("1", "maxfile", "7");
    // Moving the clock one day on gives a new archive name; with maxfile 7 the six archives stay.
    clock_.Set({2026, 3, 18, 9, 0, 0, 0, 4});
    ASSERT_TRUE(Run({"1"}).succeeded);
    EXPECT_EQ(archives().size(), 6u);
}

TEST_F(BackupRunTest, DatePrefixFollowsTheDayMonthSetting) {
    TestTree(C("data"), {{"a.txt", "alpha"}});
    Query("1", "C:\\data\\", "C:\\save\\", "Docs");
    // The clock's day is 5 and its month 1, so dm 1 puts the day first (0501) and dm 0 the month
    // first (0105).
    clock_.Set({2026, 1, 5, 9, 0, 0, 0, 2});
    const struct {
        const char* dm;
        const char* archive;
    } cases[] = {{"1", "0501Docs.zip"}, {"0", "0105Docs.zip"}};
    for (const auto& c : cases) {
        Setting("general", "dm", c.dm);
        const RunResult r = Run({"1"});
        EXPECT_TRUE(r.succeeded);
        EXPECT_TRUE(HostExists(C(std::string("SAVE/") + c.archive))) << c.archive;
    }
}

TEST_F(BackupRunTest, ErrorReportForFilesInUseAndMissingData) {
    TestTree(C("data"), {{"a.txt", "alpha"}, {"locked.txt", "busy"}});
    Query("1", "C:\\data\\", "C:\\save\\", "Docs", {{"eject", "1"}, {"qw95", "1"}});
    // An exclusive flock held across the run makes locked.txt a file in use; it is released only
    // after Run returns.
    const int fd = ::open(C("data/locked.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    RunResult r = Run({"1"});
    ::close(fd);
    EXPECT_FALSE(r.succeeded);
    // Exactly one file is reported in use, and it is the locked one.
    ASSERT_EQ(r.inUse.size(), 1u);
    EXPECT_NE(r.inUse[0].find("locked.txt"), std::string::npos);
    EXPECT_EQ(r.finalMessage, Text("000046"));
    EXPECT_TRUE(InOrder(r.log, {Text("020018"), Text("020021")}));
    // This query's settings lead to a shutdown only after a successful run (checked below), so a
    // failed one counts none.
    EXPECT_EQ(r.shutdowns, 0);  // a failed backup never shuts the machine down

    // A query whose source folder does not exist fails and reports an error.
    Query("2", "C:\\nothing\\", "C:\\save\\", "None");
    r = Run({"2"});
    EXPECT_FALSE(r.succeeded);
    EXPECT_FALSE(r.errors.empty());

    // With the lock released, query 1 succeeds again.
    ASSERT_TRUE(Run({"1"}).succeeded);
    // A further successful run of the same query leads to exactly one shutdown.
    EXPECT_EQ(Run({"1"}).shutdowns, 1);
}

TEST_F(BackupRunTest, SelfExtractingQueryCopiesAProgramThatExtractsAndIsUpdatedNextRun) {
    // The stub ships in the program folder of every installation.
    WriteHostFile(install_.ProgramHost() + "/VPKSFX.BIN", ReadHostFile(InstallDir() + "/VPKSFX.BIN"));
    TestTree(C("data"), {{"a.txt", "alpha"}});
    Query("1", "C:\\data\\", "C:\\save\\", "Docs", {{"sfx", "1"}});
    RunResult r = Run({"1"});
    ASSERT_TRUE(r.succeeded) << (r.errors.empty() ? "" : r.errors.front());
    // With sfx on, the destination gets an .exe extension instead of .zip.
    EXPECT_EQ(r.destArchive, "C:\\SAVE\\1703Docs.exe");
    ASSERT_TRUE(HostExists(C("SAVE/1703Docs.exe")));
    EXPECT_TRUE(InOrder(r.log, {Text("020012") + "Docs.exe"}));
    // The staging program went back to a plain archive, so the next run can update it.
    EXPECT_TRUE(HostExists(install_.ProgramHost() + "/Sas_Zip/Docs.zip"));

    const test::TempDir out;
    std::string printed;
    // The copied program is started with stdin from /dev/null and asked to extract into a fresh
    // folder without questions.
    ASSERT_EQ(test::RunShell("'" + C("SAVE/1703Docs.exe") + "' --yes --dir '" + out.Path() + "' </dev/null",
                             &printed),
              0)
        << printed;
    EXPECT_EQ(ReadHostFile(out / "data/a.txt"), "alpha");

    // A second file is added, so the next .exe must hold both the old and the new one.
    TestTree(C("data"), {{"b.txt", "beta"}});
    r = Run({"1"});
    ASSERT_TRUE(r.succeeded) << (r.errors.empty() ? "" : r.errors.front());
    const test::TempDir again;
    ASSERT_EQ(test::RunShell("'" + C("SAVE/1703Docs.exe") + "' --yes --dir '" + again.Path() + "' </dev/null",
                             &printed),
              0)
        << printed;
    // Both files are present, so the update started from the staging archive kept by the first
    // run.
    EXPECT_EQ(ReadHostFile(again / "data/a.txt"), "alpha");
    EXPECT_EQ(ReadHostFile(again / "data/b.txt"), "beta");
}

TEST_F(BackupRunTest, PasswordComesFromThePermanentOneOrTheDialog) {
    TestTree(C("data"), {{"a.txt", "alpha"}});
    Query("1", "C:\\data\\", "C:\\save\\", "Docs", {{"pass", "1"}, {"update", "0"}});
    // Checking the archive without a password fails only when it is encrypted, so a failed check
    // means encrypted.
    const auto encrypted = [&] {
        const std::string dest = C("SAVE/1703Docs.zip");
        return !VerifyArchive(dest, InstallDir(), "", 1).ok;
    };
    // Asked, given twice the same: encrypted with it, and the archive checks with that password.
    dialogs_.QueueAnswer(1);
    dialogs_.QueueText("s3cret");
    dialogs_.QueueText("s3cret");
    RunResult r = Run({"1"});
    EXPECT_TRUE(r.succeeded) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_TRUE(encrypted());
    EXPECT_TRUE(VerifyArchive(C("SAVE/1703Docs.zip"), InstallDir(), "s3cret", 1).ok);
    EXPECT_TRUE(InOrder(r.log, {Text("020008")}));

    // Refused: the query asks for encryption, so the run fails and writes no plain archive; the
    // encrypted one of the earlier run stays.
    dialogs_.QueueAnswer(2);
    r = Run({"1"});
    EXPECT_FALSE(r.succeeded);
    EXPECT_TRUE(InOrder(r.log, {Text("020208")}));
    // The destination still holds the encrypted archive of the earlier run.
    EXPECT_TRUE(encrypted());
    // With update off, a refused run leaves no staging archive behind.
    EXPECT_FALSE(HostExists(install_.ProgramHost() + "/Sas_Zip/Docs.zip"));

    // The permanent password is used without asking.
    WritePermanentPassword(Ini(), "perm-pass");
    const std::size_t asked = dialogs_.Asked().size();
    r = Run({"1"});
    EXPECT_TRUE(r.succeeded);
    // No new dialog was recorded during this run.
    EXPECT_EQ(dialogs_.Asked().size(), asked);
    EXPECT_TRUE(VerifyArchive(C("SAVE/1703Docs.zip"), InstallDir(), "perm-pass", 1).ok);
    EXPECT_TRUE(encrypted());
}

TEST_F(BackupRunTest, AnAesQueryRunsUnattendedWithThePermanentPasswordAndNeverMixesCiphers) {
    TestTree(C("data"), {{"a.txt", "alpha"}, {"b.txt", std::string(3000, 'b')}});
    // The permanent password lets every step below run without a password dialog.
    WritePermanentPassword(Ini(), "perm pass");
    const auto methods = [&] {
        TZipEngine engine;
        engine.SetZipFileName(Fs().ToVirtual(C("SAVE/1703Docs.zip")));
        std::set<int> found;
        // Collects the compression method of every entry; 99 is the zip method number that marks
        // AES-encrypted entries.
        for (const auto& e : engine.Entries()) found.insert(e.compressionMethod);
        return found;
    };
    struct Step {
        const char* crypt;  // the query's key; nullptr: absent, as in a query stored before it existed
        bool aes;
    };
    // An update run keeps the staging archive: switching the cipher must rebuild it, never leave
    // entries of the other one in it.
    for (const Step& step :
         {Step{"aes256", true}, Step{"zipcrypto", false}, Step{"aes256", true}, Step{nullptr, false}}) {
        SCOPED_TRACE(step.crypt ? step.crypt : "absent");
        std::vector<std::pair<std::string, std::string>> keys = {{"pass", "1"}, {"update", "1"}};
        if (step.crypt) keys.push_back({"crypt", step.crypt});
        // Deleting the key first makes the nullptr step truly leave "crypt" absent rather than
        // keep the previous step's value.
        profile::DeleteKey(Ini(), "1", "crypt");
        Query("1", "C:\\data\\", "C:\\save\\", "Docs", keys);
        const std::size_t asked = dialogs_.Asked().size();
        const RunResult r = Run({"1"});
        ASSERT_TRUE(r.succeeded) << (r.errors.empty() ? "" : r.errors.front());
        EXPECT_EQ(dialogs_.Asked().size(), asked);
        const std::set<int> found = methods();
        if (step.aes)
            EXPECT_EQ(found, std::set<int>{99});
        else
            EXPECT_EQ(found.count(99), 0u);
        // Every step's archive must check with the permanent password.
        EXPECT_TRUE(VerifyArchive(C("SAVE/1703Docs.zip"), InstallDir(), "perm pass", 2).ok);
        // When the 7zz tool is installed, it tests the AES archive independently with the same
        // password.
        if (step.aes && ToolAvailable("7zz")) {
            std::string out;
            EXPECT_EQ(RunShell("7zz t '-pperm pass' '" + C("SAVE/1703Docs.zip") + "'", &out), 0) << out;
            EXPECT_NE(out.find("Everything is Ok"), std::string::npos) << out;
        }
    }
}

TEST_F(BackupRunTest, DestinationFolderTypedIsCreatedOnlyWhenAllowedAndConfirmed) {
    const struct {
        const char* allowed;
        int answer;
        bool created;
    } cases[] = {{"1", 1, true}, {"1", 2, false}, {"0", 1, false}};
    for (const auto& c : cases) {
        fs::remove_all(C("NEW"));
        Setting("admini", "n", c.allowed);
        ScriptedDialogs dialogs;
        dialogs.QueueAnswer(c.answer);
        // The case's own dialogs replace the fixture's for this runner and are put back at the end
        // of each case.
        Dialogs::Install(&dialogs);
        MainWindowModel window;
        RunState state;
        Runner runner(window, state, {Prog(), InstallDir()});
        runner.Start({}, SwShowNormal);
        // The path is typed into the destination box and then created from there.
        runner.ComboPathChange("C:\\NEW\\SUB\\");
        runner.CreerRepertoire();
        EXPECT_EQ(HostExists(C("NEW/SUB")), c.created) << c.allowed << c.answer;
        EXPECT_EQ(dialogs.Asked().size(), c.allowed[0] == '1' ? 1u : 0u);
        if (c.allowed[0] == '0') {
            // When creation is not allowed, the destination box's tooltip says so.
            EXPECT_EQ(window.DestinationBox().tooltip, Text("022030"));
        }
        if (c.created) {
            // A created folder is logged with its typed path.
            EXPECT_NE(window.LogLines().back().find(Text("020006") + "C:\\NEW\\SUB\\"), std::string::npos);
        }
        Dialogs::Install(&dialogs_);
    }
}

TEST_F(BackupRunTest, LogSizeLimitAsksAndKeepsTheLogOnNo) {
    TestTree(C("data"), {{"a.txt", "alpha"}});
    Query("1", "C:\\data\\", "C:\\save\\", "Docs");
    Setting("general", "logline", "10");
    // Answer 2 keeps the log; the limit of 10 lines is then raised by 500, to 510.
    dialogs_.QueueAnswer(2);  // "sNo": keep the log, raise the limit
    Run({"1"});
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_NE(dialogs_.Asked()[0].lines[1].find(Text("020915")), std::string::npos);
    EXPECT_EQ(profile::ReadString(Ini(), "general", "logline"), "510");
    // Answer 1 lets the next run clear the log, leaving the log file empty.
    dialogs_.QueueAnswer(1);
    Setting("general", "logline", "10");
    Run({"1"});
    EXPECT_EQ(ReadHostFile(install_.ProgramHost() + "/VPKLogrun.txt"), "");
}

TEST_F(BackupRunTest, RunLogIsWrittenInTheChosenLanguage) {
    // The test is skipped when the build has no French language file.
    if (!HostExists(InstallDir() + "/french.lgn")) GTEST_SKIP();
    WriteHostFile(install_.ProgramHost() + "/french.lgn", ReadHostFile(InstallDir() + "/french.lgn"));
    Setting("general", "lang", "French");
    TestTree(C("data"), {{"a.txt", "alpha"}});
    Query("1", "C:\\data\\", "C:\\save\\", "Docs");
    const RunResult r = Run({"1"});
    TLanguage french;
    french.SetFN(install_.ProgramHost() + "/french.lgn");
    // The French text must differ from the default one, or the check below could not tell the
    // languages apart.
    ASSERT_NE(french.MessageText("020017"), Text("020017"));
    // The run log uses the French texts for the query and the end of the run.
    EXPECT_TRUE(InOrder(r.log, {french.MessageText("020029") + "1", french.MessageText("020017")}));
}

}  // namespace
}  // namespace vpk::test
