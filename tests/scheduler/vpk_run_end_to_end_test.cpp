// The scheduler with the real backup program on a temporary installation, over a fake clock: a missed
// query runs once at start, two queries due at the same minute run one after the other and build their
// archives, a failing one is logged and notified, a later one runs at its time.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/profile_file.h"
#include "runner/archive_verifier.h"
#include "runner/run_log_file.h"
#include "scheduler/scheduler.h"
#include "tests/runner/runner_fixture.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;

class VpkRunEndToEnd : public RunnerFixture {
  protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        if (IsSkipped()) return;
        if (!CopyBackupProgram()) GTEST_SKIP() << "vortipak not built";
        // The runs it starts inherit this environment: without a display they run in the console (with
        // one, a failed run would wait in its error report for somebody to close it).
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
        TestTree(C("data"), {{"a.txt", "alpha"}, {"b/c.txt", "gamma"}});
        Setting("general", "automate", "1");
        for (const auto& [number, dest, time] :
             {std::tuple{"1", "save1", "10:31"}, std::tuple{"3", "save3", "10:31"},
              std::tuple{"2", "save2", "10:32"}, std::tuple{"4", "save4", "09:00"}}) {
            Query(number, number == std::string("3") ? "C:\\missing\\" : "C:\\data\\",
                  std::string("C:\\") + dest + "\\", std::string("Q") + number);
            Setting("RunService", number,
                    std::string("A T J= LMMJVSD P ") + time + "             RN " + number);
        }
        paths_ = SchedulerPaths::ForProgramFolder(install_.ProgramHost());
        // The scheduler last looked at 08:30: query 4 (09:00) was missed.
        SchedulerState state;
        state.lastCheck = clock_.UnixNow() - 2 * 3600;
        SaveSchedulerState(paths_.stateFile, state);
    }

    // Ticks until every queued run has ended (the clock stands still meanwhile).
    void Drain(Scheduler& scheduler) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (scheduler.Busy() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            scheduler.Tick();
        }
        ASSERT_FALSE(scheduler.Busy()) << "runs did not end";
    }
    // The one archive of a destination folder (the backup program names it in upper case), checked; "" when
    // there is none.
    std::string Archive(const std::string& folder) {
        if (!HostExists(C(folder))) return "";
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(C(folder))) found.push_back(entry.path().string());
        if (found.size() != 1) return "";
        return VerifyArchive(found[0], InstallDir(), "", 1).ok ? found[0] : "";
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadHostFile(paths_.logFile));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    SchedulerPaths paths_;
};

TEST_F(VpkRunEndToEnd, ScheduledQueriesRunAndFailuresAreNeverSilent) {
    ProcessLauncher launcher(paths_.logFile, paths_.programFolder);
    RecordingNotifier notifier;
    Scheduler scheduler(paths_, launcher, notifier);
    scheduler.Reload();

    // Start at 10:30: only the missed 09:00 run.
    scheduler.Tick();
    Drain(scheduler);
    EXPECT_NE(Archive("SAVE4"), "") << ReadHostFile(paths_.logFile);
    EXPECT_FALSE(HostExists(C("SAVE1")));
    ASSERT_EQ(notifier.entries.size(), 1u);
    EXPECT_EQ(notifier.entries[0].summary, "Missed backup run started");

    // 10:31: queries 1 and 3, one after the other; 3 fails.
    clock_.Advance(60 * 1000);
    scheduler.Tick();
    Drain(scheduler);
    EXPECT_NE(Archive("SAVE1"), "") << ReadHostFile(paths_.logFile);
    EXPECT_FALSE(HostExists(C("SAVE2")));
    EXPECT_TRUE(InOrder(LogLines(), {"start query 1:", "end query 1: exit status 0, done",
                                     "start query 3:", "end query 3: exit status 1, FAILED"}))
        << ReadHostFile(paths_.logFile);
    ASSERT_EQ(notifier.entries.size(), 2u);
    EXPECT_EQ(notifier.entries[1].summary, "Backup failed");
    EXPECT_NE(notifier.entries[1].body.find("query 3"), std::string::npos);

    // 10:32: query 2.
    clock_.Advance(60 * 1000);
    scheduler.Tick();
    Drain(scheduler);
    EXPECT_NE(Archive("SAVE2"), "") << ReadHostFile(paths_.logFile);
    EXPECT_EQ(notifier.entries.size(), 2u);
    EXPECT_TRUE(scheduler.AnyFailed());

    // What the backup program wrote in its own run log is kept; the scheduler's lines are in it too.
    const auto runLog = ReadRunLog(paths_.runLog);
    std::string all;
    for (const auto& line : runLog) all += line + "\n";
    EXPECT_NE(all.find("vpk_run: missed run of query 4"), std::string::npos) << all;
    EXPECT_NE(all.find("vpk_run: backup of query 3"), std::string::npos) << all;
    EXPECT_NE(all.find("Q4.zip"), std::string::npos) << all;
    EXPECT_NE(all.find("Q2.zip"), std::string::npos) << all;
}

}  // namespace
}  // namespace vpk::test
