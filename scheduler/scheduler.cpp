/*
 * Runs the schedule of one program folder, one run at a time. Reload fills table_ from the
 * settings file. Each Tick first collects the end of the current run through the launcher, then
 * queues every runnable line whose due time fell since state_.lastCheck, starts the front of
 * queue_ when nothing runs, and now and then looks for overdue lines. StartNext and EndRun call
 * each other, so a run that ends starts the next queued one. state_ holds the last check and the
 * per-target records; all of these share it, and SaveState writes it to the state file.
 */
#include "scheduler/scheduler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "platform/clock.h"
#include "runner/run_log_file.h"
#include "scheduler/schedule_calendar.h"

namespace vpk {

namespace {

// The state is written at least this often while nothing happens, so a power cut loses little of
// the "last check" and the catch-up after it stays small.
constexpr std::int64_t kSaveEverySeconds = 60;
// Overdue lines are looked for at most once in this many seconds. Reload sets lastOverdueCheck_ to
// 0, so the first Tick after it checks at once.
constexpr std::int64_t kOverdueCheckSeconds = 600;
// 1 << 20 = 1048576 bytes. A log larger than this is renamed to the .old name, which replaces any
// earlier .old file.
constexpr off_t kLogLimitBytes = 1 << 20;

// localtime_r fills a tm of its own rather than a shared static one. The formats used here give
// about 20 characters, well inside the 64-byte buffer.
std::string FormatLocal(std::int64_t unixTime, const char* format) {
    const std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

}  // namespace

std::string FormatLocalMinute(std::int64_t unixTime) {
    return FormatLocal(unixTime, "%Y-%m-%d %H:%M");
}

// Every path is the host folder plus a fixed name, so the folder must come without a trailing '/':
// "/opt/vpk" gives "/opt/vpk/vortipak.ini".
SchedulerPaths SchedulerPaths::ForProgramFolder(const std::string& hostFolder) {
    SchedulerPaths p;
    p.programFolder = hostFolder;
    p.settingsFile = hostFolder + "/vortipak.ini";
    p.vortipak = hostFolder + "/vortipak";
    p.logFile = hostFolder + "/vpk_run.log";
    p.stateFile = hostFolder + "/vpk_run.state";
    p.runLog = hostFolder + "/VPKLogrun.txt";
    return p;
}

// Only 0 and 3 count as success. -1 (a failed start, see StartNext) and every other status count
// as Failed.
RunOutcome ClassifyExitStatus(int status) {
    if (status == 0) return RunOutcome::Done;
    if (status == 3) return RunOutcome::Warnings;
    return RunOutcome::Failed;
}

const char* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Done:
            return "done";
        case RunOutcome::Warnings:
            return "done with warnings";
        case RunOutcome::Failed:
            return "FAILED";
    }
    return "";
}

// table_ stays empty until the first Reload, so Ticks before it queue nothing.
Scheduler::Scheduler(SchedulerPaths paths, RunLauncher& launcher, Notifier& notifier)
    : paths_(std::move(paths)), launcher_(launcher), notifier_(notifier) {
    state_ = LoadSchedulerState(paths_.stateFile);
}

