#pragma once
// The archive viewer's grid without widgets: one row per entry of the archive's directory, then the
// total row; the cell texts, the sums and the sort order. Rows are kept as indices into the engine's
// entries (never as cell texts), so whatever the sort or the column order, a selected row names exactly
// one entry.
//
// Columns: name, modified, ratio, packed, size, folder, type. Sorting is by value per column: numbers
// for ratio and sizes, the DOS time for the date, case-blind text for name, folder and type. The total
// row stays last in both directions; an archive without entries shows one empty row before it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/zip_dir_entry.h"

namespace vpk::viewer {

enum Column { kName = 0, kModified, kRatio, kPacked, kSize, kFolder, kType, kColumnCount };

// Text of an entry's DOS date and time ("ddddd  t": short date, two blanks, short time).
using DateText = std::function<std::string(std::uint32_t dosDateTime)>;
// The fallback used without a locale: "yyyy-mm-dd  hh:mm".
std::string IsoDateText(std::uint32_t dosDateTime);

// round((1 - packed / size) * 100), 0 when size is 0; may be negative for entries that grew.
int RatioPercent(std::uint64_t packed, std::uint64_t size);

struct Totals {
    std::uint64_t packed = 0;
    std::uint64_t size = 0;
    std::size_t count = 0;
};

// The name without its folder, the folder with its trailing "\", the extension in lower case with its
// dot (empty when none). Stored names use "\" between folders.
std::string_view NamePart(std::string_view stored);
std::string_view FolderPart(std::string_view stored);
std::string TypePart(std::string_view stored);

// The cell of an entry's row and of the total row.
std::string EntryCell(const ZipDirEntry& entry, int column, const DateText& dateText = IsoDateText);
std::string TotalCell(const Totals& totals, int column);

class ArchiveGrid {
  public:
    enum class RowKind { Entry, Empty, Total };

    // Shows entries (they must outlive the grid or the next Reset) in directory order, sorted by the
    // current column and direction.
    void Reset(const std::vector<ZipDirEntry>* entries);
    // Back to the first column, ascending (the window's first show).
    void ResetSort();

    int RowCount() const;
    RowKind KindOf(int row) const;
    // The entry index of a row; -1 for the empty and the total row (and out of range).
    int EntryAt(int row) const;
    std::string Cell(int row, int column, const DateText& dateText = IsoDateText) const;
    // Right-aligned: every column but name and folder.
    static bool RightAligned(int column) { return column != kName && column != kFolder; }
    const Totals& Sums() const { return totals_; }

    // A header click: makes the column the sort column and turns the direction round.
    void ClickSort(int column);
    void Sort(int column, bool ascending);
    int SortColumn() const { return sortColumn_; }
    bool Ascending() const { return ascending_; }

    // The entries of the given rows in row order; the empty and total rows are left out.
    std::vector<int> EntriesOfRows(const std::vector<int>& rows) const;

  private:
    bool Less(int column, int a, int b) const;

    const std::vector<ZipDirEntry>* entries_ = nullptr;
    std::vector<int> order_;  // row -> entry index
    Totals totals_;
    int sortColumn_ = kName;
    bool ascending_ = true;
};

// The status summary: "|" + now + " / " + count + " " + filesWord + " / " + ratioWord + " " + ratio +
// "%" + " / " + archive size text. The ratio is that of the sums, 0 when either sum is 0.
std::string StatusSummary(std::string_view now, const Totals& totals, std::string_view filesWord,
                          std::string_view ratioWord, std::string_view archiveSizeText);

}  // namespace vpk::viewer
