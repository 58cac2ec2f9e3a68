// Joining multi-disk sets: numbered piece files on a fixed drive and disks in a simulated floppy
// drive whose disks the test changes when asked. The joined archive must be a plain archive that
// other tools accept.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "engine/zip_engine.h"
#include "engine/zip_messages.h"
#include "engine/zipshared/zip_format.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "sfx_test_support.h"
#include "support/test_support.h"

namespace vpk {
namespace {

namespace fs = std::filesystem;

// Each entry is stored uncompressed; the descriptor flag decides where its CRC and sizes are
// written.
struct SpanEntry {
    std::string name, data;
    bool descriptor = false;  // sizes and CRC after the data (flag bit 3)
};

// Writes a set the way a spanning zip tool does: the span marker, the entries and the directory cut
// into pieces of at most pieceSize bytes; the end record whole on the last piece.
std::vector<std::string> BuildSpannedSet(const std::vector<SpanEntry>& entries, std::size_t pieceSize,
                                         const std::string& comment = "set comment") {
    // The set starts as one empty piece. emit appends byte by byte and opens a new piece whenever
    // the current one is full, so a header or its data may straddle two pieces.
    std::vector<std::string> pieces(1);
    auto emit = [&](const std::string& bytes) {
        for (char c : bytes) {
            if (pieces.back().size() == pieceSize) pieces.emplace_back();
            pieces.back() += c;
        }
    };
    // where gives the disk and offset of the next byte. It opens the new piece first, so a record
    // starting exactly at a boundary is placed at offset 0 of the next disk and never at pieceSize
    // of the full one.
    auto where = [&] {
        if (pieces.back().size() == pieceSize) pieces.emplace_back();
        return std::pair<std::uint16_t, std::uint32_t>(static_cast<std::uint16_t>(pieces.size() - 1),
                                                       static_cast<std::uint32_t>(pieces.back().size()));
    };
    auto bytes = [](const std::uint8_t* p, std::size_t n) {
        return std::string(reinterpret_cast<const char*>(p), n);
    };
    // The span marker opens the first piece, so the first entry starts at offset 4.
    std::uint8_t marker[4];
    zip::Put32(marker, zip::kSpanMarker);
    emit(bytes(marker, 4));
    std::vector<zip::CentralHeader> central;
    for (const SpanEntry& e : entries) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        zip::LocalHeader local;
        local.method = zip::kMethodStored;
        local.versionNeeded = zip::kVersionStored;
        local.flags = e.descriptor ? zip::kFlagDataDescriptor : 0;
        local.dosDateTime = 0x5A210000;
        // With a descriptor the local header carries zero CRC and sizes, and the real values
        // follow the data. The central header always gets the real values.
        local.crc32 = e.descriptor ? 0 : crc;
        local.compressedSize = local.uncompressedSize =
            e.descriptor ? 0 : static_cast<std::uint32_t>(e.data.size());
        local.nameLength = static_cast<std::uint16_t>(e.name.size());
        const auto [disk, offset] = where();
        std::uint8_t h[zip::kLocalHeaderSize];
        local.Write(h);
        emit(bytes(h, sizeof h) + e.name + e.data);
        if (e.descriptor) {
            // The descriptor holds its signature, the CRC and two sizes, which are equal because
            // the data is stored.
            std::uint8_t d[16];
            zip::Put32(d, zip::kDataDescriptorSignature);
            zip::Put32(d + 4, crc);
            zip::Put32(d + 8, static_cast<std::uint32_t>(e.data.size()));
            zip::Put32(d + 12, static_cast<std::uint32_t>(e.data.size()));
            emit(bytes(d, sizeof d));
        }
        zip::CentralHeader c;
        c.versionMadeBy = zip::kVersionStored;
        c.versionNeeded = zip::kVersionStored;
        c.flags = local.flags;
        c.method = zip::kMethodStored;
        c.dosDateTime = local.dosDateTime;
        c.crc32 = crc;
        c.compressedSize = c.uncompressedSize = static_cast<std::uint32_t>(e.data.size());
        c.nameLength = local.nameLength;
        c.diskNumberStart = disk;
        c.localHeaderOffset = offset;
        central.push_back(c);
    }
    // The directory's disk and offset are taken before it is written; they are the values the end
    // record points to.
    const auto [directoryDisk, directoryOffset] = where();
    std::size_t directorySize = 0;
    for (std::size_t i = 0; i < central.size(); ++i) {
        std::uint8_t h[zip::kCentralHeaderSize];
        central[i].Write(h);
        emit(bytes(h, sizeof h) + entries[i].name);
        directorySize += sizeof h + entries[i].name.size();
    }
    // The end record and comment are never split. With kSet and 1024-byte pieces the entries start
    // at disk 0 offset 4, disk 0 offset 743 and disk 2 offset 256, and the directory at disk 2
    // offset 695. Its 171 bytes end at 866, so the 33 bytes of the end record and comment still
    // fit on the third and last piece.
    if (pieces.back().size() + zip::kEndRecordSize + comment.size() > pieceSize) pieces.emplace_back();
    zip::EndRecord end;
    // The end record names the last piece as its own disk, counting from 0.
    end.diskNumber = static_cast<std::uint16_t>(pieces.size() - 1);
    end.directoryDisk = directoryDisk;
    end.entriesOnDisk = end.entriesTotal = static_cast<std::uint16_t>(entries.size());
    end.directorySize = static_cast<std::uint32_t>(directorySize);
    end.directoryOffset = directoryOffset;
    end.commentLength = static_cast<std::uint16_t>(comment.size());
    std::uint8_t r[zip::kEndRecordSize];
    end.Write(r);
    pieces.back() += bytes(r, sizeof r) + comment;
    return pieces;
}

// The second entry uses a data descriptor and a forward-slash folder name, which the engine
// reports with a backslash.
const std::vector<SpanEntry> kSet = {{"first.txt", std::string(700, 'a')},
                                     {"Docs/second.txt", std::string(1500, 'b'), true},
                                     {"third.bin", std::string(400, '\x03')}};

// Disks of a simulated floppy drive: the test "inserts" one by putting its folder in place of the
// drive's root whenever the engine asks.
class DiskChanger : public Dialogs {
  public:
    // For each piece the constructor writes backup.zip into drive A's root, labels the volume,
    // then moves the root folder onto a shelf. After the loop drive A has no disk until Insert is
    // called.
    DiskChanger(test::TestInstallation& install, std::vector<std::string> pieces) : install_(install) {
        root_ = install.DriveHost('A');
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            fs::remove_all(root_);
            test::WriteHostFile(root_ + "/backup.zip", pieces[i]);
            char label[32];
            // The label counts from 1, so the first piece gets "PKBACK# 001".
            std::snprintf(label, sizeof label, "PKBACK# %03zu", i + 1);
            EXPECT_TRUE(Fs().SetVolumeLabel('A', label));
            fs::rename(root_, Shelf(i + 1));
        }
        count_ = pieces.size();
    }
    // Disks count from 1, and 0 means none is inserted. The disk in place goes back to its shelf
    // before the requested one takes the drive root.
    void Insert(std::size_t disk) {
        if (inserted_ != 0) fs::rename(root_, Shelf(inserted_));
        fs::rename(Shelf(disk), root_);
        inserted_ = disk;
    }
    // Only the first line of the request is recorded and read. The disk is inserted even on a
    // request that is then cancelled.
    int Ask(const DialogRequest& request) override {
        asked_.push_back(request.lines.empty() ? "" : request.lines[0]);
        const std::string& line = asked_.back();
        // sscanf matches the fixed prefix and reads the number, so "Please insert disk volume 2 of
        // 3" inserts disk 2.
        if (line == "Please insert last disk")
            Insert(count_);
        else if (std::size_t n = 0; std::sscanf(line.c_str(), "Please insert disk volume %zu", &n) == 1)
            Insert(n);
        // The answer is 1 until cancelAfter_ requests have been made, if it is set, and 2 from
        // then on. The cancel test shows that the engine treats 2 as a cancel.
        return cancelAfter_ != 0 && asked_.size() >= cancelAfter_ ? 2 : 1;
    }
    // A text request is always declined.
    bool AskText(const std::string&, const std::string&, bool, std::string&) override { return false; }

