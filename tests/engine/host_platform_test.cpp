// The zip libraries, loaded by this test program, work in the program's drive table and current folder
// (handed over through the program's exported platform table), as they stand at each call.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/zip_engine.h"
#include "platform/file_system.h"
#include "platform/host_platform.h"
#include "support/test_support.h"

namespace vpk {
namespace {

namespace fs = std::filesystem;

class HostPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::HostExists(test::InstallDir() + "/libvpkzip.so")) GTEST_SKIP() << "libraries not built";
        savedDrives_ = Fs().Drives();
        savedFolder_ = Fs().CurrentFolder();
        engine_.SetUnattended(true);
        engine_.SetDLLDirectory(test::InstallDir());
    }
    void TearDown() override {
        Fs().SetDriveTable(savedDrives_);
        Fs().SetCurrentFolder(savedFolder_);
    }
    // Maps Q: (a letter no drives.ini of the installation names) onto hostRoot.
    static void MapQ(const std::string& hostRoot) {
        DriveTable drives = Fs().Drives();
        DriveMapping q;
        q.letter = 'Q';
        q.hostRoot = hostRoot;
        drives.Set(q);
        Fs().SetDriveTable(drives);
    }

    test::TempDir dir_;
    DriveTable savedDrives_;
    std::string savedFolder_;
    TZipEngine engine_;
};

TEST_F(HostPlatformTest, TheProgramExportsItsTableUnderAPlainCName) {
    const auto entry = reinterpret_cast<VpkHostPlatformFn>(dlsym(RTLD_DEFAULT, kHostPlatformEntryName));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), VpkHostPlatform());
    EXPECT_EQ(entry()->version, kHostPlatformVersion);
}

TEST_F(HostPlatformTest, LoadedLibrariesUseTheProgramsDriveTableAndCurrentFolderOfEachCall) {
    const std::string first = dir_ / "first";
    const std::string second = dir_ / "second";
    fs::create_directories(first + "/work");
    fs::create_directories(first + "/other");
    fs::create_directories(second);
    test::WriteHostFile(first + "/work/in.txt", "in");
    test::WriteHostFile(first + "/other/more.txt", "more");

    // Adding relative names from Q:\work into Q:\out.zip: only this program's table knows Q:.
    MapQ(first);
    ASSERT_TRUE(Fs().SetCurrentFolder("Q:\\work"));
    engine_.SetZipFileName("Q:\\out.zip");
    engine_.FSpecArgs() = {"in.txt"};
    engine_.AddFiles();
    ASSERT_TRUE(test::HostExists(first + "/out.zip")) << "the library did not write through Q:";
    EXPECT_EQ(engine_.LastCall().done, 1);

    // The current folder changed between calls: the next call takes its files from there.
    ASSERT_TRUE(Fs().SetCurrentFolder("Q:\\other"));
    engine_.FSpecArgs() = {"more.txt"};
    engine_.AddFiles();
    EXPECT_EQ(engine_.LastCall().done, 1);

    // Q: moved to another folder between calls: the unzip library extracts there.
    fs::copy_file(first + "/out.zip", second + "/out.zip");
    MapQ(second);
    engine_.SetZipFileName("Q:\\out.zip");
    engine_.SetExtrBaseDir("Q:\\");
    engine_.FSpecArgs() = {"*.*"};
    engine_.ExtractFiles();
    EXPECT_EQ(test::ReadHostFile(second + "/in.txt"), "in");
    EXPECT_EQ(test::ReadHostFile(second + "/more.txt"), "more");
}

}  // namespace
}  // namespace vpk
