// Next due times of schedule lines: every day rule and time rule across month and year ends, leap
// years, both daylight-saving changes (in two zones), series whose end falls on the interval, and how
// many due times a gap holds.
#include <gtest/gtest.h>

#include "model/schedule_line.h"
#include "scheduler_fixture.h"

namespace vpk::test {
namespace {

ScheduleSettings Line(const std::string& fixedPart) {
    const auto parsed = ParseScheduleLine(fixedPart + " 1");
    EXPECT_TRUE(parsed.Ok()) << fixedPart << ": " << DescribeError(parsed);
    return parsed.settings;
}

struct NextCase {
    std::string zone;
    std::string line;   // positions 1-38 without the trailing blank
    std::string after;  // local, or UTC with "Z"
    std::string next;   // UTC, "" for never
};

TEST(ScheduleCalendar, NextDueTime) {
    const NextCase cases[] = {
        // Every day, once: strictly after, month and year ends.
        {"Europe/Paris", "A T J= LMMJVSD P 20:30             NN", "2026-03-17 10:30", "2026-03-17 19:30Z"},
        {"Europe/Paris", "A T J= LMMJVSD P 20:30             NN", "2026-03-17 20:30", "2026-03-18 19:30Z"},
        {"Europe/Paris", "A T J= LMMJVSD P 00:00             NN", "2026-01-31 12:00", "2026-01-31 23:00Z"},
        {"Europe/Paris", "A T J= LMMJVSD P 00:00             NN", "2026-12-31 23:59", "2026-12-31 23:00Z"},
        // Week days (Mon, Thu, Sun), from Tuesday 17 March 2026.
        {"UTC", "A S J= L  J  D P 07:00             NN", "2026-03-17 10:30", "2026-03-19 07:00Z"},
        {"UTC", "A S J= L  J  D P 07:00             NN", "2026-03-19 07:00", "2026-03-22 07:00Z"},
        {"UTC", "A S J= L  J  D P 07:00             NN", "2026-03-22 08:00", "2026-03-23 07:00Z"},
        // Monthly: a day, the last day and the last day but one (leap and common Februaries, a 30-day month).
        {"UTC", "A M J= 01 mois P 06:00             NN", "2026-01-31 12:00", "2026-02-01 06:00Z"},
        {"UTC", "A M J= 28 mois P 06:00             NN", "2026-02-01 00:00", "2026-02-28 06:00Z"},
        {"UTC", "A M J= 30 mois P 06:00             NN", "2024-02-01 00:00", "2024-02-29 06:00Z"},
        {"UTC", "A M J= 30 mois P 06:00             NN", "2025-02-01 00:00", "2025-02-28 06:00Z"},
        {"UTC", "A M J= 29 mois P 06:00             NN", "2024-02-01 00:00", "2024-02-28 06:00Z"},
        {"UTC", "A M J= 29 mois P 06:00             NN", "2025-02-01 00:00", "2025-02-27 06:00Z"},
        {"UTC", "A M J= 29 mois P 06:00             NN", "2026-04-01 00:00", "2026-04-29 06:00Z"},
        {"UTC", "A M J= 30 mois P 06:00             NN", "2026-04-30 06:00", "2026-05-31 06:00Z"},
        {"UTC", "A M J= 30 mois P 06:00             NN", "2026-12-31 07:00", "2027-01-31 06:00Z"},
        // First and last week days of the month (1 March 2026 is a Sunday).
        {"UTC", "A M J= 31 mois P 06:00             NN", "2026-03-01 00:00", "2026-03-02 06:00Z"},
        {"UTC", "A M J= 37 mois P 06:00             NN", "2026-03-01 00:00", "2026-03-01 06:00Z"},
        {"UTC", "A M J= 37 mois P 06:00             NN", "2026-03-01 06:00", "2026-04-05 06:00Z"},
        {"UTC", "A M J= 38 mois P 06:00             NN", "2026-03-01 00:00", "2026-03-30 06:00Z"},
        {"UTC", "A M J= 44 mois P 08:05             NN", "2026-03-01 00:00", "2026-03-29 08:05Z"},
        {"UTC", "A M J= 42 mois P 06:00             NN", "2024-02-01 00:00", "2024-02-23 06:00Z"},
        // Series: the end is included when it falls on the interval, not otherwise.
        {"UTC", "A T J= LMMJVSD R 08:00 09:00 00:30 NN", "2026-03-17 08:30", "2026-03-17 09:00Z"},
        {"UTC", "A T J= LMMJVSD R 08:00 09:00 00:30 NN", "2026-03-17 09:00", "2026-03-18 08:00Z"},
        {"UTC", "A T J= LMMJVSD R 08:00 09:00 00:25 NN", "2026-03-17 08:50", "2026-03-18 08:00Z"},
        {"UTC", "A T J= LMMJVSD R 08:00 08:10 01:00 NN", "2026-03-17 08:00", "2026-03-18 08:00Z"},
        {"UTC", "A T J= LMMJVSD R 00:00 23:59 01:00 NN", "2026-03-17 22:00", "2026-03-17 23:00Z"},
        // Spring change, Paris (29 March 2026, 02:00 CET → 03:00 CEST): a missing time runs at 03:00.
        {"Europe/Paris", "A T J= LMMJVSD P 02:30             NN", "2026-03-28 12:00", "2026-03-29 01:00Z"},
        {"Europe/Paris", "A T J= LMMJVSD P 02:30             NN", "2026-03-29 01:00Z", "2026-03-30 00:30Z"},
        {"Europe/Paris", "A M J= 44 mois P 02:00             NN", "2026-03-01 00:00", "2026-03-29 01:00Z"},
        {"Europe/Paris", "A T J= LMMJVSD R 01:00 04:00 00:15 NN", "2026-03-29 01:45", "2026-03-29 01:00Z"},
        {"Europe/Paris", "A T J= LMMJVSD R 01:00 04:00 00:15 NN", "2026-03-29 01:00Z", "2026-03-29 01:15Z"},
        // Autumn change, Paris (25 October 2026, 03:00 CEST → 02:00 CET): a doubled time runs once, first.
        {"Europe/Paris", "A T J= LMMJVSD P 02:30             NN", "2026-10-24 12:00", "2026-10-25 00:30Z"},
        {"Europe/Paris", "A T J= LMMJVSD P 02:30             NN", "2026-10-25 00:30Z", "2026-10-26 01:30Z"},
        {"Europe/Paris", "A T J= LMMJVSD R 02:00 03:00 00:30 NN", "2026-10-25 00:30Z", "2026-10-25 02:00Z"},
        // The same in New York (8 March and 1 November 2026).
        {"America/New_York", "A T J= LMMJVSD P 02:30             NN", "2026-03-07 12:00",
         "2026-03-08 07:00Z"},
        {"America/New_York", "A T J= LMMJVSD P 01:30             NN", "2026-10-31 12:00",
         "2026-11-01 05:30Z"},
        // Lines that can never run have no next time.
        {"UTC", "A S J=         P 07:00             NN", "2026-03-17 10:30", ""},
        {"UTC", "A T J= LMMJVSD R 09:00 08:00 00:15 NN", "2026-03-17 10:30", ""},
    };
    for (const auto& c : cases) {
        ZoneScope zone(c.zone);
        const auto next = NextDueTime(Line(c.line), At(c.after));
        EXPECT_EQ(next ? Utc(*next) : std::string(), c.next)
            << c.zone << " " << c.line << " after " << c.after;
    }
}

TEST(ScheduleCalendar, DaylightSavingDaysNeitherDoubleNorSkipBeyondTheMissingHour) {
    ZoneScope zone("Europe/Paris");
    const ScheduleSettings quarterHours = Line("A T J= LMMJVSD R 01:00 04:00 00:15 NN");
    // Spring: 13 wall times, the four of the missing hour land on 03:00 with the 03:00 run: 9 runs.
    EXPECT_EQ(DueTimesBetween(quarterHours, At("2026-03-28 12:00"), At("2026-03-29 12:00")).count, 9);
    // Autumn: 13 wall times, each once, although 02:00-02:59 happens twice.
    EXPECT_EQ(DueTimesBetween(quarterHours, At("2026-10-24 12:00"), At("2026-10-25 12:00")).count, 13);
    // A plain day.
    EXPECT_EQ(DueTimesBetween(quarterHours, At("2026-03-17 12:00"), At("2026-03-18 12:00")).count, 13);
}

TEST(ScheduleCalendar, GapsOfADayAndOfAWeek) {
    ZoneScope zone("Europe/Paris");
    struct Case {
        std::string line, from, to;
        int count;
        std::string last;  // UTC
    };
    const Case cases[] = {
        {"A T J= LMMJVSD P 20:30             NN", "2026-03-17 10:00", "2026-03-18 10:00", 1,
         "2026-03-17 19:30Z"},
        {"A T J= LMMJVSD P 20:30             NN", "2026-03-17 10:00", "2026-03-24 10:00", 7,
         "2026-03-23 19:30Z"},
        {"A S J= L  J  D P 07:00             NN", "2026-03-17 10:00", "2026-03-24 10:00", 3,
         "2026-03-23 06:00Z"},
        {"A M J= 44 mois P 08:05             NN", "2026-03-17 10:00", "2026-03-24 10:00", 0, ""},
        {"A T J= LMMJVSD R 00:00 23:59 00:01 NN", "2026-03-17 10:00", "2026-03-18 10:00", 1440,
         "2026-03-18 09:00Z"},
    };
    for (const auto& c : cases) {
        const DueWindow due = DueTimesBetween(Line(c.line), At(c.from), At(c.to));
        EXPECT_EQ(due.count, c.count) << c.line << " " << c.from << " → " << c.to;
        EXPECT_EQ(due.count ? Utc(due.last) : std::string(), c.last) << c.line;
    }
}

TEST(ScheduleCalendar, LastDueTime) {
    ZoneScope zone("Europe/Paris");
    EXPECT_EQ(Utc(*LastDueTime(Line("A T J= LMMJVSD P 20:30             NN"), At("2026-03-17 20:29"))),
              "2026-03-16 19:30Z");
    EXPECT_EQ(Utc(*LastDueTime(Line("A T J= LMMJVSD P 20:30             NN"), At("2026-03-17 20:30"))),
              "2026-03-17 19:30Z");
    EXPECT_EQ(Utc(*LastDueTime(Line("A M J= 30 mois P 06:00             NN"), At("2026-03-17 20:30"))),
              "2026-02-28 05:00Z");
}

}  // namespace
}  // namespace vpk::test