    std::vector<std::string> asked_;
    std::size_t cancelAfter_ = 0;

  private:
    // The shelves are folders disk1, disk2 and so on under the installation root.
    std::string Shelf(std::size_t disk) const { return install_.Root() + "/disk" + std::to_string(disk); }
    test::TestInstallation& install_;
    std::string root_;
    std::size_t inserted_ = 0;
    std::size_t count_ = 0;
};

class SpanReaderTest : public ::testing::Test {
  protected:
    // Drive A is made removable with a fixed size before Apply.
    void SetUp() override {
        install_.AddDrive('A', "removable", 1457664);
        install_.Apply();
        engine_.SetHowToDelete(DeleteOpts::htdFinal);
        engine_.OnMessage = [this](TZipEngine& e, int code, const std::string& text) {
            // A code 0 message that starts with "Copying: " is recorded as the copied entry name,
            // after its 9-character prefix. Every other message is recorded by the engine's error
            // code.
            if (code == 0 && text.rfind("Copying: ", 0) == 0)
                copied_.push_back(text.substr(9));
            else
                reported_.push_back(e.ErrorCode());
        };
    }
    // The dialogs are uninstalled so a DiskChanger that ends with the test is not left in place
    // for the next one.
    void TearDown() override { Dialogs::Install(nullptr); }

