#pragma once
// The schedule line of a query: one fixed-column text the wizard writes and the scheduler runs.
//
// Layout (positions from 1, single-byte text in 1..38):
//
//   | pos   | field        | values                                                           |
//   |-------|--------------|------------------------------------------------------------------|
//   | 1-2   | active       | "A " runs, "  " is kept but never runs                           |
//   | 3     | day rule     | T every day, S week days, M monthly                              |
//   | 4-7   | fixed        | " J= "                                                           |
//   | 8-14  | S: days      | L M M J V S D at their own position (Mon..Sun), blank = off      |
//   | 8-9   | M: item      | 01..44 (see MonthItem)                                           |
//   | 16    | time rule    | P once, R repeated                                               |
//   | 18-22 | HH:MM        | once time, or start of the series                                |
//   | 24-28 | R: HH:MM     | end of the series (included when it falls on the series)         |
//   | 30-34 | R: HH:MM     | interval                                                         |
//   | 36    | window       | R background (/min), N normal                                    |
//   | 37    | wait         | W wait for the end of the run, N do not                          |
//   | 39-   | target       | query number or full (virtual) path of a query file              |
//
// Fixed texts ("J=", "mois", the every-day letters, separators) are ignored when read; codes and digits
// are strict (upper case only), so a damaged line is reported, never guessed.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vpk {

enum class DayRule { EveryDay, WeekDays, Monthly };
enum class TimeRule { Once, Repeated };

struct ClockTime {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int Minutes() const { return hour * 60 + minute; }
    bool operator==(const ClockTime&) const = default;
};

// Monthly items, as numbered in the line. Every item exists in every month.
namespace month_item {
inline constexpr int kFirstDay = 1;        // 2..28: that day of the month
inline constexpr int kLastDayButOne = 29;  // not the 29th
inline constexpr int kLastDay = 30;        // not the 30th
inline constexpr int kFirstMonday = 31;    // 31..37: first Monday .. first Sunday
inline constexpr int kLastMonday = 38;     // 38..44: last Monday .. last Sunday
inline constexpr int kCount = 44;
}  // namespace month_item

struct ScheduleSettings {
    bool active = true;
    DayRule dayRule = DayRule::EveryDay;
    std::array<bool, 7> weekDays{};  // Monday .. Sunday
    int monthItem = 1;               // 1..44
    TimeRule timeRule = TimeRule::Once;
    ClockTime once{0, 0};
    ClockTime start{0, 1};
    ClockTime end{23, 59};
    ClockTime interval{0, 1};
    bool background = false;  // "R": run with /min
    bool wait = false;        // "W"
    bool operator==(const ScheduleSettings&) const = default;
};

// The values a new query (or an empty line) starts from: every day once at 00:00, active, no wait.
ScheduleSettings ResetSchedule();

// The fixed part (38 characters) followed by target.
std::string BuildScheduleLine(const ScheduleSettings& settings, std::string_view target);

enum class ScheduleLineError {
    None,
    TooShort,         // fewer than 39 characters: no target
    ActiveCode,       // position 1 is neither "A" nor blank
    DayCode,          // position 3 is not T, S or M
    WeekDayLetter,    // a day position holds something else than its letter or a blank
    MonthItemDigits,  // positions 8-9 are not two digits
    MonthItemRange,   // item outside 01..44
    TimeCode,         // position 16 is not P or R
    TimeDigits,       // an hour or minute is not two digits
    TimeRange,        // hour above 23 or minute above 59
    WindowCode,       // position 36 is not R or N
    WaitCode,         // position 37 is not W or N
    EmptyTarget,      // nothing usable from position 39
};

struct ParsedScheduleLine {
    ScheduleLineError error = ScheduleLineError::None;
    std::size_t position = 0;   // 1-based position of the faulty field, 0 when none
    ScheduleSettings settings;  // reset values when error != None
    std::string target;         // from position 39, as written
    bool Ok() const { return error == ScheduleLineError::None; }
};

// Reads a stored line with bounds checks. Every failure keeps the reset values in `settings`, so a
// caller showing the line (the wizard) shows those; an empty or near-empty value (up to 2 characters)
// means "not scheduled" to the wizard rather than a damaged line, and fails here as TooShort.
// A line that lost its two leading blanks (an inactive line written without quotes by another writer:
// "T J= …", "S J= …", "M J= …") is read as if they were there.
ParsedScheduleLine ParseScheduleLine(std::string_view line);

// Why a well-formed line can still never run; nullopt when it can.
enum class ScheduleProblem { NoWeekDay, ZeroInterval, EndBeforeStart };
std::optional<ScheduleProblem> FindScheduleProblem(const ScheduleSettings& settings);

// English reasons, for logs and console listings.
std::string DescribeError(const ParsedScheduleLine& parsed);
std::string DescribeProblem(ScheduleProblem problem);
// "every day at 20:30", "Mon Thu Sun every 00:15 from 00:01 to 23:59", "last Sunday of the month at 08:05"
std::string DescribeSchedule(const ScheduleSettings& settings);

}  // namespace vpk
