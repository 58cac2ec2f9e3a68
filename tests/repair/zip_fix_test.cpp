// TZipFix on archives built in memory: what is kept, what is rejected, and what the output holds.
#include "repair/zip_fix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/zipshared/archive_source.h"
#include "engine/zipshared/zip_dir_reader.h"
#include "engine/zipshared/zip_format.h"
#include "support/test_support.h"
#include "zip_fixture.h"
#include "zip_test_archive.h"

namespace vpk {
namespace {

using test::FixtureEntry;
using test::ZipBuilder;
using ::testing::ElementsAre;
using ::testing::Pair;

// Collects what one repair reports: the bytes written, each OnFileFound call as name and verdict,
// the rejection reasons in the same order, and the kept entries.
struct RepairResult {
    std::string output;
    std::vector<std::pair<std::string, bool>> found;  // OnFileFound calls in order
    std::vector<std::string> rejections;              // their reasons
    std::vector<ZipDirEntry> entries;
};

// Runs TZipFix over the input into a memory sink. Both input and output are set before
// RepairArchive, and the callback records every header found.
RepairResult Repair(const std::string& input) {
    RepairResult result;
    test::MemorySink sink;
    TZipFix fix;
    fix.OnFileFound = [&](TZipFix&, const std::string& name, bool ok, const std::string& rejection) {
        result.found.emplace_back(name, ok);
        result.rejections.push_back(rejection);
    };
    fix.SetInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    fix.SetOutput(&sink);
    fix.RepairArchive();
    result.output = sink.bytes;
    result.entries = fix.Entries();
    return result;
}

// The central headers of a repaired archive, read back through its end record.
std::vector<zip::CentralHeader> CentralHeaders(const std::string& archive) {
    // Reads the end record from the last bytes, so there must be no archive comment and no ZIP64.
    // TotalSize steps from one central header to the next.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(archive.data());
    zip::EndRecord end;
    EXPECT_TRUE(end.Parse(bytes + archive.size() - zip::kEndRecordSize));
    std::vector<zip::CentralHeader> headers;
    std::uint64_t at = end.directoryOffset;
    for (int i = 0; i < end.entriesTotal; ++i) {
        zip::CentralHeader header;
        EXPECT_TRUE(header.Parse(bytes + at));
        headers.push_back(header);
        at += header.TotalSize();
    }
    return headers;
}

// Bytes that do not compress.
std::string Noise(std::size_t size) {
    // A linear congruential sequence with a fixed seed, so every run gets the same letters; taking
    // bits 16 and up gives letters with no short repeat.
    std::string s;
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245 + 12345;
        s += static_cast<char>('a' + (x >> 16) % 26);
    }
    return s;
}

// Repeats with a period of 23 characters, so deflate shrinks it. For example, i=0 and i=13 both
// give the seed: (91+1)%23 is 0.
std::string Text(std::size_t size, char seed) {
    std::string s;
    for (std::size_t i = 0; i < size; ++i) s += static_cast<char>(seed + (i * 7 + i / 13) % 23);
    return s;
}

TEST(ZipFixTest, RefusesToRunWithoutInputOrOutput) {
    test::MemorySink sink;
    const std::uint8_t byte = 0;
    TZipFix noInput;
    noInput.SetOutput(&sink);
    TZipFix noOutput;
    noOutput.SetInput(&byte, 1);
    // Missing either the input or the output raises EZipFix with the same message.
    for (TZipFix* fix : {&noInput, &noOutput}) {
        try {
            fix->RepairArchive();
            ADD_FAILURE() << "no error raised";
        } catch (const EZipFix& e) {
            EXPECT_STREQ(e.what(), "No input or no output stream has been defined");
        }
    }
}

TEST(ZipFixTest, SoundArchiveKeepsEveryEntryAndItsData) {
    test::TempDir dir;
    ZipBuilder zip;
    zip.Add({.name = "docs/a.txt", .data = Text(5000, 'a'), .deflate = true})
        .Add({.name = "b.bin", .data = Text(300, '0')})
        .Add({.name = "empty.txt", .data = "", .deflate = true});
    const auto result = Repair(zip.Finish());
    EXPECT_THAT(result.found,
                ElementsAre(Pair("docs/a.txt", true), Pair("b.bin", true), Pair("empty.txt", true)));
    // Entries are copied unchanged, in order, and the directory points at them.
    EXPECT_EQ(result.output.substr(0, zip.Local().size()), zip.Local());
    test::WriteHostFile(dir / "fixed.zip", result.output);
    const auto listed = test::ListWithPython(dir / "fixed.zip");
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, (std::vector<test::ListedEntry>{{"docs/a.txt", 5000, test::Crc32(Text(5000, 'a')), 0},
                                                       {"b.bin", 300, test::Crc32(Text(300, '0')), 0},
                                                       {"empty.txt", 0, 0, 0}}));
    const auto headers = CentralHeaders(result.output);
    ASSERT_EQ(headers.size(), 3u);
    // Central headers point at the original offsets and are written with versionMadeBy 0 and no
    // extra field.
    EXPECT_EQ(headers[1].localHeaderOffset, zip.OffsetOf(1));
    EXPECT_EQ(headers[1].versionMadeBy, 0);
    EXPECT_EQ(headers[1].extraLength, 0);
}

