// RestoreFiles: targets, overwrite rules, pieces, events, and containers that are damaged or hostile.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "split/backup_file.h"
#include "split_test_support.h"

namespace vpk::test {
namespace {

// Stored date for every fixture; targets are dated an hour on either side of it to test the
// overwrite rules.
constexpr std::int64_t kStoredTime = 1'600'000'000;

class RestoreFilesTest : public SplitTest {
  protected:
    std::int32_t StoredDate() const { return static_cast<std::int32_t>(DosDateTimeFromUnix(kStoredTime)); }
    // A container with one file of `contents` stored under `storedName`, hand-built.
    std::string OneFile(const std::string& storedName, const std::string& contents) const {
        // Total and count describe one file; empty contents get no chunk, only the mark and the
        // segment end.
        return Header("", static_cast<std::int32_t>(contents.size()), 1) + Str(storedName) +
               Int32(StoredDate()) + Mark() + (contents.empty() ? "" : RawChunk(contents)) + Int32(0) +
               Int32(0);
    }
    // Empty handlers replace the built-in disk prompt and error box, so failing restores never
    // reach the scripted dialogs.
    static void Quiet(TBackupFile& backup) {
        backup.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
        backup.OnError = [](TBackupFile&, std::int32_t, const std::string&) {};
    }
};

TEST_F(RestoreFilesTest, TargetsFollowTheDestinationRules) {
    // The stored name is lowercase c:, while the targets the events report use C:.
    WriteHostFile(Host("in.001"), OneFile("c:\\data\\a.txt", "A"));
    struct Row {
        const char* dest;
        bool fullPath;
        const char* target;
    } rows[] = {
        {"C:\\out", false, "out/a.txt"},
        {"C:\\out2\\", true, "out2/data/a.txt"},
        {"", false, "data/a.txt"},
    };
    for (const auto& row : rows) {
        TBackupFile backup;
        backup.RestoreFullPath = row.fullPath;
        // The destinations are passed as drive paths already, so they are not run through
        // Virtual().
        ASSERT_TRUE(backup.RestoreFiles(Virtual("in.001"), row.dest)) << row.dest;
        EXPECT_EQ(Read(row.target), "A") << row.target;
    }
}

TEST_F(RestoreFilesTest, OverwriteModesDecideByTargetDate) {
    WriteHostFile(Host("in.001"), OneFile("c:\\x\\f.txt", "stored"));
    struct Row {
        TRestoreMode mode;
        const char* existing;  // nullptr: no target
        std::int64_t existingTime;
        const char* after;  // nullptr: still missing
    } rows[] = {
        {TRestoreMode::rmAll, "mine", kStoredTime + 3600, "stored"},
        {TRestoreMode::rmNoOverwrite, "mine", kStoredTime - 3600, "mine"},
        {TRestoreMode::rmNoOverwrite, nullptr, 0, "stored"},
        {TRestoreMode::rmNewer, "mine", kStoredTime - 3600, "stored"},
        {TRestoreMode::rmNewer, "mine", kStoredTime + 3600, "mine"},
        {TRestoreMode::rmExisting, nullptr, 0, nullptr},
        {TRestoreMode::rmExisting, "mine", kStoredTime + 3600, "stored"},
        {TRestoreMode::rmExistingNewer, "mine", kStoredTime, "mine"},
        {TRestoreMode::rmExistingNewer, "mine", kStoredTime - 3600, "stored"},
    };
    int i = 0;
    for (const auto& row : rows) {
        // Each row gets its own folder, so a target written by one row is never seen by the next.
        const std::string dest = "d" + std::to_string(i++);
        if (row.existing) Write(dest + "/f.txt", row.existing, row.existingTime);
        TBackupFile backup;
        backup.RestoreMode = row.mode;
        std::vector<int> percents;
        backup.OnProgress = [&](TBackupFile&, const std::string&, TPercentage p, bool&) {
            percents.push_back(p);
        };
        ASSERT_TRUE(backup.RestoreFiles(Virtual("in.001"), Virtual(dest))) << i;
        if (row.after) {
            EXPECT_EQ(Read(dest + "/f.txt"), row.after) << i;
        } else {
            EXPECT_FALSE(Exists(dest + "/f.txt")) << i;
        }
        // Skipped data is read over without progress calls.
        if (row.after && std::string(row.after) != "stored") {
            EXPECT_EQ(percents, std::vector<int>{100}) << i;
        }
    }
}

TEST_F(RestoreFilesTest, EventsComeInOrderAndMayRedirect) {
    WriteHostFile(Host("in.001"), OneFile("c:\\data\\a.txt", "A"));
    TBackupFile backup;
    std::vector<std::string> events;
    // The handler gets the target already built from the destination and a doRestore of true;
    // changing name sends the data elsewhere.
    backup.OnRestoreFile = [&](TBackupFile&, std::string& name, std::int32_t date, bool& doRestore) {
        events.push_back("restore " + name);
        EXPECT_EQ(date, StoredDate());
        EXPECT_TRUE(doRestore);
        name = Virtual("elsewhere\\b.txt");
    };
    backup.OnProgress = [&](TBackupFile&, const std::string& name, TPercentage p, bool&) {
        events.push_back("progress " + name + " " + std::to_string(p));
    };
    // This comes after the data is written and before the stream is closed, so whatever it writes
    // ends up in the file.
    backup.OnFileRestored = [&](TBackupFile&, std::string& name, File& stream) {
        events.push_back("restored " + name);
        stream.Write("!", 1);  // the stream is the open target
    };
    ASSERT_TRUE(backup.RestoreFiles(Virtual("in.001"), Virtual("out")));
    // For this one-chunk file the order is: the question, two 100 reports under the new name, the
    // restored event, then the closing report with an empty name.
    EXPECT_EQ(events, (std::vector<std::string>{"restore C:\\out\\a.txt", "progress C:\\elsewhere\\b.txt 100",
                                                "progress C:\\elsewhere\\b.txt 100",
                                                "restored C:\\elsewhere\\b.txt", "progress  100"}));
    EXPECT_EQ(Read("elsewhere/b.txt"), "A!");
    // After the redirect, nothing is written under the name the destination gave.
    EXPECT_FALSE(Exists("out/a.txt"));
}

TEST_F(RestoreFilesTest, FileSpanningThreePiecesIsAppendedAndDated) {
    Write("data/big.bin", NoiseBytes(40000, 9), kStoredTime);
    TBackupFile writer;
    writer.CompressionLevel = TCompressionLevel::clNone;
    // The budget lets one 16384-byte chunk into each piece, so 40000 bytes become 16384 + 16384 +
    // 7232 over three pieces.
    writer.MaxSize = 16484 + 100;
    writer.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
    ASSERT_TRUE(writer.BackupFiles({"C:\\data\\big.bin"}, Virtual("p\\big.001")));
    ASSERT_TRUE(Exists("p/big.003"));

    TBackupFile reader;
    std::vector<int> disks;
    std::vector<std::uint64_t> sizesAtRestored;
    reader.OnNeedDisk = [&](TBackupFile&, std::uint16_t disk, bool&) { disks.push_back(disk); };
    // Called at the end of each piece's part of the same file, with the stream still open and
    // growing.
    reader.OnFileRestored = [&](TBackupFile&, std::string&, File& stream) {
        sizesAtRestored.push_back(stream.Size());
    };
    ASSERT_TRUE(reader.RestoreFiles(Virtual("p\\big.001"), Virtual("out")));
    // One prompt per piece change even though every piece is already in the folder.
    EXPECT_EQ(disks, (std::vector<int>{2, 3}));
    // The sizes 16384, 32768 and 40000 show that each piece's data is appended, not restarted.
    EXPECT_EQ(sizesAtRestored, (std::vector<std::uint64_t>{16384, 32768, 40000}));
    EXPECT_EQ(Read("out/big.bin"), NoiseBytes(40000, 9));
    // The stored date is set once the last piece has been written.
    EXPECT_EQ(Fs().Stat(Virtual("out\\big.bin"))->dosDateTime, static_cast<std::uint32_t>(StoredDate()));
    EXPECT_EQ(reader.FilesDone(), 1);
}

TEST_F(RestoreFilesTest, CancelledPiecePromptLeavesNoPartialFile) {
    Write("data/big.bin", NoiseBytes(40000, 9), kStoredTime);
    TBackupFile writer;
    writer.CompressionLevel = TCompressionLevel::clNone;
    writer.MaxSize = 16484 + 100;
    writer.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
    ASSERT_TRUE(writer.BackupFiles({"C:\\data\\big.bin"}, Virtual("p\\big.001")));

    TBackupFile reader;
    // With no OnNeedDisk handler, the built-in prompt for piece 2 asks the scripted dialogs, and
    // answer 2 cancels.
    dialogs_.QueueAnswer(2);  // the built-in prompt for piece 2: Cancel
    EXPECT_FALSE(reader.RestoreFiles(Virtual("p\\big.001"), Virtual("out")));
    ASSERT_EQ(dialogs_.Asked().size(), 1u);  // the prompt; no error box
    EXPECT_EQ(dialogs_.Asked()[0].lines.at(0), "Please insert disk 2 and click OK to continue.");
    // What was read of the file is not put in its place: no partial file under its name.
    EXPECT_FALSE(Exists("out/big.bin"));
    // The file left incomplete is kept by its target name for the caller.
    EXPECT_EQ(reader.UnfinishedFile(), Virtual("out\\big.bin"));
    EXPECT_FALSE(reader.IsBusy());
}

TEST_F(RestoreFilesTest, MissingPieceOnAFixedDiskFailsInsteadOfAskingForever) {
    Write("data/big.bin", NoiseBytes(40000, 9), kStoredTime);
    TBackupFile writer;
    writer.CompressionLevel = TCompressionLevel::clNone;
    writer.MaxSize = 16484 + 100;
    writer.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool&) {};
    ASSERT_TRUE(writer.BackupFiles({"C:\\data\\big.bin"}, Virtual("p\\big.001")));
    // Pieces 1 and 2 stay, so the failure comes only at the second piece change.
    ASSERT_EQ(std::remove(Host("p/big.003").c_str()), 0);

