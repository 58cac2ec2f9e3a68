// The repair as the window and the vpk tool run it, on files of a temporary installation.
#include "repair/zip_fix_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "zip_fixture.h"

namespace vpk {
namespace {

// The text lookup returns "<key>", so the logs show which message key was used. Key 000760 also
// gets two %d places, so its counts are visible, for example "<000760 2/3>".
struct Recorder {
    std::vector<std::string> lines;
    std::vector<std::string> boxes;
    ZipFixRun Run() {
        return ZipFixRun(
            [](std::string_view key) { return "<" + std::string(key) + (key == "000760" ? " %d/%d>" : ">"); },
            [this](const std::string& line) { lines.push_back(line); },
            [this](const std::string& text) { boxes.push_back(text); });
    }
};

// Each test gets a fresh installation. Host maps a name on drive C to its host path.
class ZipFixRunTest : public ::testing::Test {
  protected:
    test::TestInstallation installation;
    std::string Host(const std::string& name) const { return installation.DriveHost('C') + "/" + name; }
};

TEST_F(ZipFixRunTest, RepairsIntoTheDestinationAndLogsEveryEntry) {
    test::ZipBuilder zip;
    zip.Add({.name = "a.txt", .data = "alpha"})
        .Add({.name = "bad\x01name", .data = "b"})
        .Add({.name = std::string(120, 'c'), .data = "gamma"});
    // An older file at the destination must be replaced by the repair.
    test::WriteHostFile(Host("save/backup.zip"), zip.Local());
    test::WriteHostFile(Host("save/backupSOS.zip"), "old contents");
    Recorder recorder;
    auto run = recorder.Run();
    // The source is named in capitals and the destination in lower case; both still resolve to the
    // same lower-case host files.
    ASSERT_EQ(run.ZipFix("C:\\SAVE\\BACKUP.ZIP", "C:\\save\\backupSOS.zip"), ZipFixRun::Outcome::Repaired)
        << (recorder.boxes.empty() ? "" : recorder.boxes[0]);
    // Every rejected header is listed with its reason; a long name is no reason.
    EXPECT_EQ(recorder.lines,
              (std::vector<std::string>{"a.txt\t<000755>",
                                        "??filename??\t<000750> (the name holds control characters)",
                                        std::string(120, 'c') + "\t<000755>", "", "<000760 2/3>"}));
    EXPECT_TRUE(recorder.boxes.empty());
    // Python must read the written destination and find the two kept entries.
    const auto listed = test::ListWithPython(Host("save/backupSOS.zip"));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 2u);
    // Counters start again with every repair.
    recorder.lines.clear();
    // The same run object is used again, and the counts come out 2/3 again, not summed with the
    // first run.
    ASSERT_EQ(run.ZipFix("C:\\save\\backup.zip", "C:\\save\\backupSOS.zip"), ZipFixRun::Outcome::Repaired);
    EXPECT_EQ(recorder.lines.back(), "<000760 2/3>");
}

TEST_F(ZipFixRunTest, NothingKeptWritesNothingAndKeepsAnEarlierRepair) {
    const std::string earlier = test::ZipBuilder().Add({.name = "saved.txt", .data = "s"}).Finish();
    test::WriteHostFile(Host("badSOS.zip"), earlier);
    struct Case {
        const char* what;
        std::string input;
        const char* counts;
    } cases[] = {
        {"no header at all", std::string(5000, 'j'), "<000760 0/0>"},
        {"only implausible headers",
         test::ZipBuilder().Add({.name = "x.txt", .data = "y", .storedCompressedSize = 1u << 30}).Local(),
         "<000760 0/1>"},
    };
    for (const auto& c : cases) {
        test::WriteHostFile(Host("bad.zip"), c.input);
        Recorder recorder;
        auto run = recorder.Run();
        // With nothing kept, the earlier badSOS.zip must keep its bytes.
        EXPECT_EQ(run.ZipFix("C:\\bad.zip", "C:\\badSOS.zip"), ZipFixRun::Outcome::NothingKept) << c.what;
        EXPECT_EQ(recorder.lines.back(), c.counts) << c.what;
        EXPECT_EQ(test::ReadHostFile(Host("badSOS.zip")), earlier) << c.what;
    }
    std::string listing;
    // The drive must hold only the two files, with no leftover output.
    test::RunShell("ls -A " + installation.DriveHost('C'), &listing);
    EXPECT_EQ(listing, "bad.zip\nbadSOS.zip\n");
}

TEST_F(ZipFixRunTest, ALinkToTheSourceIsTheSource) {
    const std::string archive = test::ZipBuilder().Add({.name = "a.txt", .data = "alpha"}).Local();
    test::WriteHostFile(Host("backup.zip"), archive);
    // A symbolic link and a hard link to the source are both the source itself.
    test::RunShell("ln -s " + Host("backup.zip") + " " + Host("link.zip") + " && ln " + Host("backup.zip") +
                   " " + Host("hard.zip"));
    Recorder recorder;
    auto run = recorder.Run();
    EXPECT_EQ(run.ZipFix("C:\\backup.zip", "C:\\link.zip"), ZipFixRun::Outcome::Failed);
    EXPECT_EQ(run.ZipFix("C:\\backup.zip", "C:\\hard.zip"), ZipFixRun::Outcome::Failed);
    // Both refused runs must leave the source untouched.
    EXPECT_EQ(test::ReadHostFile(Host("backup.zip")), archive);
}

TEST_F(ZipFixRunTest, AStopDuringTheScanWritesNothing) {
    test::WriteHostFile(Host("backup.zip"),
                        test::ZipBuilder().Add({.name = "a.txt", .data = "alpha"}).Local());
    test::WriteHostFile(Host("backupSOS.zip"), "keep me");
    Recorder recorder;
    auto run = recorder.Run();
    std::vector<int> percents;
    // The first progress report stops the run, so the scan never reaches the writing step.
    run.SetProgress([&](int percent) {
        percents.push_back(percent);
        run.Stop();
    });
    EXPECT_EQ(run.ZipFix("C:\\backup.zip", "C:\\backupSOS.zip"), ZipFixRun::Outcome::Stopped);
    EXPECT_FALSE(percents.empty());
    EXPECT_EQ(test::ReadHostFile(Host("backupSOS.zip")), "keep me");
}

TEST_F(ZipFixRunTest, RefusalsLeaveTheDestinationAlone) {
    test::WriteHostFile(Host("backup.zip"),
                        test::ZipBuilder().Add({.name = "a.txt", .data = std::string(4000, 'a')}).Local());
    test::WriteHostFile(Host("backupSOS.zip"), "keep me");
    // Adds a removable drive A so that a destination on it is checked for room, not drive C, which
    // holds the source.
    installation.AddDrive('A', "removable", 1000);
    installation.Apply();
    Recorder recorder;
    auto run = recorder.Run();
    // A missing source is refused without a message box and without creating the destination.
    EXPECT_EQ(run.ZipFix("C:\\missing.zip", "C:\\missingSOS.zip"), ZipFixRun::Outcome::SourceMissing);
    EXPECT_FALSE(test::HostExists(Host("missingSOS.zip")));
    // The destination drive is the one that needs the room.
    EXPECT_EQ(run.ZipFix("C:\\backup.zip", "A:\\backupSOS.zip"), ZipFixRun::Outcome::NotEnoughSpace);
    // Only the space refusal has shown a box so far.
    EXPECT_EQ(recorder.boxes, std::vector<std::string>{"<000745>"});
    EXPECT_FALSE(test::HostExists(installation.DriveHost('A') + "/backupSOS.zip"));
    // Never over the source itself, and a destination folder that does not exist fails cleanly.
    EXPECT_EQ(run.ZipFix("C:\\backup.zip", "C:\\BACKUP.ZIP"), ZipFixRun::Outcome::Failed);
    EXPECT_EQ(run.ZipFix("C:\\backup.zip", "C:\\nowhere\\backupSOS.zip"), ZipFixRun::Outcome::Failed);
    // The two failures each add one box to the space box.
    EXPECT_EQ(recorder.boxes.size(), 3u);
    EXPECT_EQ(test::ReadHostFile(Host("backupSOS.zip")), "keep me");
    // No refusal writes any log line.
    EXPECT_TRUE(recorder.lines.empty());
}

}  // namespace
}  // namespace vpk

