#pragma once
// When a schedule line is due: local wall-clock times, minute resolution, in the process's time zone
// (TZ and the system zone files, as localtime sees them).
//
// Daylight-saving rules:
//  - a wall time that does not exist (spring gap) is due at the first minute after the gap;
//  - a wall time that occurs twice (autumn overlap) is due once, at its first occurrence;
//  - a series is a series of wall times, so the gap and the overlap neither double nor skip a run
//    beyond the wall times that fall into the missing hour (they collapse onto the end of the gap).
#include <cstdint>
#include <optional>

#include "model/schedule_line.h"

namespace vpk {

// The first due time strictly after `after` (Unix seconds); nullopt when the settings can never run
// (FindScheduleProblem) — the caller reports why.
std::optional<std::int64_t> NextDueTime(const ScheduleSettings& settings, std::int64_t after);

// The last due time at or before `atOrBefore`, looking back no further than 400 days; nullopt when none.
std::optional<std::int64_t> LastDueTime(const ScheduleSettings& settings, std::int64_t atOrBefore);

// Due times in (from, to]: how many (up to `limit`) and the last of them. A catch-up after a gap runs
// once however many there were.
struct DueWindow {
    int count = 0;
    std::int64_t last = 0;
};
DueWindow DueTimesBetween(const ScheduleSettings& settings, std::int64_t from, std::int64_t to,
                          int limit = 100000);

// The Unix time of a local wall time with the rules above (gap → end of the gap, overlap → first).
std::int64_t WallTimeToUnix(int year, int month, int day, int hour, int minute);

}  // namespace vpk
