/*
 * Checks how span piece names are formed from a set's file name and a disk number. It also checks
 * that opening the last piece of a two-piece set reads the directory from the first piece, and
 * that once the first piece is gone, opening the set fails with a single kInputMissing message and
 * no file name.
 */
#include "engine/span/span_disks.h"

#include <gtest/gtest.h>

#include "engine/zip_engine.h"
#include "engine/zip_messages.h"
#include "engine/zipshared/zip_format.h"
#include "support/test_support.h"
#include "zip_test_archive.h"

namespace vpk {
namespace {

TEST(SpanDisksTest, PieceNamesReplaceTheThreeCharactersBeforeTheExtension) {
    struct Case {
        const char* name;
        std::uint32_t disk;
        const char* expected;
    };
    // Disk n becomes the three-digit number n+1 placed before the extension. A base shorter than
    // three characters is replaced whole, a dot in a folder name is not taken as the extension,
    // and the extension's case is kept.
    const Case cases[] = {
        {"C:\\Save\\backup003.zip", 0, "C:\\Save\\backup001.zip"},
        {"C:\\Save\\backup003.zip", 11, "C:\\Save\\backup012.zip"},
        {"C:\\Save\\ab.zip", 1, "C:\\Save\\002.zip"},
        {"C:\\Save.d\\set999", 0, "C:\\Save.d\\set001"},
        {"/tmp/x/part002.ZIP", 0, "/tmp/x/part001.ZIP"},
    };
    for (const Case& c : cases) EXPECT_EQ(SpanPieceName(c.name, c.disk), c.expected) << c.name;
}

// A two-piece set on a fixed drive: entries and directory in piece 1, the end record in piece 2.
TEST(SpanDisksTest, ListingTheLastPieceReadsTheDirectoryFromTheFirst) {
    test::TempDir dir;
    const std::string whole =
        test::BuildTestArchive({{.name = "a.txt", .data = "alpha"}, {.name = "b.txt", .data = "beta"}});
    const std::size_t endRecord = whole.size() - zip::kEndRecordSize;
    std::string last = whole.substr(endRecord);
    // In the standard end record, offset 4 is this disk's number; the directory's start disk at
    // offset 6 stays 0.
    test::Patch16(last, 4, 1);  // this is disk 1, the directory starts on disk 0
    test::WriteHostFile(dir / "set001.zip", whole.substr(0, endRecord));
    test::WriteHostFile(dir / "set002.zip", last);

    TZipEngine engine;
    engine.SetUnattended(true);
    std::vector<int> reported;
    // Records the error code current at each message; a successful listing must record none.
    engine.OnMessage = [&](TZipEngine& e, int, const std::string&) { reported.push_back(e.ErrorCode()); };
    engine.SetZipFileName(dir / "set002.zip");
    ASSERT_EQ(engine.EntryCount(), 2) << engine.LastMessage();
    EXPECT_EQ(engine.Entries()[1].name, "b.txt");
    EXPECT_TRUE(engine.Layout().IsMultiDisk());
    EXPECT_EQ(engine.Layout().currentDisk, 0u);
    EXPECT_TRUE(reported.empty());

    test::WriteHostFile(dir / "set001.zip", "");
    std::remove((dir / "set001.zip").c_str());
    engine.SetZipFileName(dir / "set002.zip");
    // The failed open clears the archive name and reports one kInputMissing.
    EXPECT_EQ(engine.ZipFileName(), "");
    EXPECT_EQ(reported, std::vector<int>{zipmsg::kInputMissing});
}

}  // namespace
}  // namespace vpk
