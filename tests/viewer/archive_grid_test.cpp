// The viewer's grid without widgets: cells, totals, the ratio rules and sorting by value, with the total
// row last whatever the order.
#include <gtest/gtest.h>

#include "viewer/archive_grid.h"

namespace vpk::viewer {
namespace {

// Builds a central-directory entry with the given name, packed size, full size and DOS date-time,
// which defaults to 0.
ZipDirEntry Entry(std::string name, std::uint64_t packed, std::uint64_t size, std::uint32_t dosTime = 0) {
    ZipDirEntry e;
    e.name = std::move(name);
    e.compressedSize = packed;
    e.uncompressedSize = size;
    e.dateTime = dosTime;
    return e;
}

// DOS date and time of y-m-d h:m.
std::uint32_t Dos(unsigned y, unsigned m, unsigned d, unsigned h = 0, unsigned min = 0) {
    // Packs the DOS format: years since 1980 from bit 25, month from bit 21, day from bit 16, hour
    // from bit 11 and minute from bit 5, with seconds 0; for example, Dos(2024, 3, 9, 14, 5) puts
    // 44 in the year bits.
    return ((y - 1980) << 25) | (m << 21) | (d << 16) | (h << 11) | (min << 5);
}

// Reads one column down every row, the total row included, so sorted names end with "Total".
std::vector<std::string> Column(const ArchiveGrid& grid, int column) {
    std::vector<std::string> cells;
    for (int row = 0; row < grid.RowCount(); ++row) cells.push_back(grid.Cell(row, column));
    return cells;
}

// With no entries the grid still has two rows, an empty one and the total; neither maps to an
// entry, so selecting both yields none.
TEST(ArchiveGridTest, EmptyArchiveShowsAnEmptyRowThenTheTotal) {
    const std::vector<ZipDirEntry> none;
    ArchiveGrid grid;
    grid.Reset(&none);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.KindOf(0), ArchiveGrid::RowKind::Empty);
    EXPECT_EQ(grid.KindOf(1), ArchiveGrid::RowKind::Total);
    EXPECT_EQ(grid.Cell(0, kName), "");
    EXPECT_EQ(grid.Cell(1, kName), "Total");
    // The empty total ratio reads "0 % ", spaced differently from an entry's "0% ".
    EXPECT_EQ(grid.Cell(1, kRatio), "0 % ");
    EXPECT_EQ(grid.Cell(1, kPacked), "0");
    EXPECT_TRUE(grid.EntriesOfRows({0, 1}).empty());
}

// Each case checks one cell against its text, tested through EntryCell with no grid involved.
TEST(ArchiveGridTest, CellsOfAnEntry) {
    const std::vector<ZipDirEntry> entries = {Entry("docs\\Sub\\Report.TXT", 25, 100, Dos(2024, 3, 9, 14, 5)),
                                              Entry("empty", 0, 0), Entry("grown.bin", 110, 100)};
    struct Case {
        int entry, column;
        std::string text;
    } cases[] = {
        {0, kName, "Report.TXT"}, {0, kModified, "2024-03-09  14:05"},
        {0, kRatio, "75% "},      {0, kPacked, "25"},
        {0, kSize, "100"},        {0, kFolder, "docs\\Sub\\"},
        {0, kType, ".txt"},       {1, kRatio, "0% "},
        {1, kType, ""},           {1, kFolder, ""},
        {2, kRatio, "-10% "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryCell(entries[c.entry], c.column), c.text) << c.entry << "/" << c.column;
}

TEST(ArchiveGridTest, TotalsAre64BitAndTheRatioIsThatOfTheSums) {
    // Two ZIP64 entries of 3 GiB each: a 32-bit sum would wrap.
    const std::uint64_t big = 3ull << 30;
    const std::vector<ZipDirEntry> entries = {Entry("a", big / 2, big), Entry("b", big / 2, big)};
    ArchiveGrid grid;
    grid.Reset(&entries);
    EXPECT_EQ(grid.Cell(2, kSize), std::to_string(2 * big));
    EXPECT_EQ(grid.Cell(2, kPacked), std::to_string(big));
    // The total ratio comes from the sums: a packed total of big out of 2*big gives "50% ".
    EXPECT_EQ(grid.Cell(2, kRatio), "50% ");
    // The summary starts with "|" and joins the time, the entry count with its label, the ratio
    // label with the ratio, and the last text, each separated by " / ".
    EXPECT_EQ(StatusSummary("now", grid.Sums(), "file(s)", "Ratio", "9 Ko"),
              "|now / 2 file(s) / Ratio 50% / 9 Ko");
    const Totals nothing{};
    // Zero totals still give "0%", and an empty last text leaves the summary ending in "/ ".
    EXPECT_EQ(StatusSummary("t", nothing, "f", "R", ""), "|t / 0 f / R 0% / ");
}

TEST(ArchiveGridTest, SortingIsByValueAndTheTotalRowStaysLast) {
    const std::vector<ZipDirEntry> entries = {
        Entry("b.txt", 5, 100, Dos(2023, 12, 31)), Entry("A.txt", 5, 20, Dos(2024, 1, 2)),
        Entry("c.txt", 5, 3, Dos(2021, 6, 15)), Entry("a2.txt", 5, 1000, Dos(2024, 1, 1))};
    ArchiveGrid grid;
    grid.Reset(&entries);
    struct Case {
        int column;
        std::vector<std::string> ascending;  // names in order
    } cases[] = {
        {kSize, {"c.txt", "A.txt", "b.txt", "a2.txt"}},      // 3 < 20 < 100 < 1000, not "100" < "20"
        {kModified, {"c.txt", "b.txt", "a2.txt", "A.txt"}},  // by date, not by day of month
        {kName, {"A.txt", "a2.txt", "b.txt", "c.txt"}},      // case-blind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Sort(column, true) sorts ascending; ClickSort on the column already sorted reverses it,
        // and Ascending() then reports false.
        grid.Sort(c.column, true);
        std::vector<std::string> expected = c.ascending;
        expected.push_back("Total");
        EXPECT_EQ(Column(grid, kName), expected);
        // A header click on the sorted column turns the order round; the total row stays last.
        grid.ClickSort(c.column);
        expected.assign(c.ascending.rbegin(), c.ascending.rend());
        expected.push_back("Total");
        EXPECT_EQ(Column(grid, kName), expected);
        EXPECT_FALSE(grid.Ascending());
    }
}

TEST(ArchiveGridTest, SelectedRowsMapToEntriesWhateverTheOrder) {
    const std::vector<ZipDirEntry> entries = {Entry("x", 1, 30), Entry("y", 1, 10), Entry("z", 1, 20)};
    ArchiveGrid grid;
    grid.Reset(&entries);
    // Sorting by size puts y, z, x in rows 0 to 2, so rows 0 and 2 map to entries 1 and 0.
    grid.Sort(kSize, true);                                              // y, z, x
    EXPECT_EQ(grid.EntriesOfRows({0, 2, 3}), (std::vector<int>{1, 0}));  // row 3 is the total row
    // The total row alone maps to no entry.
    EXPECT_TRUE(grid.EntriesOfRows({3}).empty());
}

}  // namespace
}  // namespace vpk::viewer
