// Containers written by hand from the format's byte tables: the writer must produce exactly these
// bytes and the reader must restore them, so a fault shared by both sides cannot hide.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "split/backup_file.h"
#include "split_test_support.h"

namespace vpk::test {
namespace {

// One fixed modification time for every source file, so each stored date field is the same four
// bytes that Date() predicts.
constexpr std::int64_t kMtime = 1'600'000'000;

class ContainerFixtureTest : public SplitTest {
  protected:
    // The container keeps each file's date as a 32-bit DOS date-time; the cast gives the signed
    // form that Int32() writes and that the restore events report.
    std::int32_t Date() const { return static_cast<std::int32_t>(DosDateTimeFromUnix(kMtime)); }

    // Three files: a short one (zlib stream of stored blocks), an empty one (a segment with only its
    // mark and end), and one a full raw chunk plus a short tail.
    std::string ThreeFileContainer() const {
        // 16387 bytes are one full 16384-byte raw chunk plus a 3-byte tail, so the third file
        // shows both chunk kinds.
        const std::string noise = NoiseBytes(16384 + 3);
        // The header's total is the sum of the three contents, 5 + 0 + 16387 = 16392, and its
        // count is 3; each file's segment closes with Int32(0), and the last Int32(0) closes the
        // container.
        return Header("T1", 5 + 0 + 16387, 3) +                                                         //
               Str("C:\\data\\a.txt") + Int32(Date()) + Mark() + StoredZlibChunk("hello") + Int32(0) +  //
               Str("C:\\data\\e.txt") + Int32(Date()) + Mark() + Int32(0) +                             //
               Str("C:\\data\\n.bin") + Int32(Date()) + Mark() + RawChunk(noise.substr(0, 16384)) +
               StoredZlibChunk(noise.substr(16384)) + Int32(0) +  //
               Int32(0);
    }
    // Writes the same three contents under the folder the stored names point to, all dated kMtime
    // so the date fields match the fixture.
    void WriteThreeFiles() {
        Write("data/a.txt", "hello", kMtime);
        Write("data/e.txt", "", kMtime);
        Write("data/n.bin", NoiseBytes(16384 + 3), kMtime);
    }
};

TEST_F(ContainerFixtureTest, WriterProducesTheFormatByteForByte) {
    WriteThreeFiles();
    TBackupFile backup;
    backup.BackupTitle = "T1";
    // Without compression the writer makes raw chunks and stored zlib blocks, whose bytes the
    // fixture can predict.
    backup.CompressionLevel = TCompressionLevel::clNone;
    // The third name is asked for as N.BIN, yet the expected bytes hold n.bin, so the writer must
    // store the name as it exists on disk.
    ASSERT_TRUE(
        backup.BackupFiles({"C:\\data\\a.txt", "C:\\data\\e.txt", "C:\\data\\N.BIN"}, Virtual("out.001")));
    EXPECT_EQ(Read("out.001"), ThreeFileContainer());
    // The empty file counts as done like the others.
    EXPECT_EQ(backup.FilesDone(), 3);
}

TEST_F(ContainerFixtureTest, ReaderRestoresTheHandBuiltBytes) {
    // The bytes go straight to the host file, so the reader sees exactly the fixture and nothing
    // the writer made.
    WriteHostFile(Host("in.001"), ThreeFileContainer());
    TBackupFile backup;
    ASSERT_TRUE(backup.RestoreFiles(Virtual("in.001"), Virtual("back")));
    EXPECT_EQ(Read("back/a.txt"), "hello");
    EXPECT_EQ(Read("back/e.txt"), "");
    EXPECT_EQ(Read("back/n.bin"), NoiseBytes(16384 + 3));
    // The restored file must carry the stored date, not the time of the restore.
    EXPECT_EQ(Fs().Stat(Virtual("back\\n.bin"))->dosDateTime, static_cast<std::uint32_t>(Date()));
    EXPECT_EQ(backup.FilesDone(), 3);
    // FileCount comes from the header's count of 3.
    EXPECT_EQ(backup.FileCount(), 3);
}

// One chunk per piece: the bound (MaxSize - 16484) is 100 bytes, passed by the first chunk.
std::string TwoPieces(std::int32_t date, int pieceIndex) {
    // With seed 7, 20000 bytes split as one 16384-byte raw chunk in the first piece and a
    // 3616-byte zlib tail in the second.
    const std::string noise = NoiseBytes(20000, 7);
    // The first piece ends its segment with Int32(0) and then holds the record that names piece 2.
    if (pieceIndex == 1) {
        return Header("", 20000, 1) + Str("C:\\data\\big.bin") + Int32(date) + Mark() +
               RawChunk(noise.substr(0, 16384)) + Int32(0) + NextDisk(2);
    }
    // A continuation piece opens with a bare mark, without a name or date, then closes the segment
    // and the container.
    return Mark() + StoredZlibChunk(noise.substr(16384)) + Int32(0) + Int32(0);
}

TEST_F(ContainerFixtureTest, PieceChangeRecordAndContinuationSegment) {
    Write("data/big.bin", NoiseBytes(20000, 7), kMtime);
    TBackupFile backup;
    backup.CompressionLevel = TCompressionLevel::clNone;
    // The budget is 16484 + 100 bytes, so after one full chunk the writer must change pieces.
    backup.MaxSize = 16484 + 100;
    std::vector<int> asked;
    // Only the disk number is recorded; the bool is left as given, which lets the write go on.
    backup.OnNeedDisk = [&](TBackupFile&, std::uint16_t disk, bool&) { asked.push_back(disk); };
    ASSERT_TRUE(backup.BackupFiles({"C:\\data\\big.bin"}, Virtual("out\\big.001")));
    EXPECT_EQ(Read("out/big.001"), TwoPieces(Date(), 1));
    EXPECT_EQ(Read("out/big.002"), TwoPieces(Date(), 2));
    // The writer asks once, for piece 2, and never for the first piece.
    EXPECT_EQ(asked, std::vector<int>{2});

    // Other base names than the writer's show that the reader finds the next piece from the name
    // of the first.
    WriteHostFile(Host("in/x.001"), TwoPieces(Date(), 1));
    WriteHostFile(Host("in/x.002"), TwoPieces(Date(), 2));
    TBackupFile reader;
    // An empty handler replaces the built-in prompt, which would otherwise go to the scripted
    // dialogs.
    reader.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
    ASSERT_TRUE(reader.RestoreFiles(Virtual("in\\x.001"), Virtual("back")));
    EXPECT_EQ(Read("back/big.bin"), NoiseBytes(20000, 7));
}

TEST_F(ContainerFixtureTest, FileIdListIsTheFirstRecord) {
    Write("data/a.txt", "hello", kMtime);
    TBackupFile backup;
    backup.CompressionLevel = TCompressionLevel::clNone;
    // SaveFileID makes the writer put a FILE:LIST record before the real files.
    backup.SaveFileID = true;
    ASSERT_TRUE(backup.BackupFiles({"C:\\data\\a.txt"}, Virtual("out.001")));
    // One line per file: name, tab, date, "=", size, CRLF; here the size is 5.
    const std::string idText = "C:\\data\\a.txt\t" + std::to_string(Date()) + "=5\r\n";
    // The list's length counts toward the header total, but the count stays 1 because the list is
    // not a file.
    const std::string head = Header("", static_cast<std::int32_t>(5 + idText.size()), 1) + Str("FILE:LIST");
    const std::string tail = Mark() + StoredZlibChunk(idText) + Int32(0) + Str("C:\\data\\a.txt") +
                             Int32(Date()) + Mark() + StoredZlibChunk("hello") + Int32(0) + Int32(0);
    const std::string written = Read("out.001");
    // The sizes must agree before the two slices are compared, so that the gap holds exactly four
    // bytes.
    ASSERT_EQ(written.size(), head.size() + 4 + tail.size());
    EXPECT_EQ(written.substr(0, head.size()), head);
    EXPECT_EQ(written.substr(head.size() + 4), tail);  // the 4 bytes between: the list file's own date
    EXPECT_EQ(backup.FilesDone(), 1);
}

}  // namespace
}  // namespace vpk::test
