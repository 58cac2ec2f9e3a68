/*
 * Converts schedule settings to and from the fixed-column schedule line, checks settings for
 * contradictions, and describes lines, errors and settings in English. BuildScheduleLine and
 * ParseScheduleLine share the column layout of the offsets below: active flag, day rule and its
 * days, time rule and its times, window and wait codes, then the target from offset 38. Parsing
 * stops at the first bad field and reports it in ParsedScheduleLine with a 1-based position that
 * DescribeError turns into text. FindScheduleProblem checks settings that parse but contradict
 * themselves.
 */
#include "model/schedule_line.h"

#include <cstdio>

namespace vpk {

namespace {

// 0-based offsets of the fields (the header's table counts from 1).
constexpr std::size_t kActive = 0;
constexpr std::size_t kDayCode = 2;
// The day rule's data starts at 7 whatever the rule, so the week letters and the two-digit month
// item share that offset.
constexpr std::size_t kWeekDays = 7;
constexpr std::size_t kMonthItem = 7;
constexpr std::size_t kTimeCode = 15;
// Each time is HH:MM, five characters plus a blank, so the next one starts 6 further on: 17, 23,
// 29.
constexpr std::size_t kFirstTime = 17;
constexpr std::size_t kEndTime = 23;
constexpr std::size_t kIntervalTime = 29;
constexpr std::size_t kWindow = 35;
constexpr std::size_t kWait = 36;
constexpr std::size_t kTarget = 38;

// Matched by position, so a letter that occurs in two slots is still checked against its own slot.
constexpr char kWeekLetters[7] = {'L', 'M', 'M', 'J', 'V', 'S', 'D'};
constexpr const char* kDayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string HhMm(const ClockTime& t) {
    return TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

// Reads "HH:MM" at offset; the colon is a fixed text and not checked.
ScheduleLineError ReadTime(std::string_view line, std::size_t at, ClockTime& out) {
    // ParseScheduleLine has already checked that the line reaches past offset 38, so at + 4 stays
    // inside for each time offset.
    const char h1 = line[at], h2 = line[at + 1], m1 = line[at + 3], m2 = line[at + 4];
    if (!IsDigit(h1) || !IsDigit(h2) || !IsDigit(m1) || !IsDigit(m2)) return ScheduleLineError::TimeDigits;
    out.hour = (h1 - '0') * 10 + (h2 - '0');
    out.minute = (m1 - '0') * 10 + (m2 - '0');
    if (out.hour > 23 || out.minute > 59) return ScheduleLineError::TimeRange;
    return ScheduleLineError::None;
}

ParsedScheduleLine Fail(ScheduleLineError error, std::size_t offset) {
    ParsedScheduleLine parsed;
    parsed.error = error;
    // Offsets count from 0 and positions shown to users count from 1: a bad day code at offset 2
    // reports position 3.
    parsed.position = offset + 1;
    return parsed;
}

}  // namespace

ScheduleSettings ResetSchedule() {
    return ScheduleSettings{};
}

std::string BuildScheduleLine(const ScheduleSettings& s, std::string_view target) {
    // Each day branch below adds exactly 13 characters, so the time code lands at offset 15: for
    // example "S J= ", seven letters or blanks, and one blank.
    std::string line = s.active ? "A " : "  ";
    switch (s.dayRule) {
        case DayRule::EveryDay:
            line += "T J= LMMJVSD ";
            break;
        case DayRule::WeekDays:
            line += "S J= ";
            for (int d = 0; d < 7; ++d) line += s.weekDays[d] ? kWeekLetters[d] : ' ';
            line += ' ';
            break;
        case DayRule::Monthly:
            // TwoDigits pads, so item 5 is written "05".
            line += "M J= " + TwoDigits(s.monthItem) + " mois ";
            break;
    }
    if (s.timeRule == TimeRule::Once) {
        // A single time is padded with 13 blanks to the width of the three repeated times, so
        // window and wait stay at 35 and 36.
        line += "P " + HhMm(s.once) + std::string(13, ' ');
    } else {
        line += "R " + HhMm(s.start) + " " + HhMm(s.end) + " " + HhMm(s.interval) + " ";
    }
    line += s.background ? 'R' : 'N';
    line += s.wait ? 'W' : 'N';
    line += ' ';
    line += target;
    return line;
}

ParsedScheduleLine ParseScheduleLine(std::string_view stored) {
    std::string line(stored);
    // An inactive line written without quotes comes back without its two leading blanks.
    if (line.size() >= 4 && (line[0] == 'T' || line[0] == 'S' || line[0] == 'M') && line[1] == ' ' &&
        line[2] == 'J' && line[3] == '=') {
        // "T J= LMMJVSD P 08:30 ..." becomes "  T J= LMMJVSD P 08:30 ...", which puts every field
        // back on its offset.
        line.insert(0, "  ");
    }
    // At least one character must follow offset 37; a 20-character line fails with position 21.
    if (line.size() <= kTarget) return Fail(ScheduleLineError::TooShort, line.size());

    ParsedScheduleLine parsed;
    ScheduleSettings& s = parsed.settings;
    if (line[kActive] == 'A') {
        s.active = true;
    } else if (line[kActive] == ' ') {
        s.active = false;
    } else {
        return Fail(ScheduleLineError::ActiveCode, kActive);
    }

    switch (line[kDayCode]) {
        case 'T':
            s.dayRule = DayRule::EveryDay;
            break;
        case 'S':
            s.dayRule = DayRule::WeekDays;
            for (std::size_t d = 0; d < 7; ++d) {
                const char c = line[kWeekDays + d];
                // A blank leaves the day unticked; any other character, including another day's
                // letter, is an error at that slot.
                if (c == kWeekLetters[d]) {
                    s.weekDays[d] = true;
                } else if (c != ' ') {
                    return Fail(ScheduleLineError::WeekDayLetter, kWeekDays + d);
                }
            }
            break;
        case 'M': {
            s.dayRule = DayRule::Monthly;
            const char d1 = line[kMonthItem], d2 = line[kMonthItem + 1];
            if (!IsDigit(d1) || !IsDigit(d2)) return Fail(ScheduleLineError::MonthItemDigits, kMonthItem);
            s.monthItem = (d1 - '0') * 10 + (d2 - '0');
            if (s.monthItem < 1 || s.monthItem > month_item::kCount) {
                return Fail(ScheduleLineError::MonthItemRange, kMonthItem);
            }
            break;
        }
        default:
            return Fail(ScheduleLineError::DayCode, kDayCode);
    }

    ScheduleLineError timeError = ScheduleLineError::None;
    // Tracks which time is being read, so a failed end time (offset 23) reports position 24 rather
    // than the first time's position.
    std::size_t timeAt = kFirstTime;
    if (line[kTimeCode] == 'P') {
        s.timeRule = TimeRule::Once;
        timeError = ReadTime(line, kFirstTime, s.once);
    } else if (line[kTimeCode] == 'R') {
        s.timeRule = TimeRule::Repeated;
        for (const auto& [at, field] : {std::pair{kFirstTime, &s.start}, std::pair{kEndTime, &s.end},
                                        std::pair{kIntervalTime, &s.interval}}) {
            timeAt = at;
            timeError = ReadTime(line, at, *field);
            if (timeError != ScheduleLineError::None) break;
        }
    } else {
        return Fail(ScheduleLineError::TimeCode, kTimeCode);
    }
    if (timeError != ScheduleLineError::None) return Fail(timeError, timeAt);

    // Only 'R' and 'W' set their flags; 'N' keeps the value of a fresh ScheduleSettings.
    if (line[kWindow] == 'R') {
        s.background = true;
    } else if (line[kWindow] != 'N') {
        return Fail(ScheduleLineError::WindowCode, kWindow);
    }
    if (line[kWait] == 'W') {
        s.wait = true;
    } else if (line[kWait] != 'N') {
        return Fail(ScheduleLineError::WaitCode, kWait);
    }

    // The target keeps every character from offset 38 on, blanks included; only a target made of
    // blanks alone fails.
    parsed.target = line.substr(kTarget);
    if (parsed.target.find_first_not_of(' ') == std::string::npos)
        return Fail(ScheduleLineError::EmptyTarget, kTarget);
    return parsed;
}

std::optional<ScheduleProblem> FindScheduleProblem(const ScheduleSettings& s) {
    // Checks stop at the first problem, in this order: week days, then interval, then end before
    // start.
    if (s.dayRule == DayRule::WeekDays) {
        bool any = false;
        for (bool d : s.weekDays) any = any || d;
        if (!any) return ScheduleProblem::NoWeekDay;
    }
    if (s.timeRule == TimeRule::Repeated) {
        if (s.interval.Minutes() == 0) return ScheduleProblem::ZeroInterval;
        // An end equal to the start is accepted; only a strictly earlier end is refused.
        if (s.end.Minutes() < s.start.Minutes()) return ScheduleProblem::EndBeforeStart;
    }
    return std::nullopt;
}

std::string DescribeError(const ParsedScheduleLine& parsed) {
    std::string what;
    switch (parsed.error) {
        case ScheduleLineError::None:
            // No error gives an empty text, without a position.
            return {};
        case ScheduleLineError::TooShort:
            what = "the line is too short (no target from position 39)";
            break;
        case ScheduleLineError::ActiveCode:
            what = "position 1 is neither \"A\" nor a blank";
            break;
        case ScheduleLineError::DayCode:
            what = "unknown day rule (T, S or M expected)";
            break;
        case ScheduleLineError::WeekDayLetter:
            what = "a week day holds neither its letter nor a blank";
            break;
        case ScheduleLineError::MonthItemDigits:
            what = "the monthly item is not two digits";
            break;
        case ScheduleLineError::MonthItemRange:
            what = "the monthly item is outside 01..44";
            break;
        case ScheduleLineError::TimeCode:
            what = "unknown time rule (P or R expected)";
            break;
        case ScheduleLineError::TimeDigits:
            what = "a time is not HH:MM in digits";
            break;
        case ScheduleLineError::TimeRange:
            what = "a time is outside 00:00..23:59";
            break;
        case ScheduleLineError::WindowCode:
            what = "unknown window state (R or N expected)";
            break;
        case ScheduleLineError::WaitCode:
            what = "unknown wait code (W or N expected)";
            break;
        case ScheduleLineError::EmptyTarget:
            what = "no query after position 38";
            break;
    }
    // For example, a bad wait code reads "unknown wait code (W or N expected) at position 37".
    return what + " at position " + std::to_string(parsed.position);
}

std::string DescribeProblem(ScheduleProblem problem) {
    switch (problem) {
        case ScheduleProblem::NoWeekDay:
            return "no week day is ticked";
        case ScheduleProblem::ZeroInterval:
            return "the interval is 00:00";
        case ScheduleProblem::EndBeforeStart:
            return "the series ends before it starts";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string DescribeSchedule(const ScheduleSettings& s) {
    std::string days;
    switch (s.dayRule) {
        case DayRule::EveryDay:
            days = "every day";
            break;
        case DayRule::WeekDays:
            for (int d = 0; d < 7; ++d) {
                if (!s.weekDays[d]) continue;
                if (!days.empty()) days += ' ';
                // Three-letter names separated by blanks: Monday, Wednesday and Friday ticked give
                // "Mon Wed Fri".
                days += std::string(kDayNames[d], 3);
            }
            break;
        case DayRule::Monthly:
            // The tests run in order and each relies on the ones above having failed: an item
            // below kLastDayButOne other than kFirstDay reads as a plain day number, and the
            // weekday branches index kDayNames from kFirstMonday or kLastMonday.
            if (s.monthItem == month_item::kFirstDay) {
                days = "1st of the month";
            } else if (s.monthItem < month_item::kLastDayButOne) {
                days = "day " + std::to_string(s.monthItem) + " of the month";
            } else if (s.monthItem == month_item::kLastDayButOne) {
                days = "last day but one of the month";
            } else if (s.monthItem == month_item::kLastDay) {
                days = "last day of the month";
            } else if (s.monthItem < month_item::kLastMonday) {
                days = std::string("first ") + kDayNames[s.monthItem - month_item::kFirstMonday] +
                       " of the month";
            } else {
                days =
                    std::string("last ") + kDayNames[s.monthItem - month_item::kLastMonday] + " of the month";
            }
            break;
    }
    std::string text = days;
    if (s.timeRule == TimeRule::Once) {
        text += " at " + HhMm(s.once);
    } else {
        text += " every " + HhMm(s.interval) + " from " + HhMm(s.start) + " to " + HhMm(s.end);
    }
    if (s.background) text += ", background";
    if (s.wait) text += ", wait";
    // Flags are appended in this order, for example "every day at 08:30, background, inactive".
    if (!s.active) text += ", inactive";
    return text;
}

}  // namespace vpk
