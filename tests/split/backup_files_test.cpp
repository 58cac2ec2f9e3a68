// BackupFiles: selection, piece bounds, prompts, stops, errors and the archive bit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "split/backup_file.h"
#include "split_test_support.h"

namespace vpk::test {
namespace {

class BackupFilesTest : public SplitTest {
  protected:
    // The names of the file records of a single-piece container, in order (walks the bytes).
    static std::vector<std::string> RecordNames(const std::string& bytes) {
        // Each record is a name length (0 ends the list), name, date and mark, then chunks, each
        // led by an int32 length, with 0 ending the file. A negative chunk length skips its
        // absolute value, the same as a positive one.
        std::size_t at = 0;
        // Reads a little-endian int32 byte by byte. bytes.at throws on a truncated container, so
        // the test fails instead of reading past the end.
        auto int32 = [&] {
            std::uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
            at += 4;
            return static_cast<std::int32_t>(v);
        };
        const auto title = static_cast<std::size_t>(int32());
        at += title + 8;  // title, total, count
        std::vector<std::string> names;
        for (std::int32_t n = int32(); n != 0; n = int32()) {
            names.push_back(bytes.substr(at, static_cast<std::size_t>(n)));
            at += static_cast<std::size_t>(n) + 4 + 4;  // name, date, mark
            for (std::int32_t c = int32(); c != 0; c = int32())
                at += static_cast<std::size_t>(c < 0 ? -c : c);
        }
        return names;
    }
};

// A pattern that matches nothing still writes a container: a header with an empty title, zero
// total and zero count, then the end mark. Progress reports only 0 and 100. IsBusy is true inside
// the handler and false after the run.
TEST_F(BackupFilesTest, EmptySelectionGivesHeaderAndEndMark) {
    TBackupFile backup;
    std::vector<int> percents;
    backup.OnProgress = [&](TBackupFile& b, const std::string&, TPercentage p, bool&) {
        EXPECT_TRUE(b.IsBusy());
        percents.push_back(p);
    };
    EXPECT_TRUE(backup.BackupFiles({"C:\\nothing\\*.*"}, Virtual("out.001")));
    EXPECT_EQ(Read("out.001"), Header("", 0, 0) + Int32(0));
    EXPECT_EQ(percents, (std::vector<int>{0, 100}));
    EXPECT_FALSE(backup.IsBusy());
}

// The specs overlap: a.txt is taken by all three and out.001 by the last. Yet each file is stored
// at most once, under the spelling of the first spec that took it (C:\DATA, not c:\data). The
// hidden folder's h.txt matches *.txt /s but is not reached.
TEST_F(BackupFilesTest, SelectionOrderDuplicatesAndTheContainerItself) {
    Write("data/z.txt", "z");
    Write("data/a.txt", "a");
    Write("data/sub/s.txt", "s");
    Write("data/sub/deeper/d.txt", "d");
    Write("data/.hidden/h.txt", "h");  // hidden folders are not walked
    Write("data/.dot.txt", "dot");     // hidden files are taken
    Write("data/out.001", "old piece");
    TBackupFile backup;
    dialogs_.QueueAnswer(1);  // yes, replace what stands under the piece name
    ASSERT_TRUE(backup.BackupFiles({"C:\\DATA\\*.txt /s", "c:\\data\\a.txt", "c:\\data\\*.*"},
                                   Virtual("data\\out.001")));
    const auto names = RecordNames(Read("data/out.001"));
    // Sub-folders first (depth first), then the folder's own files; a.txt only once; the container
    // never. Within a folder the order is the listing's, so only the grouping is checked.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "C:\\DATA\\sub\\deeper\\d.txt");
    EXPECT_EQ(names[1], "C:\\DATA\\sub\\s.txt");
    std::vector<std::string> own(names.begin() + 2, names.end());
    std::sort(own.begin(), own.end());
    EXPECT_EQ(own, (std::vector<std::string>{"C:\\DATA\\.dot.txt", "C:\\DATA\\a.txt", "C:\\DATA\\z.txt"}));
    EXPECT_EQ(backup.FileCount(), 5);
    // The single dialog is the replace question for the existing out.001, which the queued answer
    // 1 answers with Yes.
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
}

// Case.txt and case.txt differ only in case, yet both survive as two records and two restored
// files, so names are never folded to one case.
TEST_F(BackupFilesTest, NamesAreStoredAndRestoredAsSpelled) {
    Write("data/MyBackup.JAR", "jar");
    Write("data/Case.txt", "upper");
    Write("data/case.txt", "lower");
    TBackupFile backup;
    ASSERT_TRUE(backup.BackupFiles({"C:\\data\\*.*"}, Virtual("out.001")));
    auto names = RecordNames(Read("out.001"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"C:\\data\\Case.txt", "C:\\data\\MyBackup.JAR",
                                               "C:\\data\\case.txt"}));
    TBackupFile reader;
    ASSERT_TRUE(reader.RestoreFiles(Virtual("out.001"), Virtual("back")));
    EXPECT_EQ(Read("back/MyBackup.JAR"), "jar");
    EXPECT_EQ(Read("back/Case.txt"), "upper");
    EXPECT_EQ(Read("back/case.txt"), "lower");
}

// With MaxSize left at zero, 200000 noise bytes go into out.001 alone and OnNeedDisk is never
// called. The piece is larger than the file because it also holds the header and the record.
TEST_F(BackupFilesTest, MaxSizeZeroIsOneUnboundedPiece) {
    Write("data/big.bin", NoiseBytes(200000));
    TBackupFile backup;
    int prompts = 0;
    backup.OnNeedDisk = [&](TBackupFile&, std::uint16_t, bool&) { ++prompts; };
    ASSERT_TRUE(backup.BackupFiles({"C:\\data\\big.bin"}, Virtual("out.001")));
    EXPECT_EQ(prompts, 0);
    EXPECT_FALSE(Exists("out.002"));
    EXPECT_GT(Read("out.001").size(), 200000u);
}

TEST_F(BackupFilesTest, PiecesStayWithinTheirBound) {
    // 1440000-byte pieces for a 3000000-byte file: three pieces, each below the bound.
    Write("data/big.bin", NoiseBytes(3000000));
    TBackupFile backup;
    backup.CompressionLevel = TCompressionLevel::clNone;
    backup.MaxSize = 1440000;
    backup.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
    ASSERT_TRUE(backup.BackupFiles({"C:\\data\\big.bin"}, Virtual("cut\\big.001")));
    for (const char* piece : {"cut/big.001", "cut/big.002", "cut/big.003"}) {
        EXPECT_LE(Read(piece).size(), 1440000u) << piece;
    }
    EXPECT_FALSE(Exists("cut/big.004"));
    // Two pieces of at most 1440000 bytes hold at most 2880000, short of 3000000, so exactly three
    // are needed.
    EXPECT_EQ(backup.PieceNumber(), 3);
}

TEST_F(BackupFilesTest, FileEndingWithAFullPieceHasNoPieceChange) {
    // Bound 100: the first file's single chunk fills piece 1, so the second file's record follows in
    // the same piece with an empty segment and then the piece change.
    const std::string first = NoiseBytes(16384, 3), second = NoiseBytes(10, 4);
    Write("data/1.bin", first);
    Write("data/2.bin", second);
    TBackupFile backup;
    backup.CompressionLevel = TCompressionLevel::clNone;
    // 16484 + 100 recurs throughout as a bound that fits one 16384-byte chunk per piece but not a
    // second.
    backup.MaxSize = 16484 + 100;
    backup.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
    ASSERT_TRUE(backup.BackupFiles({"C:\\data\\1.bin", "C:\\data\\2.bin"}, Virtual("p.001")));
    const std::int32_t date = static_cast<std::int32_t>(Fs().Stat(Virtual("data\\1.bin"))->dosDateTime);
    // The total 16394 is 16384 + 10. Piece 1 closes the first file's chunks with Int32(0), then
    // holds the second record with an empty segment and the piece change. Piece 2 opens with a
    // mark and the 10 bytes, then ends the file and the record list.
    EXPECT_EQ(Read("p.001"), Header("", 16394, 2) + Str("C:\\data\\1.bin") + Int32(date) + Mark() +
                                 RawChunk(first) + Int32(0) + Str("C:\\data\\2.bin") + Int32(date) + Mark() +
                                 Int32(0) + NextDisk(2));
    EXPECT_EQ(Read("p.002"), Mark() + StoredZlibChunk(second) + Int32(0) + Int32(0));
}

TEST_F(BackupFilesTest, RecordsOfEmptyFilesFillingAPieceMoveTheNextFileOn) {
    // Bound 100: the records of the empty files fill piece 1 before any chunk; the last file's data
    // goes to piece 2 (it was refused as "piece too small").
    std::vector<std::string> specs;
    // The long names make the four empty-file records big enough to fill piece 1 before any chunk
    // is written.
    for (int i = 0; i < 4; ++i) {
        Write("data/empty-file-with-a-long-name-" + std::to_string(i), "");
        specs.push_back("C:\\data\\empty-file-with-a-long-name-" + std::to_string(i));
    }
    Write("data/last.bin", "last data");
    specs.push_back("C:\\data\\last.bin");
    TBackupFile backup;
    backup.MaxSize = 16484 + 100;
    backup.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
    ASSERT_TRUE(backup.BackupFiles(specs, Virtual("e.001"))) << backup.ErrorCode();
    EXPECT_TRUE(Exists("e.002"));
    TBackupFile restore;
    restore.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
    // Restoring across the piece change shows that the last file's data landed whole in piece 2
    // and that the empty files come back empty.
    ASSERT_TRUE(restore.RestoreFiles(Virtual("e.001"), Virtual("back")));
    EXPECT_EQ(Read("back/last.bin"), "last data");
    EXPECT_EQ(Read("back/empty-file-with-a-long-name-3"), "");
}

TEST_F(BackupFilesTest, CancellingThePiecePromptKeepsThePiecesWithoutEndMark) {
    // On a removable drive each piece takes its name before its disk is taken out.
    installation_.AddDrive('A', "removable");
    installation_.Apply();
    Write("data/big.bin", NoiseBytes(60000));
    TBackupFile backup;
    backup.CompressionLevel = TCompressionLevel::clNone;
    backup.MaxSize = 16484 + 100;
    int errors = 0;
    backup.OnError = [&](TBackupFile&, std::int32_t, const std::string&) { ++errors; };
    // This accepts disk 2 and cancels disk 3. The run returns false, yet no error code is set and
    // OnError is never called.
    backup.OnNeedDisk = [](TBackupFile&, std::uint16_t disk, bool& go) { go = disk < 3; };
    EXPECT_FALSE(backup.BackupFiles({"C:\\data\\big.bin"}, "A:\\p.001"));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(backup.ErrorCode(), 0);
    EXPECT_TRUE(HostExists(installation_.DriveHost('A') + "/p.001"));
    const std::string second = ReadHostFile(installation_.DriveHost('A') + "/p.002");
    // The last 20 bytes of piece 2 are the end of the segment and the change to disk 3. No piece 3
    // is ever named.
    EXPECT_EQ(second.substr(second.size() - 20),
              Int32(0) + NextDisk(3));  // closed by the record, nothing after
    EXPECT_FALSE(HostExists(installation_.DriveHost('A') + "/p.003"));
    EXPECT_FALSE(backup.IsBusy());
}

// The second cut is cancelled at disk 3, and the earlier set's pieces stay byte for byte. The ls
// -A listing also checks that no working file whose name contains vpk is left behind, hidden ones
// included.
TEST_F(BackupFilesTest, AFailedCutOnAFixedDiskLeavesTheEarlierSet) {
    Write("data/big.bin", NoiseBytes(60000));
    TBackupFile first;
    first.MaxSize = 16484 + 200;
    first.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
    ASSERT_TRUE(first.BackupFiles({"C:\\data\\big.bin"}, Virtual("p.001")));
    const std::string piece1 = Read("p.001"), piece2 = Read("p.002");
    Write("data/big.bin", NoiseBytes(60000, 9));
    TBackupFile second;
    second.MaxSize = 16484 + 200;
    second.OnNeedDisk = [](TBackupFile&, std::uint16_t disk, bool& go) { go = disk < 3; };
    EXPECT_FALSE(second.BackupFiles({"C:\\data\\big.bin"}, Virtual("p.001")));
    EXPECT_EQ(Read("p.001"), piece1);
    EXPECT_EQ(Read("p.002"), piece2);
    std::string listing;
    RunShell("ls -A " + Host(""), &listing);
    EXPECT_EQ(listing.find("vpk"), std::string::npos) << listing;
}

TEST_F(BackupFilesTest, APieceNameThatIsASourceIsRefusedBeforeAnyWrite) {
    // Resolved on the host file: the same name, another spelling, or a link to the source.
    struct Row {
        const char* what;
        const char* source;  // the file to cut, under C:
        const char* link;    // a symbolic link made to the source, or nullptr
        const char* container;
    } rows[] = {
        {"the first piece", "r1/x.001", nullptr, "r1\\x.001"},
        {"the second piece", "r2/x.002", nullptr, "r2\\x.001"},
        {"another spelling", "r3/X.002", nullptr, "r3\\x.001"},
        {"a link to the source", "r4/data.bin", "r4/x.003", "r4\\x.001"},
    };
    // Each source is 100000 noise bytes cut into pieces of at most 16684, so the run reaches at
    // least piece 3. X.002 clashes with x.002 only when names are resolved case-insensitively.
    for (const auto& row : rows) {
        const std::string contents = NoiseBytes(100000);
        Write(row.source, contents);
        if (row.link) ASSERT_EQ(::symlink(Host(row.source).c_str(), Host(row.link).c_str()), 0);
        TBackupFile backup;
        backup.MaxSize = 16484 + 200;
        backup.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
        EXPECT_FALSE(backup.BackupFiles({Virtual(row.source)}, Virtual(row.container))) << row.what;
        EXPECT_EQ(backup.ErrorCode(), kBackupErrorSourceIsPiece) << row.what;
        EXPECT_EQ(Read(row.source), contents) << row.what;
    }
    // Where the first piece is not itself the source, it is never created.
    EXPECT_FALSE(Exists("r2/x.001"));
    EXPECT_FALSE(Exists("r4/x.001"));
}

TEST_F(BackupFilesTest, PiecesOfAnotherFileAreReplacedOnlyWhenTheUserAgrees) {
    Write("data/x.jar", NoiseBytes(40000, 1));
    Write("data/x.zip", NoiseBytes(40000, 2));
    // Returns 0 on success or the error code, so each cut is checked in one comparison.
    auto cut = [&](const char* source, std::function<void(TBackupFile&, const std::string&, bool&)> answer) {
        TBackupFile backup;
        backup.MaxSize = 16484 + 200;
        backup.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
        backup.OnError = [](TBackupFile&, std::int32_t, const std::string&) {};
        backup.OnReplacePieces = std::move(answer);
        const bool ok = backup.BackupFiles({Virtual(std::string("data\\") + source)}, Virtual("cut\\x.001"));
        return ok ? 0 : backup.ErrorCode();
    };
    int asked = 0;
    const auto no = [&](TBackupFile&, const std::string&, bool& replace) {
        ++asked;
        replace = false;
    };
    ASSERT_EQ(cut("x.jar", no), 0);
    EXPECT_EQ(asked, 0);
    // Pieces of the same source are replaced without calling OnReplacePieces. Pieces of another
    // source call it once, and a refusal gives kBackupErrorOtherPieces and leaves them unchanged.
    ASSERT_EQ(cut("x.jar", no), 0);  // a new cut of the same file replaces its own pieces unasked
    EXPECT_EQ(asked, 0);
    const std::string jarPiece = Read("cut/x.001");
    EXPECT_EQ(cut("x.zip", no), kBackupErrorOtherPieces);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Read("cut/x.001"), jarPiece);
    EXPECT_EQ(cut("x.zip", [](TBackupFile&, const std::string&, bool& replace) { replace = true; }), 0);
    TBackupFile reader;
    reader.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
    ASSERT_TRUE(reader.RestoreFiles(Virtual("cut\\x.001"), Virtual("back"))) << reader.ErrorDetail();
    EXPECT_EQ(Read("back/x.zip"), NoiseBytes(40000, 2));
}

