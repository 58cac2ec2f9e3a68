// The scheduler core over a fake clock and a fake launcher: the listing of the documented example lines,
// one run at a time, coalescing, catch-up after a gap, failures logged and notified, lines that cannot
// run, automation off, overdue queries.
#include <gtest/gtest.h>

#include <deque>

#include "platform/clock.h"
#include "platform/profile_file.h"
#include "runner/run_log_file.h"
#include "scheduler/scheduler.h"
#include "scheduler_fixture.h"
#include "tests/support/test_support.h"

namespace vpk::test {
namespace {

// Starts nothing: records each argv; a run ends when the test says so.
class FakeLauncher : public RunLauncher {
  public:
    // When refuse is set, fills error and returns false without recording anything; otherwise
    // records argv and marks a run as active.
    bool Start(const std::vector<std::string>& argv, std::string& error) override {
        if (refuse) {
            error = "cannot start " + argv[0];
            return false;
        }
        starts.push_back(argv);
        active = true;
        return true;
    }
    // Reports an exit only while a run is active and a status has been queued by Finish, then
    // clears active, so each queued status ends one run. A status queued before any start waits
    // for the next Start.
    std::optional<int> Poll() override {
        if (!active || exits.empty()) return std::nullopt;
        active = false;
        const int status = exits.front();
        exits.pop_front();
        return status;
    }
    void Finish(int status) { exits.push_back(status); }

    std::vector<std::vector<std::string>> starts;
    std::deque<int> exits;
    bool active = false;
    bool refuse = false;
};

// zone_ is the first member, so it is constructed first and destroyed last: TZ is Europe/Paris
// from SetUp through TearDown.
class SchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clock_.Set({2026, 3, 17, 10, 30, 0, 0, 3});  // Tuesday, in the zone set above
        Clock::Install(&clock_);
        paths_ = SchedulerPaths::ForProgramFolder(install_.ProgramHost());
        // Automation is on for every test; WhatDoesNotRun turns it off later.
        Set("general", "automate", "1");
    }
    void TearDown() override { Clock::Install(nullptr); }

    void Set(const std::string& section, const std::string& key, const std::string& value) {
        profile::WriteString(paths_.settingsFile, section, key, value);
    }
    // A RunService line only counts as a query when the section named by its number exists, so a
    // data key is written there as well.
    void Query(const std::string& number, const std::string& line) {
        Set(number, "data", "C:\\data\\");
        Set("RunService", number, line);
    }
    // Builds a scheduler over the shared fake launcher and notifier, reads the settings, and
    // checks once at the current fixed time.
    std::unique_ptr<Scheduler> Start() {
        auto s = std::make_unique<Scheduler>(paths_, launcher_, notifier_);
        s->Reload();
        s->Tick();
        return s;
    }
    void Advance(int seconds) { clock_.Advance(static_cast<std::uint64_t>(seconds) * 1000); }
    std::string Log() const { return HostExists(paths_.logFile) ? ReadHostFile(paths_.logFile) : ""; }
    std::string Notes() const {
        std::string all;
        for (const auto& n : notifier_.entries) all += n.summary + ": " + n.body + "\n";
        return all;
    }
    // Rewrites only lastCheck in the saved state, so the next scheduler that starts sees the gap
    // between t and now.
    void SetLastCheck(std::int64_t t) {
        SchedulerState state = LoadSchedulerState(paths_.stateFile);
        state.lastCheck = t;
        SaveSchedulerState(paths_.stateFile, state);
    }

    ZoneScope zone_{"Europe/Paris"};
    TestInstallation install_;
    FixedClock clock_{{}};
    SchedulerPaths paths_;
    FakeLauncher launcher_;
    RecordingNotifier notifier_;
};

