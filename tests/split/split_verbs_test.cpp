// vpkcli split and vpkcli restore end to end, through the built program.
#include <gtest/gtest.h>

#include <string>

#include "split_test_support.h"
#include "support/test_support.h"

namespace vpk::test {
namespace {

// The vpkcli binary in the install folder the tests run against.
std::string Vpk() {
    return InstallDir() + "/vpkcli";
}

TEST(SplitVerbsTest, SplitThenRestoreGivesTheFileBack) {
    TempDir dir;
    WriteHostFile(dir / "src/big.zip", NoiseBytes(100000));
    std::string out;
    // stdin comes from /dev/null, so any question reads end of input instead of waiting.
    ASSERT_EQ(
        RunShell(Vpk() + " split " + dir / "src/big.zip" + " " + dir / "cut" + " --size 40000 </dev/null",
                 &out),
        0)
        << out;
    // The set ends at big.004; no fifth piece is written.
    EXPECT_TRUE(HostExists(dir / "cut/big.004"));
    EXPECT_FALSE(HostExists(dir / "cut/big.005"));
    ASSERT_EQ(RunShell(Vpk() + " restore " + dir / "cut/big.001" + " " + dir / "back" + " </dev/null", &out),
              0)
        << out;
    // The file comes back under its stored name, big.zip, not under a piece name.
    EXPECT_EQ(ReadHostFile(dir / "back/big.zip"), NoiseBytes(100000));

    // nooverwrite keeps the file now there; a missing piece fails instead of waiting for it.
    WriteHostFile(dir / "back/big.zip", "mine");
    ASSERT_EQ(
        RunShell(Vpk() + " restore " + dir / "cut/big.001" + " " + dir / "back --mode nooverwrite", &out), 0)
        << out;
    EXPECT_EQ(ReadHostFile(dir / "back/big.zip"), "mine");
    std::remove((dir / "cut/big.003").c_str());
    // A missing piece gives exit status 1, and the output names the piece by its number.
    EXPECT_EQ(RunShell(Vpk() + " restore " + dir / "cut/big.001" + " " + dir / "again </dev/null", &out), 1);
    EXPECT_NE(out.find("piece 3"), std::string::npos) << out;
}

TEST(SplitVerbsTest, BadArgumentsAreUsageErrors) {
    TempDir dir;
    WriteHostFile(dir / "f", "x");
    const std::string f = dir / "f";
    for (const std::string& args :
         {"split " + f + " " + dir.Path(), "split " + f + " " + dir.Path() + " --size 0",
          "split " + f + " " + dir.Path() + " --size 12k",
          "restore " + f + " " + dir.Path() + " --mode sometimes", "restore " + f}) {
        // Each case exits with status 2, with stderr discarded: no size, a zero size, a size with
        // a suffix, an unknown mode, and a restore with no destination.
        EXPECT_EQ(RunShell(Vpk() + " " + args + " 2>/dev/null"), 2) << args;
    }
}

}  // namespace
}  // namespace vpk::test

namespace vpk::test {
namespace {

TEST(SplitVerbsTest, ARestoreWithAMissingPieceKeepsTheGoodCopy) {
    TempDir dir;
    WriteHostFile(dir / "src/big.zip", NoiseBytes(100000));
    std::string out;
    ASSERT_EQ(
        RunShell(Vpk() + " split " + dir / "src/big.zip" + " " + dir / "cut --size 40000 </dev/null", &out),
        0)
        << out;
    // A copy already stands at the target before the failing restore.
    WriteHostFile(dir / "out/big.zip", "the good copy");
    std::remove((dir / "cut/big.003").c_str());
    EXPECT_EQ(RunShell(Vpk() + " restore " + dir / "cut/big.001" + " " + dir / "out </dev/null", &out), 1);
    EXPECT_NE(out.find("big.zip was not restored"), std::string::npos) << out;
    EXPECT_EQ(ReadHostFile(dir / "out/big.zip"), "the good copy");
    std::string listing;
    // The folder holds only big.zip, so the failed run left no partial or temporary file beside
    // it.
    RunShell("ls -A " + dir / "out", &listing);
    EXPECT_EQ(listing, "big.zip\n");
}

}  // namespace
}  // namespace vpk::test