    // The joined archive is the plain archive of the same entries.
    void ExpectJoined(const std::string& joined) {
        ASSERT_FALSE(joined.empty());
        EXPECT_TRUE(joined.ends_with(".zip")) << joined;
        TZipEngine reader;
        reader.SetUnattended(true);
        std::vector<int> warnings;
        // The handler collects any message raised while the joined archive is opened, and none is
        // expected.
        reader.OnMessage = [&](TZipEngine& e, int, const std::string&) { warnings.push_back(e.ErrorCode()); };
        reader.SetZipFileName(joined);
        EXPECT_TRUE(warnings.empty());
        ASSERT_EQ(reader.EntryCount(), 3);
        EXPECT_EQ(reader.Entries()[1].name, "Docs\\second.txt");
        EXPECT_EQ(reader.ArchiveComment(), "set comment");
        // The joined file must have no prefix, which means it starts directly with its first
        // entry.
        EXPECT_EQ(reader.PrefixSize(), 0u);
        const auto host = Fs().ToHost(joined);
        ASSERT_TRUE(host);
        EXPECT_EQ(
            test::RunShell("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                           "assert z.testzip() is None; assert z.read('Docs/second.txt')==b'b'*1500\" " +
                           test::Quoted(*host)),
            0);
        if (test::ToolAvailable("7zz")) {
            EXPECT_EQ(test::RunShell("7zz t " + test::Quoted(*host) + " >/dev/null"), 0);
        }
        // There must be one "Copying" message per entry, in directory order.
        EXPECT_EQ(copied_, (std::vector<std::string>{"first.txt", "Docs\\second.txt", "third.bin"}));
    }

    test::TestInstallation install_;
    TZipEngine engine_;
    std::vector<int> reported_;
    std::vector<std::string> copied_;
};