// The blank first column makes query 7 inactive. The 99 of query 9 starts at character 18 (A,
// blank, T, blank, J, =, blank, seven day letters, blank, P, blank). Month item 44 lists as the
// last Sunday, 29 March 2026.
TEST_F(SchedulerTest, ListingOfTheExampleLines) {
    Query("3", "A T J= LMMJVSD P 20:30             NN 3");
    Set("RunServiceVpk", "n0", "A S J= L  J  D R 00:01 23:59 00:15 RW C:\\VPK\\Vpk\\Travail.vpk");
    WriteHostFile(install_.DriveHost('C') + "/VPK/Vpk/Travail.vpk", "[divers]\n");
    Query("12", "A M J= 44 mois P 08:05             NN 12");
    Query("7", "  T J= LMMJVSD P 00:00             NN 7");
    Query("9", "A T J= LMMJVSD P 99:30             NN 9");
    // The key wzd is not a number, so this line is left out of the listing.
    Set("RunService", "wzd", "A T J= LMMJVSD P 00:00             NN 1");
    auto scheduler = Start();
    const std::string list = scheduler->Listing();
    for (const char* wanted : {
             "query 3 (RunService 3): every day at 20:30\n    next: 2026-03-17 20:30; last: never run",
             "query file C:\\VPK\\Vpk\\Travail.vpk (RunServiceVpk n0): Mon Thu Sun every 00:15 from 00:01 to "
             "23:59, "
             "background, wait\n    next: 2026-03-19 00:01",
             "query 12 (RunService 12): last Sunday of the month at 08:05\n    next: 2026-03-29 08:05",
             "query 7 (RunService 7): every day at 00:00, inactive\n    next: never (inactive)",
             "RunService 9: cannot run: a time is outside 00:00..23:59 at position 18",
         }) {
        EXPECT_NE(list.find(wanted), std::string::npos) << "missing: " << wanted << "\nin:\n" << list;
    }
    EXPECT_EQ(list.find("wzd"), std::string::npos) << list;
    // The line that cannot run is notified once, not at every reload.
    scheduler->Reload();
    EXPECT_EQ(notifier_.entries.size(), 1u) << Notes();
    EXPECT_NE(Notes().find("RunService 9"), std::string::npos);
}

// Both lines are due at 10:31. The RN line starts with "/min" and the NW line with no extra
// argument. Exit status 3 is logged as done with warnings, is not notified, and sets lastSuccess.
TEST_F(SchedulerTest, QueriesDueAtTheSameMinuteRunOneAfterTheOther) {
    Query("1", "A T J= LMMJVSD P 10:31             RN 1");
    Query("2", "A T J= LMMJVSD P 10:31             NW 2");
    auto scheduler = Start();
    EXPECT_TRUE(launcher_.starts.empty());
    Advance(60);
    scheduler->Tick();
    ASSERT_EQ(launcher_.starts.size(), 1u);
    EXPECT_EQ(launcher_.starts[0], (std::vector<std::string>{paths_.vortipak, "1", "/min"}));
    // Five seconds later query 1 is still active, so query 2 stays queued.
    Advance(5);
    scheduler->Tick();
    EXPECT_EQ(launcher_.starts.size(), 1u) << "a second run while the first one runs";
    launcher_.Finish(0);
    scheduler->Tick();
    ASSERT_EQ(launcher_.starts.size(), 2u);
    EXPECT_EQ(launcher_.starts[1], (std::vector<std::string>{paths_.vortipak, "2"}));
    launcher_.Finish(3);
    scheduler->Tick();
    EXPECT_FALSE(scheduler->Busy());
    EXPECT_TRUE(notifier_.entries.empty()) << Notes();
    EXPECT_NE(Log().find("end query 1: exit status 0, done"), std::string::npos) << Log();
    EXPECT_NE(Log().find("end query 2: exit status 3, done with warnings"), std::string::npos) << Log();
    EXPECT_EQ(scheduler->State().targets.at("2").lastSuccess, clock_.UnixNow());
}

// A series every minute from 10:31: at 10:32, 10:33 and 10:34 query 1 is still running. Each of
// those due times is logged and dropped instead of being started again.
TEST_F(SchedulerTest, ADueRunOfARunningQueryIsNotStartedTwice) {
    Query("1", "A T J= LMMJVSD R 10:31 12:00 00:01 RN 1");
    auto scheduler = Start();
    Advance(60);
    scheduler->Tick();
    for (int minute = 0; minute < 3; ++minute) {
        Advance(60);
        scheduler->Tick();
    }
    EXPECT_EQ(launcher_.starts.size(), 1u);
    EXPECT_NE(Log().find("already running or queued: not started twice"), std::string::npos) << Log();
    launcher_.Finish(0);
    scheduler->Tick();
    EXPECT_FALSE(scheduler->Busy());
}

// Exit status 1 ends query 1 as FAILED. It gives one "Backup failed" notification and one run log
// entry.
TEST_F(SchedulerTest, FailuresAreLoggedNotifiedAndWrittenToTheRunLog) {
    Query("1", "A T J= LMMJVSD P 10:31             RN 1");
    Query("2", "A T J= LMMJVSD P 10:32             RN 2");
    auto scheduler = Start();
    Advance(60);
    scheduler->Tick();
    launcher_.Finish(1);
    scheduler->Tick();
    ASSERT_EQ(notifier_.entries.size(), 1u) << Notes();
    EXPECT_EQ(notifier_.entries[0].summary, "Backup failed");
    EXPECT_NE(notifier_.entries[0].body.find("query 1 due 2026-03-17 10:31 failed (exit status 1)"),
              std::string::npos);
    EXPECT_NE(Log().find("end query 1: exit status 1, FAILED"), std::string::npos) << Log();
    const auto runLog = ReadRunLog(paths_.runLog);
    ASSERT_EQ(runLog.size(), 1u);
    EXPECT_NE(runLog[0].find("vpk_run: backup of query 1"), std::string::npos) << runLog[0];

    // A run that cannot even start is a failure too.
    launcher_.refuse = true;
    // At 10:32 query 2 cannot start; that counts as a failure with exit status -1 and a second
    // notification.
    Advance(60);
    scheduler->Tick();
    EXPECT_EQ(notifier_.entries.size(), 2u) << Notes();
    EXPECT_TRUE(scheduler->AnyFailed());
    EXPECT_NE(scheduler->Listing().find("FAILED (exit status -1)"), std::string::npos)
        << scheduler->Listing();
}

