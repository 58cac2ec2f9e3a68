// Changes of the settings file wake the scheduler once they have settled; other files of the program
// folder do not.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "scheduler/scheduler_events.h"
#include "tests/support/test_support.h"

namespace vpk::test {
namespace {

TEST(SchedulerEvents, SettingsChangeReloadsOnceSettled) {
    FixedClock clock({2026, 3, 17, 10, 30, 0, 0, 3});
    Clock::Install(&clock);
    TempDir folder;
    SchedulerEvents events;
    std::string error;
    ASSERT_TRUE(events.Open(folder.Path(), error)) << error;

    WriteHostFile(folder / "vpk_run.log", "x");
    events.ReadWatch();
    clock.Advance(5000);
    EXPECT_FALSE(events.TakeReload()) << "a file other than the settings";

    // Written by a writer that replaces the file (temporary name, then rename), in another case.
    WriteHostFile(folder / "tmp.ini", "[general]\n");
    std::rename((folder / "tmp.ini").c_str(), (folder / "VORTIPAK.INI").c_str());
    events.ReadWatch();
    clock.Advance(SchedulerEvents::kQuietMs - 1);
    EXPECT_FALSE(events.TakeReload()) << "not settled yet";
    clock.Advance(1);
    EXPECT_TRUE(events.TakeReload());
    EXPECT_FALSE(events.TakeReload()) << "once";
    Clock::Install(nullptr);
}

}  // namespace
}  // namespace vpk::test
