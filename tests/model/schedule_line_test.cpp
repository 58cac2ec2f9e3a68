// The schedule line: the documented example lines read and written back byte for byte, every field and
// all 44 monthly items, and damaged lines reported with the faulty position instead of guessed.
#include <gtest/gtest.h>

#include "model/schedule_line.h"

namespace vpk {
namespace {

// One documented line, the settings it parses to and its target. The test also builds the line
// from these two and expects the same bytes back.
struct ExampleLine {
    std::string line;
    ScheduleSettings settings;
    std::string target;
};

// Each settings value starts from the defaults, which the inactive example shows: every day, once
// at 00:00, no background and no wait. Only the fields that differ from these are set here.
std::vector<ExampleLine> Examples() {
    ScheduleSettings daily;
    daily.once = {20, 30};

    ScheduleSettings weekly;
    weekly.dayRule = DayRule::WeekDays;
    // Index 0 is Monday. The letters LMMJVSD occupy positions 8 to 14 and a day that is off is a
    // blank, so this gives L, J and D.
    weekly.weekDays = {true, false, false, true, false, false, true};
    weekly.timeRule = TimeRule::Repeated;
    weekly.start = {0, 1};
    weekly.end = {23, 59};
    weekly.interval = {0, 15};
    // Written as R and W at positions 36 and 37, and N when false.
    weekly.background = true;
    weekly.wait = true;

    ScheduleSettings monthly;
    monthly.dayRule = DayRule::Monthly;
    // Two digits at positions 8 and 9, followed by the fixed text mois.
    monthly.monthItem = 44;
    monthly.once = {8, 5};

    ScheduleSettings inactive;
    inactive.active = false;

    return {
        {"A T J= LMMJVSD P 20:30             NN 3", daily, "3"},
        {"A S J= L  J  D R 00:01 23:59 00:15 RW C:\\VPK\\Vpk\\Travail.vpk", weekly,
         "C:\\VPK\\Vpk\\Travail.vpk"},
        {"A M J= 44 mois P 08:05             NN 12", monthly, "12"},
        {"  T J= LMMJVSD P 00:00             NN 7", inactive, "7"},
    };
}

// Parsing must give the settings and the target, and building from them must give back the line,
// padding included.
TEST(ScheduleLine, ExampleLinesReadAndWriteBackExactly) {
    for (const auto& example : Examples()) {
        const ParsedScheduleLine parsed = ParseScheduleLine(example.line);
        ASSERT_TRUE(parsed.Ok()) << example.line << ": " << DescribeError(parsed);
        EXPECT_EQ(parsed.settings, example.settings) << example.line;
        EXPECT_EQ(parsed.target, example.target);
        EXPECT_EQ(BuildScheduleLine(example.settings, example.target), example.line);
    }
}

// Every month item from 1 to month_item::kCount, and each single week day, goes through build and
// then parse.
TEST(ScheduleLine, EveryMonthlyItemAndWeekDayRoundTrips) {
    for (int item = 1; item <= month_item::kCount; ++item) {
        ScheduleSettings s;
        s.dayRule = DayRule::Monthly;
        s.monthItem = item;
        const std::string line = BuildScheduleLine(s, "1");
        // 38 columns of fields, then the one-character target.
        ASSERT_EQ(line.size(), 39u);
        const auto parsed = ParseScheduleLine(line);
        ASSERT_TRUE(parsed.Ok()) << line;
        EXPECT_EQ(parsed.settings.monthItem, item);
    }
    for (int day = 0; day < 7; ++day) {
        ScheduleSettings s;
        s.dayRule = DayRule::WeekDays;
        s.weekDays[day] = true;
        const auto parsed = ParseScheduleLine(BuildScheduleLine(s, "1"));
        ASSERT_TRUE(parsed.Ok());
        EXPECT_EQ(parsed.settings.weekDays, s.weekDays) << day;
    }
}

// The line starts at the day code. The two missing columns are read as a blank active code, so the
// line comes out inactive.
TEST(ScheduleLine, InactiveLineThatLostItsLeadingBlanksIsRepadded) {
    const auto parsed = ParseScheduleLine("S J= L  J  D R 00:01 23:59 00:15 RW C:\\VPK\\Vpk\\Travail.vpk");
    ASSERT_TRUE(parsed.Ok()) << DescribeError(parsed);
    EXPECT_FALSE(parsed.settings.active);
    EXPECT_TRUE(parsed.settings.wait);
    EXPECT_EQ(parsed.target, "C:\\VPK\\Vpk\\Travail.vpk");
}

// With day code T the week-day columns are fixed text too, and with time code P so are the end and
// interval columns. The colon at 20 is not checked.
TEST(ScheduleLine, FixedTextsAreIgnoredTargetKeptAsWritten) {
    // Positions 2, 4-15, 17, 20, 23-35 and 38 hold fixed texts.
    const std::string line = "AxT" + std::string(12, 'x') + "Px20-30" + std::string(13, 'x') + "NNx" +
                             "C:\\Mes documents\\é x.vpk";
    // Index 35 is position 36, the window code, so every field sits where the parser reads it.
    ASSERT_EQ(line.find("NN"), 35u);
    const auto parsed = ParseScheduleLine(line);
    ASSERT_TRUE(parsed.Ok()) << DescribeError(parsed);
    EXPECT_EQ(parsed.settings.once, (ClockTime{20, 30}));
    EXPECT_EQ(parsed.target, "C:\\Mes documents\\é x.vpk");
}

// Positions are 1-based and name the first column of the faulty field. The settings come back as
// ResetSchedule(), never half-read, and each error has a text.
TEST(ScheduleLine, DamagedLinesNameTheFieldAndKeepResetValues) {
    struct Case {
        std::string line;
        ScheduleLineError error;
        std::size_t position;
    };
    // A line that stops before position 39 is TooShort, and blanks there are EmptyTarget. Codes
    // are case-sensitive. Month items run from 01 to 44 in two digits. Times need two digits each,
    // with hours up to 23 and minutes up to 59.
    const Case cases[] = {
        {"", ScheduleLineError::TooShort, 1},
        {"A T J= LMMJVSD P 20:30             NN ", ScheduleLineError::TooShort, 39},
        {"A T J= LMMJVSD P 20:30             NN    ", ScheduleLineError::EmptyTarget, 39},
        {"a T J= LMMJVSD P 20:30             NN 3", ScheduleLineError::ActiveCode, 1},
        {"A t J= LMMJVSD P 20:30             NN 3", ScheduleLineError::DayCode, 3},
        {"A X J= LMMJVSD P 20:30             NN 3", ScheduleLineError::DayCode, 3},
        {"A S J= l  J  D P 20:30             NN 3", ScheduleLineError::WeekDayLetter, 8},
        {"A S J= LM JX D P 20:30             NN 3", ScheduleLineError::WeekDayLetter, 12},
        {"A M J= 00 mois P 20:30             NN 3", ScheduleLineError::MonthItemRange, 8},
        {"A M J= 45 mois P 20:30             NN 3", ScheduleLineError::MonthItemRange, 8},
        {"A M J=  4 mois P 20:30             NN 3", ScheduleLineError::MonthItemDigits, 8},
        {"A T J= LMMJVSD p 20:30             NN 3", ScheduleLineError::TimeCode, 16},
        {"A T J= LMMJVSD P 99:30             NN 3", ScheduleLineError::TimeRange, 18},
        {"A T J= LMMJVSD P 20:60             NN 3", ScheduleLineError::TimeRange, 18},
        {"A T J= LMMJVSD P 2:30              NN 3", ScheduleLineError::TimeDigits, 18},
        {"A T J= LMMJVSD R 00:01 24:00 00:15 NN 3", ScheduleLineError::TimeRange, 24},
        {"A T J= LMMJVSD R 00:01 23:59 00:1x NN 3", ScheduleLineError::TimeDigits, 30},
        {"A T J= LMMJVSD P 20:30             rN 3", ScheduleLineError::WindowCode, 36},
        {"A T J= LMMJVSD P 20:30             Nw 3", ScheduleLineError::WaitCode, 37},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseScheduleLine(c.line);
        EXPECT_EQ(parsed.error, c.error) << c.line;
        EXPECT_EQ(parsed.position, c.position) << c.line;
        EXPECT_EQ(parsed.settings, ResetSchedule()) << c.line;
        EXPECT_FALSE(DescribeError(parsed).empty());
    }
}

// These lines parse. FindScheduleProblem then tells why the settings can never run, or gives
// nullopt when they can.
TEST(ScheduleLine, LinesThatCanNeverRun) {
    struct Case {
        std::string line;
        std::optional<ScheduleProblem> problem;
    };
    const Case cases[] = {
        {"A S J=         P 20:30             NN 3", ScheduleProblem::NoWeekDay},
        {"A T J= LMMJVSD R 08:00 09:00 00:00 NN 3", ScheduleProblem::ZeroInterval},
        {"A T J= LMMJVSD R 09:00 08:00 00:15 NN 3", ScheduleProblem::EndBeforeStart},
        // Whole-hour intervals are valid, and a start equal to the end runs once.
        {"A T J= LMMJVSD R 08:00 20:00 01:00 NN 3", std::nullopt},
        {"A T J= LMMJVSD R 08:00 08:00 00:15 NN 3", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseScheduleLine(c.line);
        ASSERT_TRUE(parsed.Ok()) << c.line;
        EXPECT_EQ(FindScheduleProblem(parsed.settings), c.problem) << c.line;
    }
}

// The weekly text lists the days Monday first, then the interval, the range and the R and W flags.
TEST(ScheduleLine, Descriptions) {
    const auto examples = Examples();
    EXPECT_EQ(DescribeSchedule(examples[0].settings), "every day at 20:30");
    EXPECT_EQ(DescribeSchedule(examples[1].settings),
              "Mon Thu Sun every 00:15 from 00:01 to 23:59, background, wait");
    EXPECT_EQ(DescribeSchedule(examples[2].settings), "last Sunday of the month at 08:05");
    ScheduleSettings s;
    s.dayRule = DayRule::Monthly;
    s.monthItem = 29;
    EXPECT_EQ(DescribeSchedule(s), "last day but one of the month at 00:00");
    s.monthItem = 31;
    EXPECT_EQ(DescribeSchedule(s), "first Monday of the month at 00:00");
}

}  // namespace
}  // namespace vpk