    TBackupFile reader;
    int asked = 0;
    reader.OnNeedDisk = [&](TBackupFile&, std::uint16_t, bool&) { ++asked; };  // always "go on"
    // A missing piece ends the restore with an exception, not a false return.
    try {
        reader.RestoreFiles(Virtual("p\\big.001"), Virtual("out"));
        ADD_FAILURE() << "no exception";
    } catch (const EBackupFile& e) {
        EXPECT_EQ(e.Code(), kBackupErrorReadArchive);
        EXPECT_NE(std::string(e.what()).find("big.003"), std::string::npos) << e.what();
    }
    // One call for piece 2 and one for piece 3; once piece 3 is found missing, the restore raises
    // instead of asking again.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(reader.IsBusy());
    EXPECT_FALSE(Exists("out/big.bin"));
}

TEST_F(RestoreFilesTest, ContainersWrittenAtEveryLevelReadBackByteForByte) {
    // Sizes around the chunk size; clNone mixes raw full chunks and zlib tails.
    const std::vector<std::size_t> sizes = {0, 1, 16373, 16374, 16384, 16385, 50000};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Each file is noise followed by half as many 'r' bytes, so the compressing levels have
        // something to shrink; size 16384 gives 24576 bytes.
        Write("src/f" + std::to_string(i) + ".bin",
              NoiseBytes(sizes[i], static_cast<std::uint32_t>(i)) + std::string(sizes[i] / 2, 'r'));
    }
    for (auto level : {TCompressionLevel::clNone, TCompressionLevel::clFastest, TCompressionLevel::clDefault,
                       TCompressionLevel::clMax}) {
        const std::string name = "c" + std::to_string(static_cast<int>(level));
        TBackupFile writer;
        writer.CompressionLevel = level;
        // The wildcard takes every file in src, the empty one included.
        ASSERT_TRUE(writer.BackupFiles({"C:\\src\\*.*"}, Virtual(name + ".001")));
        TBackupFile reader;
        ASSERT_TRUE(reader.RestoreFiles(Virtual(name + ".001"), Virtual(name)));
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const std::string file = "/f" + std::to_string(i) + ".bin";
            EXPECT_EQ(Read(name + file), Read("src" + file)) << name << file;
        }
    }
}

