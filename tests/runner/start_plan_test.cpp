#include "runner/start_plan.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vpk {
namespace {

// C: is /home/ann and Z: is /, as a drives.ini would map them; the host paths need not exist.
class StartPlanTest : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = FileSystem::Instance().Drives();
        DriveTable table;
        table.Set({'C', "/home/ann"});
        table.Set({'Z', "/"});
        FileSystem::Instance().SetDriveTable(table);
    }
    void TearDown() override { FileSystem::Instance().SetDriveTable(saved_); }

  private:
    DriveTable saved_;
};

constexpr StartEnvironment kDesktop{true, true, false, false};          // today's build, a display
constexpr StartEnvironment kServer{false, true, false, false};          // no display
constexpr StartEnvironment kAllWindows{true, true, true, true};         // once the viewer and restore land
constexpr StartEnvironment kNoWindowsBuilt{true, false, false, false};  // built without Qt

TEST_F(StartPlanTest, EveryArgumentFormGivesItsMode) {
    struct Case {
        std::vector<std::string> args;
        StartEnvironment environment;
        StartAction action;
        RunMode mode;
        std::string first;  // the first argument as the runner reads it
        bool minimized;
    };
    const Case cases[] = {
        // Batch modes: in the window with a display, in the console without one.
        {{"7"}, kDesktop, StartAction::WindowBatch, RunMode::NumberedQuery, "7", false},
        {{"007"}, kDesktop, StartAction::WindowBatch, RunMode::NumberedQuery, "007", false},
        {{"7"}, kServer, StartAction::ConsoleBatch, RunMode::NumberedQuery, "7", false},
        {{"7"}, kNoWindowsBuilt, StartAction::ConsoleBatch, RunMode::NumberedQuery, "7", false},
        {{"TOUS"}, kDesktop, StartAction::WindowBatch, RunMode::AllQueries, "TOUS", false},
        {{"tous"}, kServer, StartAction::ConsoleBatch, RunMode::AllQueries, "tous", false},
        {{"C:\\Vpk\\job.vpk"},
         kDesktop,
         StartAction::WindowBatch,
         RunMode::QueryFile,
         "C:\\Vpk\\job.vpk",
         false},
        {{"job.VPK"}, kServer, StartAction::ConsoleBatch, RunMode::QueryFile, "job.VPK", false},
        // "/min" in either case, only in second place.
        {{"7", "/min"}, kDesktop, StartAction::WindowBatch, RunMode::NumberedQuery, "7", true},
        {{"7", "/MIN"}, kDesktop, StartAction::WindowBatch, RunMode::NumberedQuery, "7", true},
        {{"7", "/Min"}, kServer, StartAction::ConsoleBatch, RunMode::NumberedQuery, "7", true},
        {{"7", "/minimized"}, kDesktop, StartAction::WindowBatch, RunMode::NumberedQuery, "7", false},
        {{"/min", "7"}, kDesktop, StartAction::Refuse, RunMode::Unrecognised, "/min", false},  // a switch,
                                                                                               // not a path
        // Host paths become virtual before any rule looks at them.
        {{"/home/ann/Vpk/job.vpk"},
         kDesktop,
         StartAction::WindowBatch,
         RunMode::QueryFile,
         "C:\\Vpk\\job.vpk",
         false},
        {{"/srv/saves/7"}, kServer, StartAction::Refuse, RunMode::Unrecognised, "Z:\\srv\\saves\\7", false},
        {{"file:///home/ann/My%20Docs/x.zip"},
         kAllWindows,
         StartAction::Viewer,
         RunMode::Viewer,
         "C:\\My Docs\\x.zip",
         false},
        {{"/home/ann/Archives/old.ZIP"},
         kAllWindows,
         StartAction::Viewer,
         RunMode::Viewer,
         "C:\\Archives\\old.ZIP",
         false},
        {{"/home/ann/vpk/w.vpk", "/min"},
         kServer,
         StartAction::ConsoleBatch,
         RunMode::QueryFile,
         "C:\\vpk\\w.vpk",
         true},
        // The viewer test comes first, on the virtual form.
        {{"C:\\x.zip.vpk"}, kAllWindows, StartAction::Viewer, RunMode::Viewer, "C:\\x.zip.vpk", false},
        // Windows of their own: routed to them when built, refused when not built yet or without a display.
        {{"x.zip"}, kAllWindows, StartAction::Viewer, RunMode::Viewer, "x.zip", false},
        {{"x.zip"}, kDesktop, StartAction::Refuse, RunMode::Viewer, "x.zip", false},
        {{"x.zip"}, kServer, StartAction::Refuse, RunMode::Viewer, "x.zip", false},
        {{"_REST_A"}, kAllWindows, StartAction::Restore, RunMode::Restore, "_REST_A", false},
        {{"_REST_A"}, kDesktop, StartAction::Refuse, RunMode::Restore, "_REST_A", false},
        {{"_REST_A"}, kServer, StartAction::Refuse, RunMode::Restore, "_REST_A", false},
        {{"_rest_a"}, kAllWindows, StartAction::Refuse, RunMode::Unrecognised, "_rest_a", false},
        // No argument: the interactive main window, which needs a display and a build with windows.
        {{}, kDesktop, StartAction::Interactive, RunMode::Interactive, "", false},
        {{}, kServer, StartAction::Refuse, RunMode::Interactive, "", false},
        {{}, kNoWindowsBuilt, StartAction::Refuse, RunMode::Interactive, "", false},
        // Nothing the table knows.
        {{"12a"}, kDesktop, StartAction::Refuse, RunMode::Unrecognised, "12a", false},
        {{""}, kDesktop, StartAction::Refuse, RunMode::Unrecognised, "", false},
        {{"C:\\Vpk\\job"}, kDesktop, StartAction::Refuse, RunMode::Unrecognised, "C:\\Vpk\\job", false},
    };
    for (const Case& c : cases) {
        const std::string what = (c.args.empty() ? std::string("(none)") : c.args.front()) +
                                 (c.args.size() > 1 ? " " + c.args[1] : "") +
                                 " display=" + std::to_string(c.environment.display);
        const StartPlan plan = PlanStart(c.args, c.environment);
        EXPECT_EQ(plan.action, c.action) << what;
        EXPECT_EQ(plan.mode, c.mode) << what;
        EXPECT_EQ(plan.args.empty() ? "" : plan.args.front(), c.first) << what;
        EXPECT_EQ(plan.args.size(), c.args.size()) << what;
        EXPECT_EQ(plan.minimized, c.minimized) << what;
        EXPECT_EQ(plan.message.empty(), c.action != StartAction::Refuse) << what;
    }
}

