#pragma once
// The controls of page "paTime": what the schedule line of a query says, as the page shows it.
#include <array>
#include <string>
#include <string_view>

namespace vpk::wizard {

struct ClockTime {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

struct ScheduleControls {
    bool active = true;              // CheckBox8
    char dayRule = 'T';              // 'T' every day (tag 3), 'S' week days (tag 1), 'M' monthly (tag 2)
    std::array<bool, 7> weekDays{};  // CheckBox1..7, Monday first
    int monthItem = 1;               // ComboBox1, 1..44
    char timeRule = 'P';             // 'P' once (tag 0), 'R' repeated (tag 1)
    ClockTime once{0, 0};            // CptHour1 / CptMinu1
    ClockTime start{0, 1};           // CptHour3 / CptMinu3
    ClockTime end{23, 59};           // CptHour2 / CptMinu2
    ClockTime interval{0, 1};        // CptHour4 / CptMinu4
    bool background = false;         // CbMini
    bool wait = false;               // CheckBox9
    friend bool operator==(const ScheduleControls&, const ScheduleControls&) = default;
};

// The line the controls describe for a target (a query number or a query file's full path).
std::string BuildLine(const ScheduleControls& controls, std::string_view target);
// The controls a stored line describes. A line of two characters or fewer gives the reset values;
// a line that cannot be read gives them too, with the reason in error.
ScheduleControls ParseLine(std::string_view line, std::string& error);
// Why the scheduler would never run these controls (a week-days rule without a day, a series ending
// before it starts, an interval of no time): the message key, or empty.
std::string_view NeverRuns(const ScheduleControls& controls);

}  // namespace vpk::wizard