TEST_F(SpanReaderTest, NumberedPieceFilesAreJoined) {
    // 1024: the directory on the last piece; 700: it starts on one piece and ends on the next.
    for (const std::size_t pieceSize : {1024, 700}) {
        SCOPED_TRACE(pieceSize);
        const auto pieces = BuildSpannedSet(kSet, pieceSize);
        const std::string folder = install_.DriveHost('C') + "/set" + std::to_string(pieceSize);
        // The pieces are numbered backup001.zip onwards, and only the last one is opened.
        for (std::size_t i = 0; i < pieces.size(); ++i)
            test::WriteHostFile(folder + "/backup00" + std::to_string(i + 1) + ".zip", pieces[i]);
        engine_.SetUnattended(true);
        // The last piece holds the end record, so opening it shows the whole set and its three
        // entries.
        engine_.SetZipFileName(Fs().ToVirtual(folder) + "\\backup00" + std::to_string(pieces.size()) +
                               ".zip");
        ASSERT_EQ(engine_.ErrorCode(), 0) << engine_.LastMessage();
        EXPECT_TRUE(engine_.Layout().IsMultiDisk());
        EXPECT_EQ(engine_.EntryCount(), 3);

        copied_.clear();
        std::string target = "C:\\";
        // A folder as target makes the engine choose a new name starting with C:\zip and write it
        // back into target.
        ASSERT_EQ(engine_.ReadSpan(engine_.ZipFileName(), target), 0) << engine_.LastMessage();
        EXPECT_TRUE(target.starts_with("C:\\zip")) << target;
        ExpectJoined(target);

        // A file name as target: the result takes ".zip" whatever the name had.
        copied_.clear();
        // Whatever extension the target name had is replaced by .zip.
        std::string named = "C:\\joined.tmp";
        ASSERT_EQ(engine_.ReadSpan(engine_.ZipFileName(), named), 0);
        EXPECT_EQ(named, "C:\\joined.zip");
        ExpectJoined(named);
    }
}

TEST_F(SpanReaderTest, FirstPieceIsRefusedWithTheMessageThatSaysSo) {
    // The first piece holds the span marker and the start of the entries, but no end record.
    const auto pieces = BuildSpannedSet(kSet, 1024);
    test::WriteHostFile(install_.DriveHost('C') + "/set/backup001.zip", pieces[0]);
    engine_.SetUnattended(true);
    engine_.SetZipFileName("C:\\set\\backup001.zip");
    // Opening the first piece fails with its own code and leaves the engine without an archive
    // name.
    EXPECT_EQ(engine_.ErrorCode(), zipmsg::kFirstFileOfSet);
    EXPECT_TRUE(engine_.ZipFileName().empty());

    std::string target = "C:\\";
    // Joining from the first piece fails with -7, clears the target, and leaves no .zip or zip
    // folder on drive C.
    EXPECT_EQ(engine_.ReadSpan("C:\\set\\backup001.zip", target), -7);
    EXPECT_EQ(engine_.ErrorCode(), zipmsg::kFirstDiskOfSet);
    EXPECT_TRUE(target.empty());
    EXPECT_FALSE(fs::exists(install_.DriveHost('C') + "/zip"));
    for (const auto& e : fs::directory_iterator(install_.DriveHost('C')))
        EXPECT_FALSE(e.path().extension() == ".zip");

    // On a floppy labelled as disk 1 the listing asks for the last disk.
    DiskChanger disks(install_, pieces);
    // Disk 1 carries the label of the first disk, and with it the engine reports kFirstDiskOfSet
    // rather than trying to list the set.
    disks.Insert(1);
    engine_.SetZipFileName("A:\\backup.zip");
    EXPECT_EQ(engine_.ErrorCode(), zipmsg::kFirstDiskOfSet);
}