// With a gap of 1 day (lastCheck 16 March 10:30) or 7 days (10 March 10:30), every missed due time
// of a line collapses into one run. For query 1 the latest missed time is 16 March 20:30, and for
// query 2 it is 10:30 "and earlier".
TEST_F(SchedulerTest, MissedRunsRunOnceAfterADayOrAWeek) {
    for (int days : {1, 7}) {
        SCOPED_TRACE(days);
        // Replacing the launcher also drops the status left queued by the previous iteration. The
        // previous scheduler was destroyed at the end of that iteration, so none still uses this
        // launcher.
        launcher_ = FakeLauncher();
        notifier_.entries.clear();
        ::unlink(paths_.runLog.c_str());
        Query("1", "A T J= LMMJVSD P 20:30             RN 1");
        Query("2", "A T J= LMMJVSD R 00:00 23:59 00:15 RN 2");
        SetLastCheck(clock_.UnixNow() - days * 86400);
        // Start's Tick launches query 1. The next two Finish/Tick pairs end it, start query 2, and
        // then end query 2.
        auto scheduler = Start();
        launcher_.Finish(0);
        scheduler->Tick();
        launcher_.Finish(0);
        scheduler->Tick();
        // Let some time pass with nothing due: no further run.
        Advance(5 * 60 - 30);
        launcher_.Finish(0);
        scheduler->Tick();
        ASSERT_EQ(launcher_.starts.size(), 2u);
        EXPECT_EQ(launcher_.starts[0][1], "1");
        EXPECT_EQ(launcher_.starts[1][1], "2");
        const auto runLog = ReadRunLog(paths_.runLog);
        ASSERT_EQ(runLog.size(), 2u);
        EXPECT_NE(runLog[0].find("missed run of query 1 (due 2026-03-16 20:30"), std::string::npos)
            << runLog[0];
        EXPECT_NE(runLog[1].find("missed run of query 2 (due 2026-03-17 10:30, and earlier)"),
                  std::string::npos)
            << runLog[1];
        EXPECT_EQ(notifier_.entries.size(), 2u) << Notes();
        scheduler.reset();
        Set("RunService", "1", "");
        Set("RunService", "2", "");
        // Blanking the lines and moving lastCheck to now keeps the next iteration from seeing
        // leftovers.
        SetLastCheck(clock_.UnixNow());
    }
}

// Without a saved state, the 10:00 run earlier today is not treated as missed. Query 2 is checked
// at 60 + kLateSeconds - 1 seconds after 10:30, just inside the late allowance, so it is an
// on-time run and not a catch-up.
TEST_F(SchedulerTest, ARunSeenInTimeIsNoCatchUpAndAFirstStartMissesNothing) {
    Query("1", "A T J= LMMJVSD P 10:00             RN 1");
    auto scheduler = Start();  // no state yet: nothing before now counts as missed
    EXPECT_TRUE(launcher_.starts.empty());
    Query("2", "A T J= LMMJVSD P 10:31             RN 2");
    scheduler->Reload();
    Advance(60 + Scheduler::kLateSeconds - 1);
    scheduler->Tick();
    ASSERT_EQ(launcher_.starts.size(), 1u);
    EXPECT_EQ(Log().find("missed run"), std::string::npos) << Log();
}

// With an on-time window of an hour, the due times between the previous check at 10:15 and now
// become one ordinary run. There is no missed-run notification and no run log is written. The
// status queued first lets the second Tick end that run.
TEST_F(SchedulerTest, OnceFromCronRunsWhatFellBetweenTwoChecksOnTime) {
    Query("1", "A T J= LMMJVSD R 10:00 12:00 00:05 RN 1");
    SetLastCheck(clock_.UnixNow() - 15 * 60);  // the previous --once, a quarter of an hour ago
    launcher_.Finish(0);
    auto s = std::make_unique<Scheduler>(paths_, launcher_, notifier_);
    s->SetOnTimeWindow(3600);
    s->Reload();
    s->Tick();
    s->Tick();
    ASSERT_EQ(launcher_.starts.size(), 1u);
    EXPECT_TRUE(notifier_.entries.empty()) << Notes();
    EXPECT_NE(Log().find("query 1: due times since 2026-03-17 10:15 coalesced into one run"),
              std::string::npos)
        << Log();
    EXPECT_FALSE(HostExists(paths_.runLog));
}