TEST(ZipFixTest, DescriptorEntriesKeepBit3AndTakeTheDescriptorValues) {
    test::TempDir dir;
    const std::string data = Text(4000, 'k');
    ZipBuilder zip;
    zip.Add({.name = "streamed.txt", .data = data, .deflate = true, .descriptor = true})
        .Add({.name = "wide.txt", .data = data, .descriptor = true, .zip64 = true})
        .Add({.name = "after.txt", .data = "tail"});
    const auto result = Repair(zip.Local());
    EXPECT_THAT(result.found,
                ElementsAre(Pair("streamed.txt", true), Pair("wide.txt", true), Pair("after.txt", true)));
    const auto headers = CentralHeaders(result.output);
    ASSERT_EQ(headers.size(), 3u);
    for (int i : {0, 1}) {
        // Bit 3 stays set, and the CRC and sizes come from the descriptor, because the local
        // header lacks them.
        EXPECT_TRUE(headers[i].flags & zip::kFlagDataDescriptor);
        EXPECT_EQ(headers[i].crc32, test::Crc32(data));
        EXPECT_EQ(headers[i].uncompressedSize, data.size());
    }
    EXPECT_EQ(headers[0].compressedSize, test::RawDeflate(data).size());
    // The descriptors are left out: the second entry starts right after the first one's data.
    EXPECT_EQ(headers[1].localHeaderOffset, zip::kLocalHeaderSize + 12 + headers[0].compressedSize);
    test::WriteHostFile(dir / "fixed.zip", result.output);
    const auto listed = test::ListWithPython(dir / "fixed.zip");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 3u);
}

TEST(ZipFixTest, DescriptorSignatureInsideTheDataIsNotTakenForTheDescriptor) {
    // A stored archive inside the archive carries descriptor signatures of its own.
    const std::string inner =
        "xx" + std::string("PK\x07\x08", 4) + "not a descriptor of ours" + Text(100, 'q');
    ZipBuilder zip;
    zip.Add({.name = "inner.zip", .data = inner, .descriptor = true}).Add({.name = "next.txt", .data = "n"});
    const auto result = Repair(zip.Local());
    EXPECT_THAT(result.found, ElementsAre(Pair("inner.zip", true), Pair("next.txt", true)));
    ASSERT_EQ(result.entries.size(), 2u);
    // The size must cover all of the inner data, not stop at the embedded signature.
    EXPECT_EQ(result.entries[0].compressedSize, inner.size());
}