namespace vpk {
namespace {

TEST(RepairVerbTest, VpkcliKeepsAnEarlierRepairAndLongNames) {
    test::TempDir dir;
    const std::string vpkcli = test::InstallDir() + "/vpkcli";
    const std::string earlier = test::ZipBuilder().Add({.name = "saved.txt", .data = "s"}).Finish();
    test::WriteHostFile(dir / "badSOS.zip", earlier);
    test::WriteHostFile(dir / "bad.zip", std::string(5000, 'j'));
    std::string out;
    // A repair that keeps nothing exits with status 1 and leaves the earlier result alone.
    EXPECT_EQ(test::RunShell(vpkcli + " repair " + dir / "bad.zip", &out), 1) << out;
    EXPECT_EQ(test::ReadHostFile(dir / "badSOS.zip"), earlier);

    const std::string longName = "com/example/" + std::string(100, 'd') + "/Deep.class";
    test::WriteHostFile(dir / "lib.jar",
                        test::ZipBuilder()
                            .Add({.name = longName, .data = "class"})
                            .Add({.name = "gone.txt", .data = "y", .storedCompressedSize = 1u << 30})
                            .Local());
    // The default destination replaces ".jar" with the suffix, giving libSOS.zip. The long name is
    // kept, and the rejected entry is logged with its reason.
    ASSERT_EQ(test::RunShell(vpkcli + " repair " + dir / "lib.jar", &out), 0) << out;
    EXPECT_NE(out.find("gone.txt\t"), std::string::npos) << out;
    EXPECT_NE(out.find("(the data runs past the end of the file)"), std::string::npos) << out;
    const auto listed = test::ListWithPython(dir / "libSOS.zip");
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
}

}  // namespace
}  // namespace vpk
