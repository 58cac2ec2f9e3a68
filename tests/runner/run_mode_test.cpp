/*
 * Checks that ClassifyFirstArgument maps each first argument to its run mode: .zip or .exe names
 * open the viewer (checked before .vpk query files), only exact "_REST_A" restores, "tous" in any
 * case runs all queries, and digit strings pick a numbered query. Anything else is unrecognised.
 */
#include "runner/run_mode.h"

#include <gtest/gtest.h>

namespace vpk {
namespace {

TEST(RunModeTest, FirstArgumentSelectsTheMode) {
    struct Case {
        const char* argument;
        RunMode expected;
    };
    const Case cases[] = {
        {"C:\\Save\\backup.zip", RunMode::Viewer},
        {"archive.ZiP", RunMode::Viewer},
        {"x.zip.vpk", RunMode::Viewer},             // the viewer test comes first
        {"C:\\Save\\backup.EXE", RunMode::Viewer},  // a self-extracting archive
        {"setup.exe.vpk", RunMode::QueryFile},
        {".exe", RunMode::Unrecognised},
        {"_REST_A", RunMode::Restore},
        {"_rest_a", RunMode::Unrecognised},  // restore is case-sensitive
        {"tous", RunMode::AllQueries},
        {"TOUS", RunMode::AllQueries},
        {"7", RunMode::NumberedQuery},
        {"007", RunMode::NumberedQuery},
        {"12a", RunMode::Unrecognised},
        {"C:\\VPK\\Vpk\\job.VpK", RunMode::QueryFile},
        {"C:\\VPK\\Vpk\\job", RunMode::Unrecognised},
        {"", RunMode::Unrecognised},
    };
    for (const auto& c : cases) {
        // With true, even an empty argument comes out unrecognised; only false gives the
        // interactive mode.
        EXPECT_EQ(ClassifyFirstArgument(true, c.argument), c.expected) << c.argument;
    }
    EXPECT_EQ(ClassifyFirstArgument(false, ""), RunMode::Interactive);
}

}  // namespace
}  // namespace vpk