// Without OnNeedDisk, the piece prompts go through the dialogs. OK accepts disk 2 and Cancel at
// disk 3 makes the run return false.
TEST_F(BackupFilesTest, BuiltInPromptAsksThroughTheDialogs) {
    Write("data/big.bin", NoiseBytes(40000));
    TBackupFile backup;
    backup.MaxSize = 16484 + 100;
    dialogs_.QueueAnswer(1);  // OK for piece 2
    dialogs_.QueueAnswer(2);  // Cancel for piece 3
    EXPECT_FALSE(backup.BackupFiles({"C:\\data\\big.bin"}, Virtual("p.001")));
    ASSERT_EQ(dialogs_.Asked().size(), 2u);
    EXPECT_EQ(dialogs_.Asked()[0].lines.at(0), "Please insert disk 2 and click OK to continue.");
    EXPECT_EQ(dialogs_.Asked()[1].lines.at(0), "Please insert disk 3 and click OK to continue.");
    EXPECT_EQ(dialogs_.Asked()[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
}

TEST_F(BackupFilesTest, IncrementalTakesAndClearsOnlyChangedFiles) {
    Write("data/new.txt", "new");
    Write("data/old.txt", "old");
    // Clearing old.txt's archive bit beforehand leaves only new.txt for the incremental run, which
    // then clears new.txt's bit as well.
    ASSERT_TRUE(Fs().ClearArchiveBit(Virtual("data\\old.txt")));
    TBackupFile backup;
    backup.SetBackupMode(TBackupMode::bmIncremental);
    // Choosing incremental mode turns SetArchiveFlag on without setting it directly.
    EXPECT_TRUE(backup.SetArchiveFlag);
    ASSERT_TRUE(backup.BackupFiles({"C:\\data\\*.*"}, Virtual("inc.001")));
    EXPECT_EQ(RecordNames(Read("inc.001")), std::vector<std::string>{"C:\\data\\new.txt"});
    EXPECT_EQ(Fs().Attributes(Virtual("data\\new.txt")) & kAttrArchive, 0u);
    // Nothing changed since: the next incremental run takes nothing.
    ASSERT_TRUE(backup.BackupFiles({"C:\\data\\*.*"}, Virtual("inc2.001")));
    EXPECT_TRUE(RecordNames(Read("inc2.001")).empty());
}

// Calling Stop from the first progress call that carries a file name ends the run before the file
// counts as done. Its archive bit therefore stays set.
TEST_F(BackupFilesTest, StoppedFileKeepsItsArchiveBit) {
    Write("data/a.bin", NoiseBytes(50000));
    TBackupFile backup;
    backup.SetArchiveFlag = true;
    backup.OnProgress = [](TBackupFile& b, const std::string& name, TPercentage, bool&) {
        if (!name.empty()) b.Stop();
    };
    EXPECT_FALSE(backup.BackupFiles({"C:\\data\\a.bin"}, Virtual("s.001")));
    EXPECT_NE(Fs().Attributes(Virtual("data\\a.bin")) & kAttrArchive, 0u);
    EXPECT_EQ(backup.FilesDone(), 0);
    // A container without its end mark never takes the piece's name on a fixed disk.
    EXPECT_FALSE(Exists("s.001"));
}

TEST_F(BackupFilesTest, ProgressFollowsTheBytesWithHalvesToEven) {
    // 4 chunks of 16384 over 131072 bytes: 12.5 % steps.
    Write("data/a.bin", std::string(65536, 'a'));
    Write("data/b.bin", std::string(65536, 'b'));
    TBackupFile backup;
    std::vector<int> percents;
    backup.OnProgress = [&](TBackupFile&, const std::string&, TPercentage p, bool&) {
        percents.push_back(p);
    };
    ASSERT_TRUE(backup.BackupFiles({"C:\\data\\a.bin", "C:\\data\\b.bin"}, Virtual("p.001")));
    // Each chunk adds 12.5 %, and halves round to even: 12.5, 37.5, 62.5 and 87.5 give 12, 38, 62
    // and 88. The first 0 and the doubled 100 come before the first chunk and at the end.
    EXPECT_EQ(percents, (std::vector<int>{0, 12, 25, 38, 50, 62, 75, 88, 100, 100}));
}

// The file is truncated to 20000 bytes during its first progress call, so the read ends early. The
// run fails with kBackupErrorSourceShrank, counts 20000 bytes and no finished file, and still
// leaves a container the reader can restore.
TEST_F(BackupFilesTest, ShrinkingSourceEndsTheFile) {
    Write("data/a.bin", NoiseBytes(100000));
    TBackupFile backup;
    backup.SetArchiveFlag = true;
    bool truncated = false;
    backup.OnProgress = [&](TBackupFile&, const std::string& name, TPercentage, bool&) {
        if (!name.empty() && !truncated) {
            truncated = true;
            // ASSERT_EQ inside this void lambda returns from the handler only, not from the test.
            ASSERT_EQ(truncate(Host("data/a.bin").c_str(), 20000), 0);
        }
    };
    // The cut fails, naming the file, but its container is whole.
    EXPECT_FALSE(backup.BackupFiles({"C:\\data\\a.bin"}, Virtual("p.001")));
    EXPECT_EQ(backup.ErrorCode(), kBackupErrorSourceShrank);
    EXPECT_EQ(backup.FilesDone(), 0);
    EXPECT_EQ(backup.BytesProcessed(), 20000u);
    // Taken again by the next incremental run: what was stored is not the file as it was sized.
    EXPECT_NE(Fs().Attributes(Virtual("data\\a.bin")) & kAttrArchive, 0u);
    TBackupFile reader;
    ASSERT_TRUE(reader.RestoreFiles(Virtual("p.001"), Virtual("back")));
    EXPECT_EQ(Read("back/a.bin"), NoiseBytes(100000).substr(0, 20000));
}

TEST_F(BackupFilesTest, RefusedLayoutsFailWithAClearError) {
    Write("data/big.bin", NoiseBytes(40000));
    // This earlier piece stands under the container name, and every refused layout must leave it
    // as it is. With a bound of 16484 + 20, a chunk would fit but not the header and first record
    // before it.
    Write("t.001", "an earlier piece");
    struct Row {
        const char* what;
        std::int32_t maxSize;
        std::int32_t error;
    } rows[] = {
        // No piece could ever take a chunk: refused before a byte is written (not 999 empty pieces,
        // and not a first piece written over an earlier set's).
        {"too small", 1000, kBackupErrorPieceTooSmall},
        {"negative", -5, kBackupErrorPieceTooSmall},
        {"no room for the first record", 16484 + 20, kBackupErrorPieceTooSmall},
    };
    // Each refused bound gives exactly one OnError call, carrying the code and its standard
    // message.
    for (const auto& row : rows) {
        TBackupFile backup;
        backup.MaxSize = row.maxSize;
        std::vector<std::pair<std::int32_t, std::string>> errors;
        backup.OnError = [&](TBackupFile&, std::int32_t e, const std::string& text) {
            errors.emplace_back(e, text);
        };
        EXPECT_FALSE(backup.BackupFiles({"C:\\data\\big.bin"}, Virtual("t.001"))) << row.what;
        ASSERT_EQ(errors.size(), 1u) << row.what;
        EXPECT_EQ(errors[0].first, row.error) << row.what;
        EXPECT_EQ(errors[0].second, BackupErrorMessage(row.error)) << row.what;
        EXPECT_EQ(Read("t.001"), "an earlier piece") << row.what;
        EXPECT_FALSE(Exists("t.002")) << row.what;
    }
}

TEST_F(BackupFilesTest, NeverWrapsPastPiece999) {
    // One chunk per piece into a stream (the pieces one after the other): piece 1000 is refused.
    Write("data/big.bin", std::string(16384 * 1000, 'x'));
    std::stringstream stream;
    TBackupFile backup;
    backup.BackupStream = &stream;
    backup.CompressionLevel = TCompressionLevel::clNone;
    backup.MaxSize = 16484 + 100;
    std::int32_t error = 0;
    backup.OnError = [&](TBackupFile&, std::int32_t e, const std::string&) { error = e; };
    // With BackupStream set and the name :STREAM, the pieces are written one after another into
    // the stream instead of into files.
    EXPECT_FALSE(backup.BackupFiles({"C:\\data\\big.bin"}, ":STREAM"));
    EXPECT_EQ(error, kBackupErrorTooManyPieces);
    EXPECT_EQ(backup.PieceNumber(), 999);
    // NEXT:DISK000 would be the piece change written after piece 999 if the number wrapped.
    EXPECT_EQ(stream.str().find("NEXT:DISK000"), std::string::npos);
}

TEST_F(BackupFilesTest, SourceErrorsAreReportedOnceAndStopTheRun) {
    Write("data/a.txt", "a");
    Write("data/locked.txt", "secret");
    Write("data/z.txt", "z");
    // chmod 0 makes locked.txt unreadable. The test is skipped when access still grants reading,
    // as it does for a privileged user.
    ASSERT_EQ(chmod(Host("data/locked.txt").c_str(), 0), 0);
    if (access(Host("data/locked.txt").c_str(), R_OK) == 0) GTEST_SKIP() << "running with privileges";
    TBackupFile backup;
    EXPECT_FALSE(
        backup.BackupFiles({"C:\\data\\a.txt", "C:\\data\\locked.txt", "C:\\data\\z.txt"}, Virtual("e.001")));
    EXPECT_EQ(backup.ErrorCode(), kBackupErrorReadFile);
    // Without OnError the message box says it, through the dialogs.
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].lines.at(0), "Cannot read file");
    // a.txt is done and the read error on locked.txt stops the run, so z.txt is never reached.
    EXPECT_EQ(backup.FilesDone(), 1);
    EXPECT_FALSE(backup.IsBusy());
}