TEST_F(StartPlanTest, RefusalsSayWhyInOneLine) {
    struct Case {
        std::vector<std::string> args;
        StartEnvironment environment;
        const char* says;
    };
    const Case cases[] = {
        {{}, kServer, "needs a display"},
        {{"x.zip"}, kServer, "needs a display"},
        {{"_REST_A"}, kServer, "needs a display"},
        {{"x.zip"}, kDesktop, "not built yet"},
        {{"_REST_A"}, kDesktop, "not built yet"},
        {{"nothing"}, kDesktop, "\"nothing\" is not a query number"},
    };
    for (const Case& c : cases) {
        const StartPlan plan = PlanStart(c.args, c.environment);
        EXPECT_NE(plan.message.find(c.says), std::string::npos) << plan.message;
        EXPECT_EQ(plan.message.find('\n'), std::string::npos) << plan.message;
    }
}

TEST_F(StartPlanTest, RelativeHostPathsAreTakenFromTheCurrentFolder) {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    const std::string expected = FileSystem::Instance().ToVirtual(std::string(here) + "/saves/x.vpk");
    EXPECT_EQ(VirtualArgument("saves/x.vpk"), expected);
    EXPECT_EQ(VirtualArgument("./saves/../saves/x.vpk"), expected);
    // Not host paths: kept as typed.
    for (const char* kept : {"7", "TOUS", "job.vpk", "C:\\a/b.vpk", "c:x.vpk", "file://server/share/x.zip"})
        EXPECT_EQ(VirtualArgument(kept), kept);
}

}  // namespace
}  // namespace vpk
