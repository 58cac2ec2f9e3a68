#pragma once
// What the scheduler remembers between starts, in a file of the program folder: the time of its last
// check (to find the runs missed while it was not running or the machine slept) and, per target, its
// last run and last success. Written whole through a temporary name.
//
// Format, one record a line (the target last, as it may hold blanks):
//   check <unix>
//   run <first seen> <last start> <last exit status> <last success> <target>
// Unix times in seconds, 0 = never; exit status -1 = killed by a signal or not started, kNoExitStatus =
// started but never seen to end.
#include <cstdint>
#include <map>
#include <string>

namespace vpk {

inline constexpr int kNoExitStatus = -1000;

struct TargetRecord {
    std::int64_t firstSeen = 0;
    std::int64_t lastStart = 0;
    int lastExit = kNoExitStatus;
    std::int64_t lastSuccess = 0;
};

struct SchedulerState {
    std::int64_t lastCheck = 0;  // 0: never checked (nothing can be known to be missed)
    std::map<std::string, TargetRecord> targets;
};

SchedulerState LoadSchedulerState(const std::string& hostPath);  // empty state when missing or damaged
bool SaveSchedulerState(const std::string& hostPath, const SchedulerState& state);

}  // namespace vpk