TEST_F(RestoreFilesTest, EmptyContainerGivesTrueAndOneFinalProgress) {
    // Total 0 and count 0, then the closing Int32(0), with no file segments between.
    WriteHostFile(Host("e.001"), Header("title is dropped", 0, 0) + Int32(0));
    TBackupFile backup;
    std::vector<int> percents;
    backup.OnProgress = [&](TBackupFile&, const std::string& name, TPercentage p, bool&) {
        // The closing report belongs to no file, so its name is empty.
        EXPECT_EQ(name, "");
        percents.push_back(p);
    };
    EXPECT_TRUE(backup.RestoreFiles(Virtual("e.001"), Virtual("out")));
    EXPECT_EQ(percents, std::vector<int>{100});
}

TEST_F(RestoreFilesTest, FileIdListIsNeverWritten) {
    // The list record has its own date field (0 here) and a 7-byte raw chunk, "x", tab, "1=1", CR,
    // LF, matching the header total.
    WriteHostFile(Host("l.001"), Header("", 7, 1) + Str("FILE:LIST") + Int32(0) + Mark() +
                                     RawChunk("x\t1=1\r\n") + Int32(0) + Str("c:\\a.txt") +
                                     Int32(StoredDate()) + Mark() + RawChunk("a") + Int32(0) + Int32(0));
    TBackupFile backup;
    int asked = 0;
    backup.OnRestoreFile = [&](TBackupFile&, std::string&, std::int32_t, bool& doRestore) {
        ++asked;
        doRestore = true;
    };
    ASSERT_TRUE(backup.RestoreFiles(Virtual("l.001"), Virtual("out")));
    // The handler runs only for the real file; the list is never offered to it.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Exists("out/FILE:LIST"));
    EXPECT_FALSE(Exists("out/LIST"));
    EXPECT_EQ(Read("out/a.txt"), "a");
}