TEST_F(SchedulerTest, WhatDoesNotRun) {
    Query("1", "  T J= LMMJVSD P 10:31             RN 1");              // inactive
    // The key decides which query runs: section 4 exists, so query 4 runs, and the log notes that
    // the line names 5.
    Set("RunService", "4", "A T J= LMMJVSD P 10:31             RN 5");  // the key wins: query 4 runs
    Set("4", "data", "C:\\data\\");
    Set("RunService", "6", "A T J= LMMJVSD P 10:31             RN 6");    // no query 6
    Set("RunService", "007", "A T J= LMMJVSD P 10:31             RN 7");  // not a query key
    // A path with blanks and accents is one argument, as written.
    Set("RunServiceVpk", "n0", "A T J= LMMJVSD P 10:31             RN C:\\Vpk\\été 2026\\a b.vpk");
    Set("RunServiceVpk", "n1",
        "A T J= LMMJVSD P 10:31             RN D:\\VPK\\ÉTÉ 2026\\A B.VPK");  // the same
    Set("RunServiceVpk", "n2", "A T J= LMMJVSD P 10:31             RN C:\\Vpk\\gone.vpk");
    WriteHostFile(install_.DriveHost('C') + "/Vpk/été 2026/a b.vpk", "[divers]\n");
    auto scheduler = Start();
    Advance(60);
    scheduler->Tick();
    launcher_.Finish(0);
    scheduler->Tick();
    launcher_.Finish(0);
    scheduler->Tick();
    // Only query 4 and query file n0 start, in that order; the file path stays a single argument.
    ASSERT_EQ(launcher_.starts.size(), 2u);
    EXPECT_EQ(launcher_.starts[0][1], "4");
    EXPECT_EQ(launcher_.starts[1],
              (std::vector<std::string>{paths_.vortipak, "C:\\Vpk\\été 2026\\a b.vpk", "/min"}));
    const std::string list = scheduler->Listing();
    EXPECT_NE(list.find("RunService 6: cannot run: query 6 does not exist"), std::string::npos) << list;
    EXPECT_NE(list.find("RunServiceVpk n1: cannot run: the same query file as RunServiceVpk n0"),
              std::string::npos);
    EXPECT_NE(list.find("RunServiceVpk n2: cannot run: the query file does not exist"), std::string::npos);
    EXPECT_EQ(list.find("007"), std::string::npos) << list;
    EXPECT_NE(Log().find("RunService 4 names \"5\"; query 4 is run"), std::string::npos) << Log();

    // Automation off: nothing runs, and the listing says so.
    Set("general", "automate", "0");
    scheduler->Reload();
    Advance(24 * 3600);
    scheduler->Tick();
    EXPECT_EQ(launcher_.starts.size(), 2u);
    EXPECT_NE(scheduler->Listing().find("automation is off"), std::string::npos);
}

// A daily line whose last success is three days old has gone a whole period without success. It is
// notified once as overdue, shown as OVERDUE, and not notified again an hour later.
TEST_F(SchedulerTest, AQueryWithoutSuccessForAWholePeriodIsOverdue) {
    Query("1", "A T J= LMMJVSD P 08:00             RN 1");
    SchedulerState state;
    state.lastCheck = clock_.UnixNow();
    // The fourth value is lastSuccess, three days before 10:30 on 17 March, which the notification
    // shows as 2026-03-14 10:30.
    state.targets["1"] = {clock_.UnixNow() - 10 * 86400, clock_.UnixNow() - 3600, 1,
                          clock_.UnixNow() - 3 * 86400};
    SaveSchedulerState(paths_.stateFile, state);
    auto scheduler = Start();
    ASSERT_EQ(notifier_.entries.size(), 1u) << Notes();
    EXPECT_EQ(notifier_.entries[0].summary, "Backup overdue");
    EXPECT_NE(notifier_.entries[0].body.find("has not succeeded since 2026-03-14 10:30"), std::string::npos)
        << notifier_.entries[0].body;
    EXPECT_NE(scheduler->Listing().find("OVERDUE"), std::string::npos);
    // Told once, not at every check.
    Advance(3600);
    scheduler->Tick();
    EXPECT_EQ(notifier_.entries.size(), 1u) << Notes();

    // Success the day before: not overdue.
    state.targets["1"].lastSuccess = clock_.UnixNow() - 86400;
    SaveSchedulerState(paths_.stateFile, state);
    EXPECT_EQ(Start()->Listing().find("OVERDUE"), std::string::npos);
}

}  // namespace
}  // namespace vpk::test