namespace vpk::test {
namespace {

TEST(SplitVerbsTest, ACutNeverWritesOverItsSourceOrAnEarlierSet) {
    TempDir dir;
    const std::string source = NoiseBytes(300000);
    std::string out;
    struct Row {
        const char* what;
        const char* file;  // the file to cut, in dir/cut
    } rows[] = {{"the source is the first piece", "x.001"}, {"the source is the second piece", "x.002"}};
    for (const auto& row : rows) {
        TempDir each;
        // 300,000 bytes at 144,000 a piece need at least three pieces, so x.001 and x.002 are both
        // among the names the cut would write.
        WriteHostFile(each / "cut/" + row.file, source);
        // The cut refuses with status 1, and the source is left byte for byte as it was.
        EXPECT_EQ(
            RunShell(Vpk() + " split " + each / "cut/" + row.file + " " + each / "cut --size 144000", &out),
            1)
            << row.what;
        EXPECT_EQ(ReadHostFile(each / "cut/" + row.file), source) << row.what;
    }

    // A failed cut (pieces too small) leaves a good earlier set as it was.
    WriteHostFile(dir / "src/x.jar", source);
    ASSERT_EQ(RunShell(Vpk() + " split " + dir / "src/x.jar" + " " + dir / "cut --size 144000", &out), 0)
        << out;
    // Piece 1 of the good set, kept to compare after the later failed cuts.
    const std::string piece1 = ReadHostFile(dir / "cut/x.001");
    // Pieces of 100 bytes are refused with status 1, and piece 1 of the earlier set is unchanged.
    EXPECT_EQ(RunShell(Vpk() + " split " + dir / "src/x.jar" + " " + dir / "cut --size 100", &out), 1);
    EXPECT_EQ(ReadHostFile(dir / "cut/x.001"), piece1);

    // x.zip would write the same piece names as x.jar: only with --force.
    WriteHostFile(dir / "src/x.zip", NoiseBytes(300000, 7));
    EXPECT_EQ(RunShell(Vpk() + " split " + dir / "src/x.zip" + " " + dir / "cut --size 144000", &out), 1);
    // The refusal message points to --force.
    EXPECT_NE(out.find("--force"), std::string::npos) << out;
    EXPECT_EQ(ReadHostFile(dir / "cut/x.001"), piece1);
    EXPECT_EQ(RunShell(Vpk() + " split " + dir / "src/x.zip" + " " + dir / "cut --size 144000 --force", &out),
              0)
        << out;
    ASSERT_EQ(RunShell(Vpk() + " restore " + dir / "cut/x.001" + " " + dir / "back", &out), 0) << out;
    // After --force the set restores x.zip, so the cut replaced the x.jar set under the same piece
    // names.
    EXPECT_EQ(ReadHostFile(dir / "back/x.zip"), NoiseBytes(300000, 7));
}

}  // namespace
}  // namespace vpk::test

namespace vpk::test {
namespace {

TEST(SplitVerbsTest, NamesComeBackAsSpelled) {
    TempDir dir;
    WriteHostFile(dir / "src/MyBackup.JAR", "jar");
    std::string out;
    ASSERT_EQ(RunShell(Vpk() + " split " + dir / "src/MyBackup.JAR" + " " + dir / "cut --size 40000", &out),
              0)
        << out;
    // Piece names keep the base name's case, MyBackup.001, and the restore writes the stored name
    // with its uppercase extension.
    ASSERT_EQ(RunShell(Vpk() + " restore " + dir / "cut/MyBackup.001" + " " + dir / "back", &out), 0) << out;
    EXPECT_EQ(ReadHostFile(dir / "back/MyBackup.JAR"), "jar");
    // With the full path, the stored folders come back under the destination, none of them cut short.
    ASSERT_EQ(RunShell(Vpk() + " restore " + dir / "cut/MyBackup.001" + " " + dir / "full --full-path", &out),
              0)
        << out;
    std::string found;
    // find, run inside full, prints ./ followed by the stored folders. Finding the whole absolute
    // source path in that output shows every stored folder came back under the destination.
    RunShell("cd " + dir / "full" + " && find . -name MyBackup.JAR", &found);
    EXPECT_NE(found.find(dir / "src/MyBackup.JAR"), std::string::npos) << found;
}

}  // namespace
}  // namespace vpk::test
