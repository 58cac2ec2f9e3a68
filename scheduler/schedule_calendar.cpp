#include "scheduler/schedule_calendar.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

namespace vpk {

namespace {

using namespace std::chrono;

constexpr std::int64_t kDay = 86400;
// No zone shifts its clock by this much at once: wall times further than this from a bound are
// certainly outside it, whatever the offsets.
constexpr std::int64_t kShiftBound = 3 * 3600;
constexpr int kLookDays = 400;

long GmtOffset(std::int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm.tm_gmtoff;
}

// Days since the epoch of a civil date.
std::int64_t DayNumber(const year_month_day& date) {
    return sys_days(date).time_since_epoch().count();
}

year_month_day LocalDate(std::int64_t t) {
    const std::int64_t local = t + GmtOffset(t);
    std::int64_t days = local / kDay;
    if (local % kDay < 0) --days;
    return year_month_day(sys_days(std::chrono::days(days)));
}

bool DayMatches(const ScheduleSettings& s, const year_month_day& date) {
    const int mondayIndex = static_cast<int>(weekday(sys_days(date)).iso_encoding()) - 1;  // 0 = Monday
    const int day = static_cast<int>(static_cast<unsigned>(date.day()));
    const int last = static_cast<int>(
        static_cast<unsigned>(year_month_day_last(date.year(), month_day_last(date.month())).day()));
    switch (s.dayRule) {
        case DayRule::EveryDay:
            return true;
        case DayRule::WeekDays:
            return s.weekDays[mondayIndex];
        case DayRule::Monthly:
            if (s.monthItem < month_item::kLastDayButOne) return day == s.monthItem;
            if (s.monthItem == month_item::kLastDayButOne) return day == last - 1;
            if (s.monthItem == month_item::kLastDay) return day == last;
            if (s.monthItem < month_item::kLastMonday)
                return day <= 7 && mondayIndex == s.monthItem - month_item::kFirstMonday;
            return day > last - 7 && mondayIndex == s.monthItem - month_item::kLastMonday;
    }
    return false;
}

// Minutes after midnight at which a matching day is due, in order.
std::vector<int> DayMinutes(const ScheduleSettings& s) {
    if (s.timeRule == TimeRule::Once) return {s.once.Minutes()};
    std::vector<int> minutes;
    for (int m = s.start.Minutes(); m <= s.end.Minutes(); m += s.interval.Minutes()) minutes.push_back(m);
    return minutes;
}

// Calls visit(t) for every due time in (from, to] in order until it returns false; false when stopped.
bool ForEachDue(const ScheduleSettings& s, std::int64_t from, std::int64_t to,
                const std::function<bool(std::int64_t)>& visit) {
    if (FindScheduleProblem(s) || to <= from) return true;
    const std::vector<int> minutes = DayMinutes(s);
    const std::int64_t fromNaive = from + GmtOffset(from);
    const std::int64_t toNaive = to + GmtOffset(to);
    // Start a day early: a wall time of the day before may map after `from` (never by more than a gap).
    const std::int64_t firstDay = DayNumber(LocalDate(from)) - 1;
    for (std::int64_t dayNumber = firstDay;; ++dayNumber) {
        if (dayNumber * kDay > toNaive + kShiftBound) return true;
        const year_month_day date{sys_days(std::chrono::days(dayNumber))};
        if (!DayMatches(s, date)) continue;
        std::int64_t lastSeen = from;
        for (int m : minutes) {
            const std::int64_t naive = dayNumber * kDay + m * 60;
            if (naive < fromNaive - kShiftBound) continue;
            if (naive > toNaive + kShiftBound) return true;
            const std::int64_t t = WallTimeToUnix(
                static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                static_cast<int>(static_cast<unsigned>(date.day())), m / 60, m % 60);
            // Wall times inside a spring gap all land on its end: one run there, not several.
            if (t <= from || t > to || t <= lastSeen) continue;
            lastSeen = t;
            if (!visit(t)) return false;
        }
    }
}

}  // namespace

std::int64_t WallTimeToUnix(int year, int month, int day, int hour, int minute) {
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    const std::int64_t naive = DayNumber(date) * kDay + hour * 3600 + minute * 60;
    const long before = GmtOffset(naive - kDay), after = GmtOffset(naive + kDay);
    const std::int64_t tBefore = naive - before, tAfter = naive - after;
    const bool beforeValid = tBefore + GmtOffset(tBefore) == naive;
    const bool afterValid = tAfter + GmtOffset(tAfter) == naive;
    if (beforeValid && afterValid) return std::min(tBefore, tAfter);  // overlap: the first occurrence
    if (beforeValid) return tBefore;
    if (afterValid) return tAfter;
    // A gap: the wall time does not exist. Find the change of offset between the two candidates; the
    // first minute after the gap is the moment of the change.
    std::int64_t lo = std::min(tBefore, tAfter), hi = std::max(tBefore, tAfter);
    const long loOffset = GmtOffset(lo);
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        (GmtOffset(mid) == loOffset ? lo : hi) = mid;
    }
    return (hi + 59) / 60 * 60;
}

std::optional<std::int64_t> NextDueTime(const ScheduleSettings& s, std::int64_t after) {
    if (FindScheduleProblem(s)) return std::nullopt;
    std::optional<std::int64_t> found;
    ForEachDue(s, after, after + kLookDays * kDay, [&](std::int64_t t) {
        found = t;
        return false;
    });
    return found;
}

std::optional<std::int64_t> LastDueTime(const ScheduleSettings& s, std::int64_t atOrBefore) {
    if (FindScheduleProblem(s)) return std::nullopt;
    // Widen the look-back window step by step: most schedules are due within a day or a month.
    for (std::int64_t span : {2 * kDay, 35 * kDay, kLookDays * kDay}) {
        std::optional<std::int64_t> found;
        ForEachDue(s, atOrBefore - span, atOrBefore, [&](std::int64_t t) {
            found = t;
            return true;
        });
        if (found) return found;
    }
    return std::nullopt;
}

DueWindow DueTimesBetween(const ScheduleSettings& s, std::int64_t from, std::int64_t to, int limit) {
    DueWindow window;
    ForEachDue(s, from, to, [&](std::int64_t t) {
        ++window.count;
        window.last = t;
        return window.count < limit;
    });
    return window;
}

}  // namespace vpk