TEST_F(BackupFilesTest, UnwritablePieceIsError4) {
    Write("data/a.txt", "a");
    TBackupFile backup;
    // The piece path runs through a.txt as if it were a folder, so the piece cannot be created.
    EXPECT_FALSE(backup.BackupFiles({"C:\\data\\a.txt"}, Virtual("data\\a.txt\\x.001")));
    EXPECT_EQ(backup.ErrorCode(), kBackupErrorWriteArchive);
    // Without OnError the message box says it once, through the dialogs.
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].lines.at(0), "Cannot write to archive");
    EXPECT_EQ(dialogs_.Asked()[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_FALSE(backup.IsBusy());
}

// A BackupFiles call from a handler of the running component returns false and creates nothing,
// while the outer run still succeeds.
TEST_F(BackupFilesTest, BusyComponentRefusesASecondRun) {
    Write("data/a.txt", "a");
    TBackupFile backup;
    bool nested = true;
    backup.OnProgress = [&](TBackupFile& b, const std::string&, TPercentage p, bool&) {
        if (p == 0) nested = b.BackupFiles({"C:\\data\\a.txt"}, Virtual("nested.001"));
    };
    ASSERT_TRUE(backup.BackupFiles({"C:\\data\\a.txt"}, Virtual("outer.001")));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(Exists("nested.001"));
}

// An exception thrown from a handler propagates out of BackupFiles, yet IsBusy is false
// afterwards.
TEST_F(BackupFilesTest, HandlerExceptionStillClearsBusy) {
    Write("data/a.txt", "a");
    TBackupFile backup;
    backup.OnProgress = [](TBackupFile&, const std::string& name, TPercentage, bool&) {
        if (!name.empty()) throw std::runtime_error("window gone");
    };
    EXPECT_THROW(backup.BackupFiles({"C:\\data\\a.txt"}, Virtual("x.001")), std::runtime_error);
    EXPECT_FALSE(backup.IsBusy());
}

}  // namespace
}  // namespace vpk::test