// Each bad entry sits between two good ones: its rejection is reported with a reason, the scan
// goes on, and both neighbours are kept.
TEST(ZipFixTest, ImplausibleHeadersAreRejectedAndTheScanGoesOn) {
    struct Case {
        const char* what;
        FixtureEntry bad;
        std::string loggedName;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"control character",
         {.name = "bad\tname.txt", .data = "x"},
         "",
         "the name holds control characters"},
        {"compressed larger than uncompressed",
         {.name = "grown.txt", .data = Text(100, 'g'), .storedUncompressedSize = 50},
         "grown.txt",
         "the sizes do not fit the compression method"},
        {"deflated far beyond its size",
         {.name = "inflated.txt", .data = Noise(3000), .deflate = true, .storedUncompressedSize = 10},
         "inflated.txt",
         "the sizes do not fit the compression method"},
        {"data beyond the input",
         {.name = "long.txt", .data = "y", .storedCompressedSize = 1u << 30},
         "long.txt",
         "the data runs past the end of the file"},
        {"descriptor missing",
         {.name = "nodesc.txt", .data = "z", .descriptor = true},
         "nodesc.txt",
         "no data descriptor fits the data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZipBuilder zip;
        zip.Add({.name = "first.txt", .data = "1"});
        if (c.bad.descriptor) {
            // Bit 3 set, and no descriptor anywhere after the header.
            const std::string lone = ZipBuilder().Add(c.bad).Local();
            // Cuts off the trailing 16-byte descriptor (signature, CRC and two 32-bit sizes),
            // leaving bit 3 with nothing to match.
            zip.AddRaw(lone.substr(0, lone.size() - 16));
        } else {
            zip.Add(c.bad);
        }
        zip.Add({.name = "last.txt", .data = "3"});
        const auto result = Repair(zip.Local());
        EXPECT_THAT(result.found,
                    ElementsAre(Pair("first.txt", true), Pair(c.loggedName, false), Pair("last.txt", true)));
        EXPECT_THAT(result.rejections, ElementsAre("", c.reason, ""));
        EXPECT_EQ(result.entries.size(), 2u);
    }
}

TEST(ZipFixTest, LongNamesUpToTheFormatLimitAreKept) {
    // Deep paths in real jar files run well past 80 characters.
    for (const std::size_t length : {81u, 300u, 65535u}) {
        SCOPED_TRACE(length);
        ZipBuilder zip;
        zip.Add({.name = std::string(length - 4, 'n') + ".txt", .data = "x"})
            .Add({.name = "b.txt", .data = "b"});
        const auto result = Repair(zip.Local());
        ASSERT_EQ(result.entries.size(), 2u);
        EXPECT_EQ(result.entries[0].name.size(), length);
    }
}

TEST(ZipFixTest, AStoppedScanWritesNothing) {
    ZipBuilder zip;
    zip.Add({.name = "a.txt", .data = "a"}).Add({.name = "b.txt", .data = "b"});
    const std::string bytes = zip.Local();
    TZipFix fix;
    test::MemorySink sink;
    int reports = 0;
    fix.OnProgress = [&](TZipFix&, std::uint64_t scanned, std::uint64_t total, bool& go) {
        EXPECT_LE(scanned, total);
        // The callback sets go to false on its second report.
        go = ++reports < 2;
    };
    fix.SetInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    fix.SetOutput(&sink);
    fix.RepairArchive();
    EXPECT_TRUE(fix.Stopped());
    EXPECT_EQ(reports, 2);
    // A stopped scan writes nothing at all to the sink.
    EXPECT_TRUE(sink.bytes.empty());
}

TEST(ZipFixTest, SmallAndEncryptedEntriesAreNotMistakenForGrownOnes) {
    // An empty file deflates to 2 bytes; traditional encryption adds 12 bytes to any entry.
    ZipBuilder zip;
    zip.Add({.name = "empty.txt", .data = "", .deflate = true})
        .Add({.name = "secret.txt", .data = Text(40, 's'), .storedUncompressedSize = 28});
    const auto result = Repair(zip.Local());
    EXPECT_THAT(result.found, ElementsAre(Pair("empty.txt", true), Pair("secret.txt", false)));

    std::string encrypted =
        ZipBuilder().Add({.name = "secret.txt", .data = Text(40, 's'), .storedUncompressedSize = 28}).Local();
    // Byte 6 of a local header is the low byte of its flags. With the encryption flag set, the
    // same 12 extra bytes are allowed.
    encrypted[6] |= zip::kFlagEncrypted;
    EXPECT_THAT(Repair(encrypted).found, ElementsAre(Pair("secret.txt", true)));
}

TEST(ZipFixTest, CutArchiveKeepsTheEntriesBeforeTheCut) {
    ZipBuilder zip;
    zip.Add({.name = "a.txt", .data = Text(1000, 'a'), .deflate = true})
        .Add({.name = "b.txt", .data = Text(1000, 'b')})
        .Add({.name = "c.txt", .data = Text(1000, 'c')});
    // The cut falls 500 bytes after the third header starts, so its 1000 data bytes run past the
    // end.
    const std::string cut = zip.Local().substr(0, zip.OffsetOf(2) + 500);
    const auto result = Repair(cut);
    EXPECT_THAT(result.found, ElementsAre(Pair("a.txt", true), Pair("b.txt", true), Pair("c.txt", false)));
    // The first two entries are copied unchanged up to the third header.
    EXPECT_EQ(result.output.substr(0, zip.OffsetOf(2)), zip.Local().substr(0, zip.OffsetOf(2)));
}

