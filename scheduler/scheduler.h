#pragma once
// The scheduler of one program folder: finds the due and missed runs of its schedule lines, runs them
// one at a time through `vortipak`, follows each to its end and records it, and never lets a failure,
// a missed run or a line that cannot run pass silently (its log, the run log, desktop notifications).
//
// Contract: single-threaded; the owner calls Tick() often (every second or so; the tray and the
// headless loop both do) and Reload() when the settings file changed. Time comes from Clock::Current().
// A due time is on time when the scheduler was watching: its checks were no further apart than the
// on-time window (kLateSeconds for the resident scheduler ticking every second; the caller's period for
// --once from cron or a timer). Due times that fell into a longer gap (the scheduler was not running,
// the machine was off or asleep) are missed and run once as a catch-up, however many they were.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/notifier.h"
#include "scheduler/run_launcher.h"
#include "scheduler/schedule_table.h"
#include "scheduler/scheduler_state.h"

namespace vpk {

struct SchedulerPaths {
    std::string programFolder;  // host path, no trailing '/'
    std::string settingsFile;   // vortipak.ini (host path)
    std::string vortipak;       // the backup program
    std::string logFile;        // the scheduler's own log (runs' output goes there too)
    std::string stateFile;      // last check and last runs
    std::string runLog;         // VPKLogrun.txt, the backup program's run log

    static SchedulerPaths ForProgramFolder(const std::string& hostFolder);
};

// The outcome classes of the backup program's exit statuses.
enum class RunOutcome { Done, Warnings, Failed };
RunOutcome ClassifyExitStatus(int status);  // 0 done, 3 warnings, anything else failed
const char* OutcomeName(RunOutcome outcome);

class Scheduler {
  public:
    static constexpr std::int64_t kLateSeconds = 90;

    Scheduler(SchedulerPaths paths, RunLauncher& launcher, Notifier& notifier);

    // Reads the settings file again; with report, logs (and notifies once) the lines that cannot run.
    void Reload(bool report = true);
    // Ends a finished run, queues what became due, starts the next queued run when idle.
    void Tick();
    // Queues a run of a target at once (the tray's "run now"); false when it is already running or queued.
    bool RunNow(const std::string& target);

    bool Busy() const { return running_.has_value() || !queue_.empty(); }
    bool AnyFailed() const { return anyFailed_; }
    const ScheduleTable& Table() const { return table_; }
    const SchedulerState& State() const { return state_; }

    // One row per line for --list and the tray.
    struct Row {
        const ScheduledLine* line = nullptr;
        std::optional<std::int64_t> next;  // next due time (runnable lines, automation on)
        bool running = false, queued = false, overdue = false;
    };
    std::vector<Row> Rows() const;
    // The console listing (--list): every line with its next time, last run and outcome, or its reason.
    std::string Listing() const;

    // Checks further apart than this are gaps (see above).
    void SetOnTimeWindow(std::int64_t seconds) { onTimeWindow_ = seconds; }

    // Persists the state (also done after each run and each check that queued something).
    void SaveState();

  private:
    struct Pending {
        std::string target;
        bool background = false;
        bool catchUp = false;
        std::int64_t due = 0;
        int missedCount = 0;
    };

    void Log(const std::string& text);
    void RunLogLine(const std::string& text);
    void Enqueue(Pending pending);
    void StartNext();
    void EndRun(int status);
    void CheckOverdue(std::int64_t now);
    bool Overdue(const ScheduledLine& line, std::int64_t now) const;
    bool InQueue(const std::string& target) const;

    SchedulerPaths paths_;
    RunLauncher& launcher_;
    Notifier& notifier_;
    ScheduleTable table_;
    SchedulerState state_;
    std::deque<Pending> queue_;
    std::optional<Pending> running_;
    std::vector<std::string> reportedProblems_;  // "source: problem" already notified
    std::vector<std::string> reportedOverdue_;   // "target@due" already notified
    std::int64_t lastOverdueCheck_ = 0;
    std::int64_t lastSave_ = 0;
    bool anyFailed_ = false;
    std::int64_t onTimeWindow_ = kLateSeconds;
};

// "2026-03-17 20:30" in local time.
std::string FormatLocalMinute(std::int64_t unixTime);

}  // namespace vpk
