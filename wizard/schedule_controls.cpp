/*
 * Converts a schedule's controls to and from one fixed-column text line and tells whether a
 * schedule can ever fire. BuildLine writes the active flag at column 0, the day rule at 2, day
 * data from 7, the time rule at 15, times from 17, the window and wait flags at 35 and 36, and the
 * target from 38. ParseLine reads those same columns back.
 */
#include "wizard/schedule_controls.h"

#include <cstdio>

namespace vpk::wizard {

namespace {

// Days are matched by position, not by letter, since 'M' appears twice; in ParseLine any other
// character in a day's column clears that day.
constexpr std::string_view kWeekLetters = "LMMJVSD";

std::string HHMM(ClockTime t) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", t.hour, t.minute);
    return buffer;
}

int Minutes(ClockTime t) {
    return t.hour * 60 + t.minute;
}

// Example: "07" with max 59 gives 7 and true. A value above max is still stored, but the call
// returns false.
bool TwoDigits(std::string_view line, std::size_t pos, int max, int& value) {
    if (pos + 2 > line.size()) return false;
    const char a = line[pos], b = line[pos + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    value = (a - '0') * 10 + (b - '0');
    return value <= max;
}

// Example: "09:30" at pos 17 gives hour 9 and minute 30; "24:00" fails the hour limit.
bool Time(std::string_view line, std::size_t pos, ClockTime& t) {
    return pos + 5 <= line.size() && line[pos + 2] == ':' && TwoDigits(line, pos, 23, t.hour) &&
           TwoDigits(line, pos + 3, 59, t.minute);
}

}  // namespace

std::string BuildLine(const ScheduleControls& c, std::string_view target) {
    // Example: active, Monday and Friday, once at 08:05, no background, wait, target "x" gives "A
    // S J= L   V  P 08:05" followed by 13 spaces, then "NW x".
    std::string line = c.active ? "A " : "  ";
    if (c.dayRule == 'S') {
        line += "S J= ";
        for (std::size_t d = 0; d < 7; ++d) line += c.weekDays[d] ? kWeekLetters[d] : ' ';
        line += ' ';
    } else if (c.dayRule == 'M') {
        char item[8];
        std::snprintf(item, sizeof item, "%02d", c.monthItem);
        line += "M J= " + std::string(item) + " mois ";
    } else {
        line += "T J= LMMJVSD ";
    }
    if (c.timeRule == 'R')
        line += "R " + HHMM(c.start) + " " + HHMM(c.end) + " " + HHMM(c.interval) + " ";
    else
        line += "P " + HHMM(c.once) + std::string(13, ' ');
    line += c.background ? 'R' : 'N';
    line += c.wait ? 'W' : 'N';
    line += ' ';
    line += target;
    return line;
}

ScheduleControls ParseLine(std::string_view line, std::string& error) {
    error.clear();
    const ScheduleControls reset;
    // A line of at most two characters means no schedule: it yields the defaults with no error.
    if (line.size() <= 2) return reset;
    auto fail = [&](std::string reason) {
        error = std::move(reason);
        return reset;
    };
    // 39 covers the fixed columns 0 to 37 plus at least one target character; the target itself is
    // not parsed.
    if (line.size() < 39) return fail("line shorter than 39 characters");
    ScheduleControls c;
    if (line[0] != 'A' && line[0] != ' ') return fail("unknown active code at position 1");
    c.active = line[0] == 'A';
    c.dayRule = line[2];
    if (c.dayRule == 'S') {
        for (std::size_t d = 0; d < 7; ++d) c.weekDays[d] = line[7 + d] == kWeekLetters[d];
    } else if (c.dayRule == 'M') {
        if (!TwoDigits(line, 7, 44, c.monthItem) || c.monthItem < 1) return fail("month item outside 01..44");
    } else if (c.dayRule != 'T') {
        return fail("unknown day code at position 3");
    }
    c.timeRule = line[15];
    if (c.timeRule == 'P') {
        if (!Time(line, 17, c.once)) return fail("bad time at positions 18-22");
    } else if (c.timeRule == 'R') {
        if (!Time(line, 17, c.start) || !Time(line, 23, c.end) || !Time(line, 29, c.interval))
            return fail("bad time at positions 18-34");
    } else {
        return fail("unknown time code at position 16");
    }
    if (line[35] != 'R' && line[35] != 'N') return fail("unknown window code at position 36");
    if (line[36] != 'W' && line[36] != 'N') return fail("unknown wait code at position 37");
    c.background = line[35] == 'R';
    c.wait = line[36] == 'W';
    return c;
}

// Returns a message key when the schedule can never fire, or an empty view otherwise. Example:
// start 10:00 and end 09:00 give 600 > 540, so "010378".
std::string_view NeverRuns(const ScheduleControls& c) {
    if (c.dayRule == 'S') {
        bool any = false;
        for (bool d : c.weekDays) any = any || d;
        if (!any) return "010377";
    }
    if (c.timeRule == 'R') {
        if (Minutes(c.end) < Minutes(c.start)) return "010378";
        if (Minutes(c.interval) < 1) return "010378";
    }
    return {};
}

}  // namespace vpk::wizard