TEST_F(RestoreFilesTest, MissingFirstPieceIsFalseSilently) {
    TBackupFile backup;
    int events = 0;
    backup.OnProgress = [&](TBackupFile&, const std::string&, TPercentage, bool&) { ++events; };
    // A first piece that does not exist returns false before any event or dialog.
    EXPECT_FALSE(backup.RestoreFiles(Virtual("none.001"), Virtual("out")));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(dialogs_.Asked().empty());
}

TEST_F(RestoreFilesTest, DamagedContainersFailCleanly) {
    const std::string good = OneFile("c:\\a.txt", "abc");
    std::string badMark = good;
    // Spoils the first byte of the segment mark, found by the EC2 text it contains.
    badMark[good.find("EC2")] = 'X';
    // A valid prefix up to the mark, for rows that add their own chunk bytes.
    const std::string afterMark = Header("", 3, 1) + Str("c:\\a.txt") + Int32(StoredDate()) + Mark();
    // Bad data met while restoring is reported once through OnError and gives false, while the
    // same bad data met while skipping, or in headers, names and piece records, raises
    // EBackupFile; 16385 in either sign is one over the 16384-byte chunk, INT32_MIN has no
    // negation in int32, and "no end mark" drops the closing four bytes.
    struct Row {
        const char* what;
        std::string bytes;
        bool raises;        // EBackupFile reaches the caller
        std::int32_t code;  // the exception's code, or the reported error
        bool skipTheFile;   // the file is read over (rmExisting on a missing target)
    } rows[] = {
        {"short header", std::string("\x02\x00\x00", 3), true, kBackupErrorReadArchive, false},
        {"title beyond the end", Int32(1 << 30) + "ab", true, kBackupErrorReadArchive, false},
        {"bad mark while restoring", badMark, false, kBackupErrorReadFile, false},
        {"bad mark while skipping", badMark, true, kBackupErrorInvalidArchive, true},
        {"chunk too long", afterMark + Int32(16385) + std::string(16385, 'x') + Int32(0) + Int32(0), false,
         kBackupErrorReadFile, false},
        {"chunk too long, skipping",
         afterMark + Int32(-16385) + std::string(16385, 'x') + Int32(0) + Int32(0), true,
         kBackupErrorInvalidArchive, true},
        {"lowest length", afterMark + Int32(INT32_MIN) + Int32(0) + Int32(0), false, kBackupErrorReadFile,
         false},
        {"truncated chunk", afterMark + Int32(-100) + "abc", false, kBackupErrorReadFile, false},
        {"no end mark", good.substr(0, good.size() - 4), true, kBackupErrorInvalidArchive, false},
        {"damaged zlib", afterMark + Int32(5) + "\x78\x01zzz" + Int32(0) + Int32(0), false,
         kBackupErrorCompression, false},
        {"huge name", Header("", 0, 1) + Int32(0x7FFFFFF0), true, kBackupErrorInvalidArchive, false},
        {"negative name", Header("", 0, 1) + Int32(-4), true, kBackupErrorInvalidArchive, false},
        {"piece digits", Header("", 0, 1) + Str("NEXT:DISK/..") + Mark() + Int32(0) + Int32(0), true,
         kBackupErrorInvalidArchive, false},
        {"short piece record", Header("", 0, 1) + Str("NEXT:DISK2") + Int32(0), true,
         kBackupErrorInvalidArchive, false},
    };
    int i = 0;
    for (const auto& row : rows) {
        // Each row has its own container and destination, so no row's output affects another.
        const std::string container = "bad" + std::to_string(i) + ".001";
        const std::string dest = Virtual("out" + std::to_string(i++));
        WriteHostFile(Host(container), row.bytes);
        TBackupFile backup;
        // With rmExisting and no target, the file's data is read over instead of restored.
        if (row.skipTheFile) backup.RestoreMode = TRestoreMode::rmExisting;
        std::vector<std::int32_t> reported;
        backup.OnError = [&](TBackupFile&, std::int32_t e, const std::string&) { reported.push_back(e); };
        if (row.raises) {
            try {
                backup.RestoreFiles(Virtual(container), dest);
                ADD_FAILURE() << row.what << ": no exception";
            } catch (const EBackupFile& e) {
                EXPECT_EQ(e.Code(), row.code) << row.what << ": " << e.what();
            }
            // An error that is raised is not also reported through OnError.
            EXPECT_TRUE(reported.empty()) << row.what;
        } else {
            EXPECT_FALSE(backup.RestoreFiles(Virtual(container), dest)) << row.what;
            EXPECT_EQ(reported, std::vector<std::int32_t>{row.code}) << row.what;
        }
        // The busy flag is cleared whether the restore raised or returned.
        EXPECT_FALSE(backup.IsBusy()) << row.what;
    }
}

