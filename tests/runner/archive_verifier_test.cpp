/*
 * Checks VerifyArchive against a real two-entry archive that TZipEngine builds from a temporary
 * tree. It passes only with the right expected count, and fails for a count that is too high, a
 * missing file, one damaged data byte and a truncated copy. The current folder is switched to the
 * source tree while AddFiles runs and restored afterwards, because the "*.*" file specification is
 * resolved against it.
 */
#include "runner/archive_verifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/zip_engine.h"
#include "platform/file_system.h"
#include "tests/support/test_support.h"

namespace vpk::test {
namespace {

TEST(ArchiveVerifierTest, OnlyAWholeArchivePasses) {
    if (!HostExists(InstallDir() + "/libvpkzip.so")) GTEST_SKIP() << "zip libraries not built";
    TempDir dir;
    TestTree(dir / "src", {{"a.txt", std::string(20000, 'a')}, {"b.txt", "bee"}});
    const std::string archive = dir / "x.zip";
    TZipEngine engine;
    engine.SetUnattended(true);
    engine.SetDLLDirectory(InstallDir());
    const std::string saved = Fs().CurrentFolder();
    ASSERT_TRUE(Fs().SetCurrentFolder(dir / "src"));
    engine.SetZipFileName(archive);
    engine.FSpecArgs() = {"*.*"};
    engine.AddFiles();
    Fs().SetCurrentFolder(saved);
    ASSERT_EQ(engine.EntryCount(), 2);
    const std::string bytes = ReadHostFile(archive);

    EXPECT_TRUE(VerifyArchive(archive, InstallDir(), "", 2).ok);
    EXPECT_FALSE(VerifyArchive(archive, InstallDir(), "", 3).ok);  // an entry went missing
    EXPECT_FALSE(VerifyArchive(dir / "none.zip", InstallDir(), "", 0).ok);

    std::string flipped = bytes;
    // The first byte of the first entry's data: after its local header, name and extra field.
    const auto field = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    // A local header is 30 fixed bytes, and offsets 26 and 28 hold the name length and extra
    // length, low byte first. The data starts after both. Example: a 5-byte name and no extra
    // gives 35.
    const std::size_t data = 30 + field(26) + field(28);
    // XOR with 0x55 always changes the byte, so the entry's CRC can no longer match.
    flipped[data] = static_cast<char>(flipped[data] ^ 0x55);
    WriteHostFile(archive, flipped);
    const VerifyResult damaged = VerifyArchive(archive, InstallDir(), "", 2);
    EXPECT_FALSE(damaged.ok);
    EXPECT_FALSE(damaged.problem.empty());

    // Half the file loses the central directory and the end record.
    WriteHostFile(archive, bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(VerifyArchive(archive, InstallDir(), "", 2).ok);
}

}  // namespace
}  // namespace vpk::test
