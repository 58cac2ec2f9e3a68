// The schedule page's controls and the line they describe.
#include <gtest/gtest.h>

#include "wizard/schedule_controls.h"

namespace vpk::wizard {
namespace {

// Each row is checked both ways: BuildLine must give the exact text, and ParseLine on that text
// must give back controls equal to the ones built from, with an empty error.
TEST(ScheduleLine, ExamplesBuiltAndParsedBackIdentically) {
    ScheduleControls daily;
    daily.once = {20, 30};
    ScheduleControls week;
    week.dayRule = 'S';
    week.weekDays = {true, false, false, true, false, false, true};
    week.timeRule = 'R';
    week.start = {0, 1};
    week.end = {23, 59};
    week.interval = {0, 15};
    week.background = true;
    week.wait = true;
    ScheduleControls monthly;
    monthly.dayRule = 'M';
    // The month item 44 is written as its two digits; the refused-lines test shows that 00 and 45
    // fall outside what ParseLine accepts.
    monthly.monthItem = 44;
    monthly.once = {8, 5};
    ScheduleControls inactive;
    // Only the active flag differs from the defaults, so the line opens with blanks where the
    // others open with "A", and every other field keeps its default text.
    inactive.active = false;
    const struct {
        ScheduleControls c;
        std::string target, line;
    } rows[] = {
        {daily, "3", "A T J= LMMJVSD P 20:30             NN 3"},
        {week, "C:\\VPK\\Vpk\\Travail.vpk",
         "A S J= L  J  D R 00:01 23:59 00:15 RW C:\\VPK\\Vpk\\Travail.vpk"},
        {monthly, "12", "A M J= 44 mois P 08:05             NN 12"},
        {inactive, "7", "  T J= LMMJVSD P 00:00             NN 7"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(BuildLine(row.c, row.target), row.line);
        std::string error;
        EXPECT_EQ(ParseLine(row.line, error), row.c) << row.line;
        EXPECT_EQ(error, "") << row.line;
    }
    // The once-only line pads the unused time columns with blanks so the codes and the target stay
    // in the same columns as the three-time line: 22 characters up to "20:30", then 13 blanks, "NN
    // ", and a one-character target make 39.
    EXPECT_EQ(BuildLine(daily, "3").size(), 39u);
}

TEST(ScheduleLine, BadLinesAreRefusedWithAReason) {
    for (const char* bad : {
             "A T J= LMMJVSD P 20:30",                    // short
             "A T J= LMMJVSD P 24:00             NN 3",   // hour
             "A T J= LMMJVSD P 20:60             NN 3",   // minute
             "A M J= 00 mois P 08:05             NN 12",  // item 00
             "A M J= 45 mois P 08:05             NN 12",  // item 45
             "A X J= LMMJVSD P 20:30             NN 3",   // day code
             "A T J= LMMJVSD Q 20:30             NN 3",   // time code
             "A T J= LMMJVSD P 20:30             XN 3",   // window code
             "A T J= LMMJVSD P 20:30             NX 3",   // wait code
             "a T J= LMMJVSD P 20:30             NN 3",   // lower-case codes are not codes
             "A T J= LMMJVSD P 2a:30             NN 3",
         }) {
        std::string error;
        // A refused line gives default-constructed controls rather than a partly parsed one,
        // together with a non-empty reason.
        EXPECT_EQ(ParseLine(bad, error), ScheduleControls{}) << bad;
        EXPECT_NE(error, "") << bad;
    }
    std::string error;
    // Two characters give default controls and an empty error, unlike the short line in the list
    // above, which is refused with a reason.
    EXPECT_EQ(ParseLine("A ", error), ScheduleControls{});
    EXPECT_EQ(error, "");
}

// NeverRuns returns an empty string when the rules can fire and a message key when they cannot;
// default controls pass.
TEST(ScheduleLine, RulesThatNeverRun) {
    ScheduleControls c;
    EXPECT_EQ(NeverRuns(c), "");
    c.dayRule = 'S';
    // A week-day rule with no day ticked.
    EXPECT_EQ(NeverRuns(c), "010377");
    c.weekDays[6] = true;
    EXPECT_EQ(NeverRuns(c), "");
    c.timeRule = 'R';
    c.start = {10, 0};
    c.end = {9, 0};
    // A time range whose end comes before its start.
    EXPECT_EQ(NeverRuns(c), "010378");
    c.end = {11, 0};
    c.interval = {1, 0};  // whole hours are intervals too
    EXPECT_EQ(NeverRuns(c), "");
    c.interval = {0, 0};
    // A range with a zero interval gives the same key as the inverted range.
    EXPECT_EQ(NeverRuns(c), "010378");
}

}  // namespace
}  // namespace vpk::wizard