TEST_F(RestoreFilesTest, HostileNamesStayInsideTheDestination) {
    // The stored name climbs two levels above its drive.
    WriteHostFile(Host("h.001"), OneFile("c:\\..\\..\\escaped.txt", "x"));
    for (bool fullPath : {false, true}) {
        TBackupFile backup;
        backup.RestoreFullPath = fullPath;
        // In both modes the .. parts are dropped and the file lands directly in the destination.
        ASSERT_TRUE(backup.RestoreFiles(Virtual("h.001"), Virtual("box\\inner")));
        EXPECT_EQ(Read("box/inner/escaped.txt"), "x");
    }
    EXPECT_FALSE(Exists("escaped.txt"));
    EXPECT_FALSE(Exists("box/escaped.txt"));
    // The checks cover the folder above the destination and the root of the whole installation.
    EXPECT_FALSE(HostExists(installation_.Root() + "/escaped.txt"));
}

TEST_F(RestoreFilesTest, StreamHoldsThePiecesOneAfterTheOther) {
    Write("data/big.bin", NoiseBytes(40000, 5), kStoredTime);
    std::stringstream stream;
    TBackupFile writer;
    // The pieces go into one stringstream, not into files.
    writer.BackupStream = &stream;
    writer.MaxSize = 16484 + 100;
    int prompts = 0;
    writer.OnNeedDisk = [&](TBackupFile&, std::uint16_t, bool&) { ++prompts; };
    ASSERT_TRUE(writer.BackupFiles({"C:\\data\\big.bin"}, ":STREAM"));
    // The record for piece 3 appears in the stream, so the pieces follow one after the other in
    // it.
    EXPECT_NE(stream.str().find("NEXT:DISK003"), std::string::npos);

    TBackupFile reader;
    reader.RestoreStream = &stream;
    reader.OnNeedDisk = [&](TBackupFile&, std::uint16_t, bool&) { ++prompts; };
    ASSERT_TRUE(reader.RestoreFiles(":STREAM", Virtual("out")));
    // Neither writing nor reading a stream calls OnNeedDisk, even at a piece change.
    EXPECT_EQ(prompts, 0);  // no medium to change
    EXPECT_EQ(Read("out/big.bin"), NoiseBytes(40000, 5));
}