void Scheduler::Log(const std::string& text) {
    // Keep the log small: the previous one is kept beside it. Only between runs, since a run's output
    // is appended to the file it was started with.
    struct stat st {};
    // The size is checked on every line, but the file is renamed only while no run is active.
    if (!running_ && ::stat(paths_.logFile.c_str(), &st) == 0 && st.st_size > kLogLimitBytes) {
        ::rename(paths_.logFile.c_str(), (paths_.logFile + ".old").c_str());
    }
    const std::string line = FormatLocal(Clock::Current().UnixNow(), "%Y-%m-%d %H:%M:%S ") + text + "\n";
    // O_APPEND puts each write at the current end of the file, even while a run's output is being
    // appended to it. When the file cannot be opened, the line is dropped.
    const int fd = ::open(paths_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // One write per line, so the lines of a run's output appended meanwhile never cut into it.
    [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

void Scheduler::RunLogLine(const std::string& text) {
    // The backup program holds its run log in memory and writes it back whole, so these lines are
    // added only while none of our runs is active (before a run starts, after it ended).
    auto lines = ReadRunLog(paths_.runLog);
    // The file is read, one line is appended, and the whole file is written back. Its time format
    // puts the day first, unlike the scheduler's own log.
    lines.push_back(FormatLocal(Clock::Current().UnixNow(), "%d/%m/%Y %H:%M:%S ") + "vpk_run: " + text);
    WriteRunLog(paths_.runLog, lines);
}

// Replaces the whole table. With report, it stamps firstSeen on runnable targets seen for the
// first time; Overdue uses this to ignore periods before a line existed. A problem is notified
// only when it was not in the previous reload's list. reportedProblems_ becomes the current list,
// so a problem that goes away and comes back is notified again.
void Scheduler::Reload(bool report) {
    table_ = ReadScheduleTable(paths_.settingsFile);
    lastOverdueCheck_ = 0;
    if (!report) return;
    const std::int64_t now = Clock::Current().UnixNow();
    std::vector<std::string> problems;
    for (const auto& line : table_.lines) {
        for (const auto& note : line.notes) Log(note);
        if (line.status == LineStatus::Runnable) {
            auto& record = state_.targets[line.target];
            if (record.firstSeen == 0) record.firstSeen = now;
        }
        if (line.status != LineStatus::NotRunnable) continue;
        const std::string problem = line.source + ": " + line.problem;
        problems.push_back(problem);
        Log("cannot run " + problem + " [" + line.line + "]");
        if (std::find(reportedProblems_.begin(), reportedProblems_.end(), problem) ==
            reportedProblems_.end()) {
            notifier_.Notify("Backup schedule cannot run", problem);
        }
    }
    reportedProblems_ = std::move(problems);
    Log(std::string("schedule read: ") + std::to_string(table_.lines.size()) + " line(s), automation " +
        (table_.automate ? "on" : "off"));
}

bool Scheduler::InQueue(const std::string& target) const {
    if (running_ && running_->target == target) return true;
    return std::any_of(queue_.begin(), queue_.end(), [&](const Pending& p) { return p.target == target; });
}

// A target is never queued twice. If its earlier run is still going or waiting, this due time is
// dropped with a log line, not kept for later.
void Scheduler::Enqueue(Pending pending) {
    if (InQueue(pending.target)) {
        Log(TargetLabel(pending.target) + " due at " + FormatLocalMinute(pending.due) +
            " is already running or queued: not started twice");
        return;
    }
    queue_.push_back(std::move(pending));
}

// The background switch comes from the last table line with this target, and stays off when none
// matches. The run is never a catch-up, and it starts at once when nothing else runs.
bool Scheduler::RunNow(const std::string& target) {
    if (InQueue(target)) return false;
    Pending p;
    p.target = target;
    p.due = Clock::Current().UnixNow();
    for (const auto& line : table_.lines) {
        if (line.target == target) p.background = line.settings.background;
    }
    Log(TargetLabel(target) + " queued by hand");
    queue_.push_back(std::move(p));
    StartNext();
    return true;
}

void Scheduler::Tick() {
    if (running_) {
        // The end of a run is collected before new due times are queued, so StartNext below can
        // start the next run in the same tick.
        if (const auto status = launcher_.Poll()) EndRun(*status);
    }
    const std::int64_t now = Clock::Current().UnixNow();
    bool changed = false;
    if (state_.lastCheck == 0 || now < state_.lastCheck) {
        // First start ever, or the clock was set back: nothing before now can be known to be missed.
        state_.lastCheck = now;
        changed = true;
    }
    if (now > state_.lastCheck) {
        if (table_.automate) {
            for (const auto& line : table_.lines) {
                if (line.status != LineStatus::Runnable) continue;
                // The cheap test first: most ticks find nothing due.
                const auto first = NextDueTime(line.settings, state_.lastCheck);
                if (!first || *first > now) continue;
                // When LastDueTime gives nothing, the first due time stands for the last.
                // missedCount is capped at 2: it only tells one due time from several.
                const std::int64_t last = LastDueTime(line.settings, now).value_or(*first);
                Pending p;
                p.target = line.target;
                p.background = line.settings.background;
                p.due = last;
                p.missedCount = last > *first ? 2 : 1;
                // Missed: the scheduler was not watching (a gap longer than its usual checks), and the
                // due time is old or several of them fell into the gap.
                const bool gap = now - state_.lastCheck > onTimeWindow_;
                // Example with the resident window of 90 s: the machine slept from 08:00 to 12:00
                // and a line was due at 09:00. The 4 h gap and the 3 h age both exceed 90 s, so
                // the run is a catch-up. A scheduler ticking every second sees the same due time
                // one second late and runs it normally.
                p.catchUp = gap && (now - last > onTimeWindow_ || p.missedCount > 1);
                // This happens when checks were at most the window apart yet several due times
                // fell between them. Example: --once every 3600 s with the window set to 3600, and
                // a line due every 15 minutes.
                if (!p.catchUp && p.missedCount > 1) {
                    Log(TargetLabel(line.target) + ": due times since " +
                        FormatLocalMinute(state_.lastCheck) + " coalesced into one run");
                }
                Enqueue(std::move(p));
                changed = true;
            }
        }
        // The last check moves on even with automation off, so due times that pass while it is off
        // are never caught up later.
        state_.lastCheck = now;
    }
    StartNext();
    if (now - lastOverdueCheck_ >= kOverdueCheckSeconds) CheckOverdue(now);
    // The state is saved after each queued run or clock reset, and otherwise at least every
    // kSaveEverySeconds. lastSave_ starts at 0, so the first Tick always saves.
    if (changed || now - lastSave_ >= kSaveEverySeconds) SaveState();
}

void Scheduler::StartNext() {
    if (running_ || queue_.empty()) return;
    // First in, first out: the earliest queued target starts first.
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    const std::string label = TargetLabel(next.target);
    if (next.catchUp) {
        const std::string text = "missed run of " + label + " (due " + FormatLocalMinute(next.due) +
                                 (next.missedCount > 1 ? ", and earlier" : "") +
                                 ") started now as a catch-up";
        Log(text);
        RunLogLine(text);
        notifier_.Notify("Missed backup run started", text);
    }
    std::vector<std::string> argv{paths_.vortipak, next.target};
    if (next.background) argv.push_back("/min");
    std::string command;
    for (const auto& a : argv) command += (command.empty() ? "" : " ") + a;
    Log("start " + label + ": " + command);
    // lastExit becomes kNoExitStatus before the start. If the scheduler stops during the run, the
    // saved state shows the run as started but never seen to end.
    auto& record = state_.targets[next.target];
    record.lastStart = Clock::Current().UnixNow();
    record.lastExit = kNoExitStatus;
    // running_ is set before Start so that, when the start fails, EndRun(-1) finds the run,
    // records it as failed and moves on to the next queued one.
    running_ = std::move(next);
    std::string error;
    if (!launcher_.Start(argv, error)) {
        Log(error);
        EndRun(-1);
    }
}

// running_ is cleared before the run log is written, so that file is touched only while no run is
// active. SaveState comes before StartNext, so the outcome is on disk before the next start
// changes the state.
void Scheduler::EndRun(int status) {
    if (!running_) return;
    const Pending ended = std::move(*running_);
    running_.reset();
    const RunOutcome outcome = ClassifyExitStatus(status);
    const std::string label = TargetLabel(ended.target);
    auto& record = state_.targets[ended.target];
    record.lastExit = status;
    // A success is dated by the run's start, not its end, and Warnings count as success. A failure
    // leaves lastSuccess unchanged.
    if (outcome != RunOutcome::Failed) record.lastSuccess = record.lastStart;
    Log("end " + label + ": exit status " + std::to_string(status) + ", " + OutcomeName(outcome));
    if (outcome == RunOutcome::Failed) {
        // anyFailed_ never goes back to false; RunSchedulerLoop turns it into exit code 1.
        anyFailed_ = true;
        const std::string text = "backup of " + label + " due " + FormatLocalMinute(ended.due) +
                                 " failed (exit status " + std::to_string(status) + ")";
        RunLogLine(text);
        notifier_.Notify("Backup failed", text + "; see vpk_run.log in " + paths_.programFolder);
    }
    SaveState();
    StartNext();
}

// Example for a daily line at 09:00, with now at 10:00 on the 3rd: last is the 3rd 09:00 and
// before is the 2nd 09:00. The line is overdue only if it was first seen by the 2nd 09:00 and its
// last success started before that. Subtracting kLateSeconds keeps a due time from the last 90 s
// out of the test, and a queued or running target is never overdue.
bool Scheduler::Overdue(const ScheduledLine& line, std::int64_t now) const {
    if (!table_.automate || line.status != LineStatus::Runnable || InQueue(line.target)) return false;
    // A whole period of the schedule went by without a success: the due time before the last one
    // passed, and nothing succeeded since, although the line was already scheduled then.
    const auto last = LastDueTime(line.settings, now - kLateSeconds);
    if (!last) return false;
    const auto before = LastDueTime(line.settings, *last - 1);
    if (!before) return false;
    const auto it = state_.targets.find(line.target);
    if (it == state_.targets.end() || it->second.firstSeen == 0 || it->second.firstSeen > *before)
        return false;
    return it->second.lastSuccess < *before;
}

// Each overdue line is notified once per value of lastSuccess; a later success changes the key, so
// a new overdue stretch is notified again. A lastSuccess of 0 is worded as "since it was
// scheduled".
void Scheduler::CheckOverdue(std::int64_t now) {
    lastOverdueCheck_ = now;
    for (const auto& line : table_.lines) {
        if (!Overdue(line, now)) continue;
        const auto& record = state_.targets[line.target];
        const std::string key = line.target + "@" + std::to_string(record.lastSuccess);
        if (std::find(reportedOverdue_.begin(), reportedOverdue_.end(), key) != reportedOverdue_.end())
            continue;
        reportedOverdue_.push_back(key);
        const std::string text =
            TargetLabel(line.target) + " (" + DescribeSchedule(line.settings) + ") has not succeeded since " +
            (record.lastSuccess ? FormatLocalMinute(record.lastSuccess) : std::string("it was scheduled"));
        Log("overdue: " + text);
        notifier_.Notify("Backup overdue", text);
    }
}

// lastSave_ moves on even when the write fails, so the next attempt waits for a change or for
// kSaveEverySeconds.
void Scheduler::SaveState() {
    lastSave_ = Clock::Current().UnixNow();
    if (!SaveSchedulerState(paths_.stateFile, state_)) Log("cannot write " + paths_.stateFile);
}

// Each row points into table_.lines, so the rows are valid only until the next Reload replaces the
// table.
std::vector<Scheduler::Row> Scheduler::Rows() const {
    const std::int64_t now = Clock::Current().UnixNow();
    std::vector<Row> rows;
    for (const auto& line : table_.lines) {
        Row row;
        row.line = &line;
        if (line.status == LineStatus::Runnable && table_.automate)
            row.next = NextDueTime(line.settings, now);
        row.running = running_ && running_->target == line.target;
        row.queued = !row.running && InQueue(line.target);
        row.overdue = Overdue(line, now);
        rows.push_back(row);
    }
    return rows;
}

// Lines that cannot run show only their reason and stored text. The others show their schedule,
// next due time, last start and outcome.
std::string Scheduler::Listing() const {
    std::ostringstream out;
    if (!table_.automate) out << "automation is off: no line runs\n";
    if (table_.lines.empty()) out << "no schedule line in " << paths_.settingsFile << "\n";
    for (const auto& row : Rows()) {
        const ScheduledLine& line = *row.line;
        if (line.status == LineStatus::NotRunnable) {
            out << line.source << ": cannot run: " << line.problem << "\n    [" << line.line << "]\n";
            continue;
        }
        out << TargetLabel(line.target) << " (" << line.source << "): " << DescribeSchedule(line.settings)
            << "\n";
        out << "    next: ";
        if (line.status == LineStatus::Inactive) {
            out << "never (inactive)";
        } else if (row.next) {
            out << FormatLocalMinute(*row.next);
        } else {
            // "none" means automation is off, or NextDueTime found no further due time.
            out << "none";
        }
        out << "; last: ";
        const auto it = state_.targets.find(line.target);
        if (it == state_.targets.end() || it->second.lastStart == 0) {
            out << "never run";
        } else {
            out << FormatLocalMinute(it->second.lastStart) << " ";
            if (row.running) {
                out << "running";
            } else if (it->second.lastExit == kNoExitStatus) {
                out << "no outcome recorded (the scheduler stopped during the run)";
            } else {
                out << OutcomeName(ClassifyExitStatus(it->second.lastExit)) << " (exit status "
                    << it->second.lastExit << ")";
            }
        }
        if (row.queued) out << "; queued";
        if (row.overdue) out << "; OVERDUE: no success for a whole period of its schedule";
        out << "\n";
    }
    return out.str();
}

}  // namespace vpk