TEST(ZipFixTest, HeaderCutInsideItsNameIsRejectedWithoutReadingPastTheEnd) {
    const std::string local = ZipBuilder().Add({.name = "some/long/name.txt", .data = "d"}).Local();
    // 5 bytes into an 18-byte name: the name length points past the input, so the header is
    // rejected with an empty name.
    const auto result = Repair(local.substr(0, zip::kLocalHeaderSize + 5));
    EXPECT_THAT(result.found, ElementsAre(Pair("", false)));
    EXPECT_TRUE(result.output.empty());
}

TEST(ZipFixTest, StubBeforeTheFirstHeaderIsNotCopied) {
    ZipBuilder zip;
    // A 3002-byte stub comes before the first local header.
    zip.AddRaw("MZ" + std::string(3000, '\x90')).Add({.name = "a.txt", .data = "payload"});
    const auto result = Repair(zip.Finish());
    ASSERT_EQ(result.entries.size(), 1u);
    // The stub is dropped, so the first header moves to offset 0.
    EXPECT_EQ(result.output.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(CentralHeaders(result.output).at(0).localHeaderOffset, 0u);
}

TEST(ZipFixTest, InputWithoutLocalHeaderGivesNoOutput) {
    // Empty input, a bare signature cut short, and 10000 bytes with no signature all give no
    // output and no entries.
    for (const std::string& input : {std::string(), std::string("PK\x03\x04", 4), std::string(10000, 'P')}) {
        const auto result = Repair(input);
        EXPECT_TRUE(result.output.empty());
        EXPECT_TRUE(result.entries.empty());
    }
}

TEST(ZipFixTest, NamesAreShownAsTheRepairedArchiveListsThem) {
    struct Case {
        const char* what;
        FixtureEntry entry;
        std::string shown;
    };
    // Without the UTF-8 flag, the stored bytes are read in an OEM code page and shown as UTF-8.
    const std::string cafeOem = "caf\x82.txt";
    const std::vector<Case> cases = {
        {"OEM bytes without the flag", {.name = cafeOem, .data = "e"}, "caf\xC3\xA9.txt"},
        {"flag bit 11", {.name = "na\xC3\xAFve.txt", .data = "n", .utf8 = true}, "na\xC3\xAFve.txt"},
        // Bytes that are not UTF-8 although the flag says so: read as the ANSI bytes they are.
        {"flag bit 11 on ANSI bytes", {.name = "caf\xE9.txt", .data = "a", .utf8 = true}, "caf\xC3\xA9.txt"},
        {"Unicode-path extra field",
         {.name = "na_ve.txt", .data = "u", .extra = test::UnicodePathExtra("na_ve.txt", "na\xC3\xAFve.txt")},
         "na\xC3\xAFve.txt"},
        // A Unicode path made for other header bytes (the name was changed after) is stale.
        {"stale Unicode-path extra field",
         {.name = cafeOem, .data = "s", .extra = test::UnicodePathExtra("cafe.txt", "other.txt")},
         "caf\xC3\xA9.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = Repair(ZipBuilder().Add(c.entry).Local());
        EXPECT_THAT(result.found, ElementsAre(Pair(c.shown, true)));
        ASSERT_EQ(result.entries.size(), 1u);
        // The archive keeps the name as it was stored.
        EXPECT_EQ(result.entries[0].StoredName(), c.entry.name);
        MemoryArchiveSource source(result.output);
        ZipDirectory listed;
        // Reading the repaired archive with cpAuto must list the same name the callback showed,
        // and keep the same stored bytes.
        ReadZipDirectory(source, {}, CodePageOpts::cpAuto, {}, listed, NameForm::AsStored);
        ASSERT_EQ(listed.entries.size(), 1u);
        EXPECT_EQ(listed.entries[0].name, c.shown);
        EXPECT_EQ(listed.entries[0].StoredName(), c.entry.name);
    }
}

}  // namespace
}  // namespace vpk