TEST_F(RestoreFilesTest, UnwritableTargetIsError1AndStops) {
    WriteHostFile(Host("u.001"), OneFile("c:\\a.txt", "abc"));
    // A folder stands where the file must go, so the target cannot be opened.
    Write("out/a.txt/keep", "a folder where the file should go");
    TBackupFile backup;
    std::vector<std::int32_t> reported;
    backup.OnError = [&](TBackupFile&, std::int32_t e, const std::string&) { reported.push_back(e); };
    EXPECT_FALSE(backup.RestoreFiles(Virtual("u.001"), Virtual("out")));
    // The failure is reported once, and the restore stops with false.
    EXPECT_EQ(reported, std::vector<std::int32_t>{kBackupErrorReadFile});
    // The folder and its contents are left as they were.
    EXPECT_EQ(Read("out/a.txt/keep"), "a folder where the file should go");
}

}  // namespace
}  // namespace vpk::test

namespace vpk::test {
namespace {

// The files of a folder, for "nothing was left behind".
std::vector<std::string> Listing(const std::string& hostFolder) {
    std::vector<std::string> names;
    std::string out;
    // ls -A lists hidden files too, but not . and .., so a leftover temporary file would show up.
    RunShell("ls -A " + hostFolder, &out);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    return names;
}

TEST_F(RestoreFilesTest, AFailedOrStoppedRestoreKeepsThePreviousFile) {
    // Two pieces of one file; the good copy in the destination must survive every way a restore can
    // end before the file's last byte.
    const std::string first = RawChunk(std::string(3000, 'n'));
    // The header total is 6000 for one file; the first piece closes its segment and then names
    // piece 2.
    const std::string piece1 = Header("", 6000, 1) + Str("c:\\in\\big.zip") + Int32(StoredDate()) + Mark() +
                               first + Int32(0) + Str("NEXT:DISK002");
    const std::string piece2 = Mark() + RawChunk(std::string(3000, 'n')) + Int32(0) + Int32(0);
    struct Row {
        const char* what;
        const char* piece2;  // nullptr: missing
        bool stop;           // the user stops at the first progress report with data
    } rows[] = {
        {"the second piece is missing", nullptr, false},
        {"the second piece is damaged", "EC2", false},
        {"the user stops", nullptr, true},
    };
    int i = 0;
    for (const auto& row : rows) {
        const std::string set = "set" + std::to_string(i) + "/big.001";
        const std::string out = "out" + std::to_string(i++);
        WriteHostFile(Host(set), piece1);
        // Piece 2 sits beside piece 1 under the same name with 002 in place of 001.
        if (row.piece2) WriteHostFile(Host(set.substr(0, set.size() - 3) + "002"), row.piece2);
        Write(out + "/big.zip", "the good copy");
        TBackupFile backup;
        // Quiet lets the missing piece fail without a dialog, since the empty disk handler means
        // go on.
        Quiet(backup);
        if (row.stop) {
            backup.OnProgress = [](TBackupFile& sender, const std::string&, TPercentage p, bool&) {
                // Stops during the first piece, before any byte of piece 2 is read.
                if (p > 0) sender.Stop();
            };
        }
        bool ok = true;
        // Some of these endings raise and some return false; both count as a failure, and a raised
        // message must name the file that was not restored.
        try {
            ok = backup.RestoreFiles(Virtual(set), Virtual(out));
        } catch (const EBackupFile& e) {
            ok = false;
            EXPECT_NE(std::string(e.what()).find("big.zip was not restored"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(ok) << row.what;
        EXPECT_EQ(Read(out + "/big.zip"), "the good copy") << row.what;
        // Only the target is left: no temporary copy of the part that was read.
        EXPECT_EQ(Listing(Host(out)), std::vector<std::string>{"big.zip"}) << row.what;
        // Even after a failure, the unfinished file is known by its target name.
        EXPECT_EQ(backup.UnfinishedFile(), Virtual(out + "\\big.zip")) << row.what;
        EXPECT_FALSE(backup.IsBusy());
    }
}

TEST_F(RestoreFilesTest, ACompleteFileReplacesTheTargetDated) {
    // The old contents are longer, so a write into the old file would leave a tail behind.
    Write("out/f.txt", "old contents, longer than the new");
    WriteHostFile(Host("in.001"), OneFile("c:\\x\\f.txt", "new"));
    TBackupFile backup;
    ASSERT_TRUE(backup.RestoreFiles(Virtual("in.001"), Virtual("out")));
    EXPECT_EQ(Read("out/f.txt"), "new");
    // DOS dates keep even seconds, so both times are halved before they are compared.
    EXPECT_EQ(Fs().Stat(Virtual("out\\f.txt"))->mtime / 2, kStoredTime / 2);
    EXPECT_EQ(Listing(Host("out")), std::vector<std::string>{"f.txt"});
    // A restore that completes leaves no unfinished file.
    EXPECT_EQ(backup.UnfinishedFile(), "");
}

TEST_F(RestoreFilesTest, ATargetThatIsAPieceOfTheSetIsRefused) {
    // Stored as "big.001" and restored beside its own pieces: the piece would be overwritten while read.
    const std::string piece1 = Header("", 6, 2) + Str("c:\\in\\big.001") + Int32(StoredDate()) + Mark() +
                               RawChunk("abc") + Int32(0) + Str("NEXT:DISK002");
    const std::string piece2 = Mark() + RawChunk("def") + Int32(0) + Str("c:\\in\\other.txt") +
                               Int32(StoredDate()) + Mark() + RawChunk("other") + Int32(0) + Int32(0);
    WriteHostFile(Host("set/big.001"), piece1);
    WriteHostFile(Host("set/big.002"), piece2);
    TBackupFile backup;
    Quiet(backup);
    // Restoring into the set's own folder makes big.001 the target while it is also the piece
    // being read.
    EXPECT_FALSE(backup.RestoreFiles(Virtual("set\\big.001"), Virtual("set")));
    EXPECT_EQ(backup.ErrorCode(), kBackupErrorTargetIsPiece);
    EXPECT_EQ(Read("set/big.001"), piece1);
    // The refusal affects only that file; the restore goes on to the next one.
    EXPECT_EQ(Read("set/other.txt"), "other");  // the other files still come back
}

}  // namespace
}  // namespace vpk::test

namespace vpk::test {
namespace {

TEST_F(RestoreFilesTest, ARestoreKilledInTheMiddleLeavesThePreviousTargetIntact) {
    const std::string data = NoiseBytes(400000);
    std::string container = Header("", static_cast<std::int32_t>(data.size()), 1) + Str("c:\\in\\big.zip") +
                            Int32(StoredDate()) + Mark();
    // 400000 bytes become 24 full raw chunks and a last chunk of 400000 - 393216 = 6784 bytes.
    for (std::size_t at = 0; at < data.size(); at += 16384) container += RawChunk(data.substr(at, 16384));
    container += Int32(0) + Int32(0);
    WriteHostFile(Host("in.001"), container);
    Write("out/big.zip", "the good copy");
    const std::string halfway = Host("halfway");
    // The restore runs in a child process so it can be killed in the middle, with no chance to
    // clean up.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TBackupFile backup;
        // At 50 percent the child leaves a marker for the parent and waits forever.
        backup.OnProgress = [&](TBackupFile&, const std::string&, TPercentage p, bool&) {
            if (p < 50) return;
            WriteHostFile(halfway, "");
            for (;;) ::pause();  // killed here, with half the file written
        };
        // _exit skips the atexit handlers and static destructors, which in the child would run the
        // test framework's teardown a second time.
        backup.RestoreFiles(Virtual("in.001"), Virtual("out"));
        ::_exit(0);
    }
    // Waits up to 1000 × 10 ms, ten seconds, for the child to reach the halfway point.
    for (int i = 0; i < 1000 && !HostExists(halfway); ++i) ::usleep(10000);
    ASSERT_TRUE(HostExists(halfway));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The target is untouched, so the half-written data must have gone to a different file.
    EXPECT_EQ(Read("out/big.zip"), "the good copy");
    for (const auto& name : Listing(Host("out"))) {
        // The partial copy can only be a temporary file of the restore, never the target.
        if (name != "big.zip") EXPECT_EQ(name.substr(0, 3), "vpk") << name;
    }
}

}  // namespace
}  // namespace vpk::test
