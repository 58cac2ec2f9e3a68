/*
 * Tests ReadZipDirectory and ZipDirectoryWalk on archives that BuildTestArchive builds in memory,
 * often patched byte by byte afterwards. ListBytes runs the reader on a MemoryArchiveSource and
 * records each warning id and each entry sequence number through the hooks. It also turns a thrown
 * EZipEngine into an error id and text, so each case can check the partial result as well as the
 * failure. The cases cover names and code pages, ZIP64 values, prefixes before the Zip data, bytes
 * after the end record, truncation at every length, damaged central directories and a reader that
 * keeps no entries.
 */
#include "engine/zipshared/zip_dir_reader.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/zipshared/ezip_engine.h"
#include "engine/zipshared/zip_format.h"
#include "engine/zipshared/zip_messages.h"
#include "zip_test_archive.h"

namespace vpk {
namespace {

using test::BuildTestArchive;
using test::TestArchiveOptions;
using test::TestEntry;

// Everything one read produces: the directory filled so far, the warning ids in order, the error
// id (0 when nothing was thrown) with its text, and the sequence numbers passed to the entry hook.
struct Listing {
    ZipDirectory directory;
    std::vector<int> warnings;
    int error = 0;
    std::string errorText;
    std::vector<int> sequence;
};

// Defaults: automatic code page, no set label, backslash names, entries kept. The directory is
// filled in place, so after a throw it still holds the entries read before the failure.
Listing ListBytes(const std::string& bytes, CodePageOpts codePage = CodePageOpts::cpAuto,
                  const std::string& label = {}, NameForm form = NameForm::Backslashes,
                  EntryKeeping keeping = EntryKeeping::Keep) {
    Listing listing;
    MemoryArchiveSource source(bytes);
    ZipDirReaderHooks hooks;
    hooks.warn = [&](int id, std::string_view) { listing.warnings.push_back(id); };
    hooks.entry = [&](int seq, const ZipDirEntry&) { listing.sequence.push_back(seq); };
    try {
        ReadZipDirectory(source, label, codePage, hooks, listing.directory, form, keeping);
    } catch (const EZipEngine& e) {
        listing.error = e.MessageId();
        listing.errorText = e.what();
    }
    return listing;
}

// The names are 9, 15 and 18 bytes long and the data 10, 8 and 300 bytes; the offsets computed by
// later tests depend on these lengths.
const std::vector<TestEntry> kThreeFiles = {
    {.name = "notes.txt", .data = "first file"},
    {.name = "Letters/ann.txt", .data = "Dear Ann"},
    {.name = "Photos/holiday.b64", .data = std::string(300, 'Q'), .comment = "sunny"},
};

TEST(ZipDirReaderTest, EmptyArchiveIsEmptyWithoutPrefix) {
    const Listing l = ListBytes(BuildTestArchive({}));
    EXPECT_EQ(l.error, 0);
    EXPECT_TRUE(l.warnings.empty());
    EXPECT_TRUE(l.directory.entries.empty());
    EXPECT_EQ(l.directory.prefixSize, 0u);
    // An empty archive ends after 22 bytes, the end record alone.
    EXPECT_EQ(l.directory.layout.fileEnd, 22u);
}

TEST(ZipDirReaderTest, ReadsEntriesWithBackslashNamesCommentsAndOrder) {
    const std::string bytes = BuildTestArchive(kThreeFiles, {.comment = "Backup of May"});
    const Listing l = ListBytes(bytes);
    ASSERT_EQ(l.error, 0) << l.errorText;
    EXPECT_TRUE(l.warnings.empty());
    ASSERT_EQ(l.directory.entries.size(), 3u);
    EXPECT_EQ(l.directory.entries[1].name, "Letters\\ann.txt");
    EXPECT_EQ(l.directory.entries[2].name, "Photos\\holiday.b64");
    EXPECT_EQ(EntryComment(l.directory.entries[2], CodePageOpts::cpAuto), "sunny");
    EXPECT_EQ(l.directory.entries[2].uncompressedSize, 300u);
    // The second entry starts after a 30-byte local header, the 9-byte name and 10 data bytes, so
    // at 49.
    EXPECT_EQ(l.directory.entries[1].localHeaderOffset, 30u + 9 + 10);
    EXPECT_EQ(l.directory.comment, "Backup of May");
    EXPECT_EQ(l.directory.layout.fileEnd, bytes.size());
    EXPECT_EQ(l.directory.prefixSize, 0u);
    // The entry hook numbers entries from 1.
    EXPECT_EQ(l.sequence, (std::vector<int>{1, 2, 3}));
}

TEST(ZipDirReaderTest, BytesAfterTheEndRecordWarnUnlessZeroPaddingToA512Multiple) {
    const std::string archive = BuildTestArchive(kThreeFiles, {.comment = "c"});
    // The number of bytes needed to reach the next multiple of 512. Size 700 gives 512 - 188 =
    // 324; a size that is already a multiple gives 512, not 0.
    const std::size_t toBlock = 512 - archive.size() % 512;
    struct Case {
        const char* what;
        std::string tail;
        bool warns;
    };
    const Case cases[] = {
        {"garbage", "XYZ", true},
        {"zeros to a 512 multiple", std::string(toBlock, '\0'), false},
        {"zeros, not to a 512 multiple", std::string(toBlock - 1, '\0'), true},
        {"zeros, 512 or more", std::string(toBlock + 512, '\0'), true},
        {"non-zero byte in the padding", std::string(toBlock - 1, '\0') + "x", true},
    };
    for (const Case& c : cases) {
        const Listing l = ListBytes(archive + c.tail);
        EXPECT_EQ(l.error, 0) << c.what;
        // Trailing bytes never alter the entries or the comment; they add exactly one
        // kGarbageWarning or nothing.
        EXPECT_EQ(l.warnings == std::vector<int>{zipmsg::kGarbageWarning}, c.warns) << c.what;
        EXPECT_TRUE(c.warns || l.warnings.empty()) << c.what;
        EXPECT_EQ(l.directory.entries.size(), 3u) << c.what;
        // fileEnd stays at the end of the archive proper, before any tail.
        EXPECT_EQ(l.directory.layout.fileEnd, archive.size()) << c.what;
        EXPECT_EQ(l.directory.comment, "c") << c.what;
    }
}

TEST(ZipDirReaderTest, WithoutEndRecordTheErrorSaysWhichPieceOfASetItIs) {
    // Eight bytes, a span marker and then a local header signature, followed by 100 data bytes and
    // no end record.
    std::string firstPiece(8, '\0');
    test::Patch32(firstPiece, 0, zip::kSpanMarker);
    test::Patch32(firstPiece, 4, zip::kLocalHeaderSignature);
    firstPiece += std::string(100, 'd');
    struct Case {
        std::string bytes;
        std::string label;
        int error;
    };
    // With no end record, the label decides the message. "PKBACK# 003" gives kNthDiskOfSet, while
    // a label with non-digits falls back to the plain error. The marked first piece gives the
    // first-file or first-disk message, depending on whether a label is given.
    const Case cases[] = {
        {"", "", zipmsg::kNotAZipArchive},
        {std::string(5000, 'x'), "", zipmsg::kNotAZipArchive},
        {std::string(5000, 'x'), "PKBACK# 003", zipmsg::kNthDiskOfSet},
        {std::string(5000, 'x'), "PKBACK# abc", zipmsg::kNotAZipArchive},
        {firstPiece, "", zipmsg::kFirstFileOfSet},
        {firstPiece, "PKBACK# 001", zipmsg::kFirstDiskOfSet},
    };
    for (const Case& c : cases) {
        const Listing l = ListBytes(c.bytes, CodePageOpts::cpAuto, c.label);
        EXPECT_EQ(l.error, c.error) << c.label << " / " << c.bytes.size();
    }
    // The disk number comes from the label: 003 appears as 3.
    EXPECT_EQ(ListBytes(std::string(64, 'x'), CodePageOpts::cpAuto, "PKBACK# 003").errorText,
              "This is the 3th disk in a backup set,\nplease insert the last disk of this set");
}

TEST(ZipDirReaderTest, NamesFollowTheCodePageRule) {
    struct Case {
        std::string raw;
        std::uint8_t host, version;
        std::uint16_t flags;
        CodePageOpts codePage;
        std::string expected;
    };
    // The fields are the raw name bytes, host, version made by, general flags, code page option
    // and expected UTF-8. Hosts 0 and 6, and host 11 with version 50, convert like the cpOEM case
    // even under cpNone. Host 11 with version 20 under cpAuto converts differently. Flag 0x0800
    // keeps the bytes as they are even under cpOEM.
    const Case cases[] = {
        {"caf\x82.txt", 0, 20, 0, CodePageOpts::cpOEM, "caf\xC3\xA9.txt"},           // OEM é
        {"caf\x82.txt", 0, 20, 0, CodePageOpts::cpAuto, "caf\xC3\xA9.txt"},          // DOS host
        {"caf\x82.txt", 6, 20, 0, CodePageOpts::cpNone, "caf\xC3\xA9.txt"},          // OS/2 host
        {"caf\x82.txt", 11, 50, 0, CodePageOpts::cpNone, "caf\xC3\xA9.txt"},         // NTFS, version 5.0
        {"caf\x82.txt", 11, 20, 0, CodePageOpts::cpAuto, "caf\xE2\x80\x9A.txt"},     // as Windows-1252
        {"caf\xC3\xA9.txt", 3, 30, 0, CodePageOpts::cpAuto, "caf\xC3\xA9.txt"},      // Unix UTF-8 bytes
        {"caf\xC3\xA9.txt", 3, 30, 0x0800, CodePageOpts::cpOEM, "caf\xC3\xA9.txt"},  // UTF-8 flag wins
        {"dir/sub/x.txt", 3, 30, 0, CodePageOpts::cpOEM, "dir\\sub\\x.txt"},
    };
    for (const Case& c : cases) {
        const std::string bytes = BuildTestArchive(
            {{.name = c.raw, .data = "x", .host = c.host, .version = c.version, .flags = c.flags}});
        const Listing l = ListBytes(bytes, c.codePage);
        ASSERT_EQ(l.directory.entries.size(), 1u) << c.expected;
        EXPECT_EQ(l.directory.entries[0].name, c.expected);
        // With one entry, lastHostSystem is that entry's host byte.
        EXPECT_EQ(l.directory.layout.lastHostSystem, c.host);
    }
}

TEST(ZipDirReaderTest, Zip64FieldsCarryTheTrueValues) {
    // 5 GiB does not fit in 32 bits, so only the ZIP64 extra field can hold it.
    const std::uint64_t fiveGiB = 5ull << 30;
    const std::string bytes =
        BuildTestArchive({{.name = "small", .data = "abc", .zip64 = true},
                          {.name = "big", .data = "z", .zip64 = true, .claimedSize = fiveGiB}},
                         {.zip64EndRecord = true});
    const Listing l = ListBytes(bytes);
    ASSERT_EQ(l.error, 0) << l.errorText;
    // "big" claims more bytes than the archive has: listed with its true values, marked damaged.
    EXPECT_EQ(l.warnings, std::vector<int>{zipmsg::kDamagedEntry});
    EXPECT_TRUE(l.directory.layout.zip64);
    ASSERT_EQ(l.directory.entries.size(), 2u);
    EXPECT_EQ(l.directory.entries[1].damage, EntryDamage::SizeTooLarge);
    EXPECT_EQ(l.directory.entries[0].uncompressedSize, 3u);
    EXPECT_EQ(l.directory.entries[1].uncompressedSize, fiveGiB);
    EXPECT_EQ(l.directory.entries[1].compressedSize, fiveGiB);
    // A 30-byte header, the 5-byte name "small", a 28-byte ZIP64 extra field and 3 data bytes make
    // 66.
    EXPECT_EQ(l.directory.entries[1].localHeaderOffset, 30u + 5 + 28 + 3);  // header, name, ZIP64 extra, data
}

TEST(ZipDirReaderTest, PrefixSizeIsWhereTheZipDataStarts) {
    const std::string stub(1000, 'S');
    struct Case {
        const char* what;
        std::vector<TestEntry> entries;
        TestArchiveOptions options;
        std::uint64_t prefix;
        bool structureWarning;
    };
    // With adjustOffsets the stored offsets count the 1000-byte stub. Without it they point 1000
    // bytes early: the reader sets directoryStartsDiffer and warns once, yet still finds the
    // 1000-byte prefix.
    const Case cases[] = {
        {"stub with adjusted offsets", kThreeFiles, {.prefix = stub, .adjustOffsets = true}, 1000, false},
        {"stub simply put in front", kThreeFiles, {.prefix = stub}, 1000, true},
        {"empty archive after a stub", {}, {.prefix = stub, .adjustOffsets = true}, 1000, false},
        {"empty archive with a comment", {}, {.comment = "only a comment"}, 0, false},
        {"plain archive", kThreeFiles, {}, 0, false},
    };
    for (const Case& c : cases) {
        const Listing l = ListBytes(BuildTestArchive(c.entries, c.options));
        ASSERT_EQ(l.error, 0) << c.what << ": " << l.errorText;
        EXPECT_EQ(l.directory.prefixSize, c.prefix) << c.what;
        EXPECT_EQ(l.directory.layout.directoryStartsDiffer, c.structureWarning) << c.what;
        EXPECT_EQ(l.warnings.size(), c.structureWarning ? 1u : 0u) << c.what;
        EXPECT_EQ(l.directory.entries.size(), c.entries.size()) << c.what;
    }
}

// Each cut from 0 bytes up to one byte short must either throw one of the listed errors or give
// the whole directory.
TEST(ZipDirReaderTest, EveryTruncationFailsCleanlyOrListsEverything) {
    const std::string bytes = BuildTestArchive(kThreeFiles, {.comment = "trailing comment"});
    const std::set<int> clearErrors = {zipmsg::kNotAZipArchive,         zipmsg::kCentralHeaderReadError,
                                       zipmsg::kCentralSignatureWrong,  zipmsg::kCentralNameReadError,
                                       zipmsg::kListSeekError,          zipmsg::kFileCommentReadError,
                                       zipmsg::kDirectoryOutsideArchive};
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const Listing l = ListBytes(bytes.substr(0, cut));
        if (l.error != 0) {
            EXPECT_TRUE(clearErrors.count(l.error)) << "cut at " << cut << ": " << l.error;
            // A failed read reports no prefix.
            EXPECT_EQ(l.directory.prefixSize, 0u);
        } else {
            // Only the comment was cut: the directory is whole, the comment what is left of it.
            EXPECT_EQ(l.directory.entries.size(), 3u) << "cut at " << cut;
            // rfind(x, 0) == 0 holds when the comment read is a leading part of the full one.
            EXPECT_EQ(std::string("trailing comment").rfind(l.directory.comment, 0), 0u) << "cut at " << cut;
            // A cut comment may add a structure warning, and no other warning.
            EXPECT_TRUE(l.warnings.empty() || l.warnings == std::vector<int>{zipmsg::kStructureWarning});
        }
    }
}

TEST(ZipDirReaderTest, DamagedDirectoriesGiveTheirMessageAndKeepWhatWasRead) {
    const std::string good = BuildTestArchive(kThreeFiles);
    // The archive has no comment, so it ends with the end record.
    const std::size_t end = good.size() - zip::kEndRecordSize;
    // Bytes 16 to 19 of the end record hold the offset where the central directory starts.
    const std::size_t directory = zip::Get32(reinterpret_cast<const std::uint8_t*>(good.data() + end + 16));
    // The first central header has no extra field or comment, so the second follows its fixed part
    // and 9-byte name.
    const std::size_t secondHeader = directory + zip::kCentralHeaderSize + kThreeFiles[0].name.size();
    struct Case {
        const char* what;
        std::size_t offset;
        int width;
        std::uint32_t value;
        int error;
        std::size_t entriesKept;
    };
    const Case cases[] = {
        {"entry count lies", end + 10, 16, 60000, zipmsg::kCentralHeaderReadError, 3},
        {"huge name length", secondHeader + 28, 16, 0xFFFF, zipmsg::kCentralNameReadError, 1},
        {"bad signature", secondHeader, 32, 0x12345678, zipmsg::kCentralSignatureWrong, 1},
        {"directory larger than the file", end + 12, 32, 0x7FFFFFFF, zipmsg::kDirectoryOutsideArchive, 0},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        if (c.width == 16) {
            test::Patch16(bytes, c.offset, static_cast<std::uint16_t>(c.value));
        } else {
            test::Patch32(bytes, c.offset, c.value);
        }
        const Listing l = ListBytes(bytes);
        EXPECT_EQ(l.error, c.error) << c.what;
        EXPECT_EQ(l.directory.entries.size(), c.entriesKept) << c.what;
        EXPECT_EQ(l.directory.prefixSize, 0u) << c.what;
    }
}

// Only the start offset is wrong. The reader lists from a start it computes itself and warns with
// kStructureWarning instead of failing.
TEST(ZipDirReaderTest, DirectoryOffsetPastTheEndWarnsAndListsFromTheComputedStart) {
    std::string bytes = BuildTestArchive(kThreeFiles);
    test::Patch32(bytes, bytes.size() - zip::kEndRecordSize + 16, 0x7FFF0000);
    const Listing l = ListBytes(bytes);
    EXPECT_EQ(l.error, 0) << l.errorText;
    EXPECT_EQ(l.warnings, std::vector<int>{zipmsg::kStructureWarning});
    EXPECT_EQ(l.directory.entries.size(), 3u);
    EXPECT_EQ(l.directory.prefixSize, 0u);
}

TEST(ZipDirReaderTest, LyingSizesAreListedAsClaimedWithoutReadingData) {
    std::string bytes = BuildTestArchive(kThreeFiles);
    const std::size_t directory =
        bytes.size() - zip::kEndRecordSize - (3 * zip::kCentralHeaderSize + 9 + 15 + 18 + 5);
    // 0xFFFFFFF0 is not the all-ones value that defers to a ZIP64 field, so it stands as the size.
    test::Patch32(bytes, directory + 20, 0xFFFFFFF0);  // compressed size, no ZIP64 extra
    const Listing l = ListBytes(bytes);
    ASSERT_EQ(l.error, 0) << l.errorText;
    // The listing keeps the claimed size and raises no error, since it does not read the data.
    EXPECT_EQ(l.directory.entries[0].compressedSize, 0xFFFFFFF0u);
}

// A reader that keeps no entries (the unzip library) judges the directory as a listing does, and its
// second walk gives exactly the entries the listing holds, offsets moved and damage judged alike.
TEST(ZipDirReaderTest, KeepingNoEntriesJudgesAlikeAndTheWalkGivesTheListedEntries) {
    const std::string plain = BuildTestArchive(kThreeFiles);
    const std::size_t end = plain.size() - zip::kEndRecordSize;
    const std::size_t directory = zip::Get32(reinterpret_cast<const std::uint8_t*>(plain.data() + end + 16));
    const std::size_t secondHeader = directory + zip::kCentralHeaderSize + kThreeFiles[0].name.size();
    const std::size_t thirdHeader = secondHeader + zip::kCentralHeaderSize + kThreeFiles[1].name.size();
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int> warnings;
    };
    // The patches below address these cases by index, so the order of entries 2 to 5 must stay.
    std::vector<Case> cases = {
        {"plain", plain, {}},
        {"stub put in front",
         BuildTestArchive(kThreeFiles, {.prefix = std::string(700, 'S')}),
         {zipmsg::kStructureWarning}},
        {"count lower than the headers", plain, {zipmsg::kEntryCountDiffers}},
        {"size larger than the archive", plain, {zipmsg::kDamagedEntry}},
        {"third entry shares the second's data", plain, {zipmsg::kOverlappingEntries}},
        {"directory out of data order", plain, {}},
    };
    test::Patch16(cases[2].bytes, end + 10, 2);
    // Offset 20 of a central header holds the compressed size.
    test::Patch32(cases[3].bytes, secondHeader + 20, 0x7FFFFFF0);
    // Offset 42 of a central header holds the local header offset; giving it to the third entry
    // makes two entries start at the same data.
    const std::uint32_t secondOffset =
        zip::Get32(reinterpret_cast<const std::uint8_t*>(plain.data() + secondHeader + 42));
    test::Patch32(cases[4].bytes, thirdHeader + 42, secondOffset);
    // The last central header moved first: the directory no longer follows the order of the data.
    cases[5].bytes = plain.substr(0, directory) + plain.substr(thirdHeader, end - thirdHeader) +
                     plain.substr(directory, thirdHeader - directory) + plain.substr(end);
    for (const Case& c : cases) {
        // AsStored keeps the stored forward slashes in both reads.
        const Listing kept = ListBytes(c.bytes, CodePageOpts::cpAuto, {}, NameForm::AsStored);
        const Listing lean =
            ListBytes(c.bytes, CodePageOpts::cpAuto, {}, NameForm::AsStored, EntryKeeping::HookOnly);
        ASSERT_EQ(kept.error, 0) << c.what << ": " << kept.errorText;
        ASSERT_EQ(lean.error, 0) << c.what << ": " << lean.errorText;
        EXPECT_EQ(kept.warnings, c.warnings) << c.what;
        EXPECT_EQ(lean.warnings, c.warnings) << c.what;
        // The hook sees the same entries in the same order, even though the lean reader keeps
        // none.
        EXPECT_EQ(lean.sequence, kept.sequence) << c.what;
        EXPECT_TRUE(lean.directory.entries.empty()) << c.what;
        EXPECT_EQ(lean.directory.overlapping, kept.directory.overlapping) << c.what;
        EXPECT_EQ(lean.directory.prefixSize, kept.directory.prefixSize) << c.what;

        MemoryArchiveSource source(c.bytes);
        // A separate walk over the same bytes must give exactly the kept entries in the same
        // order, with offsets and damage judged alike.
        ZipDirectoryWalk walk(source, CodePageOpts::cpAuto, NameForm::AsStored);
        ZipDirEntry entry;
        std::size_t index = 0;
        while (walk.Next(entry)) {
            ASSERT_LT(index, kept.directory.entries.size()) << c.what;
            const ZipDirEntry& listed = kept.directory.entries[index++];
            EXPECT_EQ(entry.name, listed.name) << c.what;
            EXPECT_EQ(entry.raw, listed.raw) << c.what;
            EXPECT_EQ(entry.localHeaderOffset, listed.localHeaderOffset) << c.what << ": " << entry.name;
            EXPECT_EQ(entry.compressedSize, listed.compressedSize) << c.what << ": " << entry.name;
            EXPECT_EQ(entry.damage, listed.damage) << c.what << ": " << entry.name;
        }
        // The walk must not stop before the listed entries run out.
        EXPECT_EQ(index, kept.directory.entries.size()) << c.what;
    }
}

}  // namespace
}  // namespace vpk