TEST_F(SpanReaderTest, FloppySetIsReadFromTheLastDiskThenFirstToLast) {
    DiskChanger disks(install_, BuildSpannedSet(kSet, 1024));
    Dialogs::Install(&disks);
    // The set is opened from disk 3, the disk with the directory, so the entry count is known
    // without any request.
    disks.Insert(3);
    engine_.SetZipFileName("A:\\backup.zip");
    ASSERT_EQ(engine_.EntryCount(), 3) << engine_.LastMessage();

    // Disk 1 is in the drive now: the join asks for the last disk, then for every disk in turn.
    disks.Insert(1);
    // The request log is cleared so only the requests made during the join are compared.
    disks.asked_.clear();
    std::string target = "C:\\";
    ASSERT_EQ(engine_.ReadSpan("A:\\backup.zip", target), 0) << engine_.LastMessage();
    ExpectJoined(target);
    // The join first asks for the last disk, then for each volume from 1 to 3, and each request
    // names the set's total.
    EXPECT_EQ(disks.asked_, (std::vector<std::string>{
                                "Please insert last disk", "Please insert disk volume 1 of 3",
                                "Please insert disk volume 2 of 3", "Please insert disk volume 3 of 3"}));
}

// A cancelled request and an unattended engine both make the join fail with -7 and an empty
// target. Neither may leave a .zip on drive C.
TEST_F(SpanReaderTest, CancelledOrUnattendedDiskRequestFailsWithoutOutput) {
    DiskChanger disks(install_, BuildSpannedSet(kSet, 1024));
    Dialogs::Install(&disks);
    disks.Insert(3);
    engine_.SetZipFileName("A:\\backup.zip");
    disks.Insert(1);
    // The first request, for the last disk, is answered; the second, for volume 1, is cancelled.
    disks.cancelAfter_ = 2;
    std::string target = "C:\\";
    EXPECT_EQ(engine_.ReadSpan("A:\\backup.zip", target), -7);
    EXPECT_EQ(engine_.ErrorCode(), zipmsg::kUserCanceled);
    EXPECT_TRUE(target.empty());

    // With the engine unattended, the join fails with kUnattendedSpanning instead of waiting for a
    // disk.
    engine_.SetUnattended(true);
    disks.Insert(1);
    target = "C:\\";
    EXPECT_EQ(engine_.ReadSpan("A:\\backup.zip", target), -7);
    EXPECT_EQ(engine_.ErrorCode(), zipmsg::kUnattendedSpanning);
    for (const auto& e : fs::directory_iterator(install_.DriveHost('C')))
        EXPECT_FALSE(e.path().extension() == ".zip");
}

// Extracting from the last piece joins the set into TempDir first and extracts from the joined
// archive. TempDir must be empty afterwards, so the joined file is removed.
TEST_F(SpanReaderTest, ExtractingFromTheLastPieceJoinsIntoTempDirFirst) {
    if (!test::HostExists(test::InstallDir() + "/libvpkunz.so")) GTEST_SKIP() << "libraries not built";
    const auto pieces = BuildSpannedSet(kSet, 1024);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        test::WriteHostFile(install_.DriveHost('C') + "/set/part00" + std::to_string(i + 1) + ".zip",
                            pieces[i]);
    fs::create_directories(install_.DriveHost('C') + "/tmp");
    fs::create_directories(install_.DriveHost('C') + "/out");
    engine_.SetUnattended(true);
    engine_.SetDLLDirectory(test::InstallDir());
    engine_.SetTempDir("C:\\tmp");
    engine_.SetExtrBaseDir("C:\\out");
    engine_.SetExtrOptions({ExtrOptsEnum::ExtrDirNames});
    engine_.SetZipFileName("C:\\set\\part003.zip");
    // ExtractFiles may change the current folder, so it is saved and set back afterwards.
    const std::string saved = Fs().CurrentFolder();
    engine_.ExtractFiles();
    Fs().SetCurrentFolder(saved);
    EXPECT_EQ(engine_.SuccessCount(), 3) << engine_.LastMessage();
    EXPECT_EQ(test::ReadHostFile(install_.DriveHost('C') + "/out/Docs/second.txt"), std::string(1500, 'b'));
    // The joined file must not stay behind in C:\tmp once the extraction is done.
    EXPECT_TRUE(fs::is_empty(install_.DriveHost('C') + "/tmp"));
}

}  // namespace
}  // namespace vpk
