/*
 * Builds the archive viewer's grid without widgets. Reset takes a pointer to the engine's entries,
 * sums their sizes for the total row and fills order_ with entry indices, which Sort then reorders
 * by the chosen column with a stable sort. Cell, EntryAt and EntriesOfRows map a row through
 * order_ back to an entry, so rows never hold copies of entry data. The free functions split
 * stored names into name, folder and type, turn DOS date-times and ratios into text, and build the
 * status line from the totals.
 */
#include "viewer/archive_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace vpk::viewer {

namespace {

// Only ASCII A-Z are folded; bytes of multibyte UTF-8 sequences are 0x80 or above and pass
// unchanged.
unsigned char Fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Case-blind order of UTF-8 texts: ASCII letters folded, other bytes by value, ties by length.
int CompareFolded(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // When the texts are equal over the shorter length, the shorter one sorts first: "ab" comes
    // before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string_view ExtensionOf(std::string_view stored) {
    const std::string_view name = NamePart(stored);
    const std::size_t dot = name.rfind('.');
    // The dot is searched in the name part only, so a dot in a folder never makes an extension:
    // "a.b\c" gives empty, and "x.tar.gz" gives ".gz".
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// The DOS date and time in sortable order: the packed value already is (year, month, day, hour...).
std::uint32_t TimeKey(const ZipDirEntry& e) {
    return e.dateTime;
}

std::string PercentText(int percent, bool totalRow, bool sizeIsZero) {
    // Only a zero size changes the text: the total row then reads "0 % " with a blank before the
    // sign, and an entry row reads "0% ".
    if (sizeIsZero) return totalRow ? "0 % " : "0% ";
    return std::to_string(percent) + "% ";
}

}  // namespace

std::string IsoDateText(std::uint32_t dt) {
    char text[32];
    // These are the fields of the packed DOS value: bits 25-31 hold years since 1980, 21-24 the
    // month, 16-20 the day, 11-15 the hour and 5-10 the minute; seconds are not shown.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u  %02u:%02u", (dt >> 25) + 1980u, (dt >> 21) & 15u,
                  (dt >> 16) & 31u, (dt >> 11) & 31u, (dt >> 5) & 63u);
    return text;
}

int RatioPercent(std::uint64_t packed, std::uint64_t size) {
    if (size == 0) return 0;
    // Packed 300 and size 1000 give (1 - 0.3) * 100 = 70; packed 1200 and size 1000 give -20.
    return static_cast<int>(
        std::lround((1.0 - static_cast<double>(packed) / static_cast<double>(size)) * 100.0));
}

std::string_view NamePart(std::string_view stored) {
    // Both separators count, so names stored with "/" split the same way as names stored with "\".
    const std::size_t slash = stored.find_last_of("\\/");
    return slash == std::string_view::npos ? stored : stored.substr(slash + 1);
}

std::string_view FolderPart(std::string_view stored) {
    const std::size_t slash = stored.find_last_of("\\/");
    // The folder keeps its trailing separator: "docs\a.txt" gives "docs\", and a bare name gives
    // empty.
    return slash == std::string_view::npos ? std::string_view() : stored.substr(0, slash + 1);
}

std::string TypePart(std::string_view stored) {
    std::string ext(ExtensionOf(stored));
    for (char& c : ext) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
    return ext;
}

void ArchiveGrid::Reset(const std::vector<ZipDirEntry>* entries) {
    entries_ = entries;
    // The sums restart from zero, so a second Reset never adds to the previous archive's totals.
    totals_ = {};
    order_.clear();
    if (entries_ != nullptr) {
        order_.resize(entries_->size());
        // Starting from directory order 0, 1, 2, ... lets the stable sort keep directory order
        // among ties.
        std::iota(order_.begin(), order_.end(), 0);
        for (const ZipDirEntry& e : *entries_) {
            totals_.packed += e.compressedSize;
            totals_.size += e.uncompressedSize;
        }
        totals_.count = entries_->size();
    }
    // The column and direction from before carry over. ResetSort only sets the fields, so it takes
    // effect when this call runs.
    Sort(sortColumn_, ascending_);
}

void ArchiveGrid::ResetSort() {
    sortColumn_ = kName;
    ascending_ = true;
}

int ArchiveGrid::RowCount() const {
    // An empty archive still shows two rows, the empty row 0 and the total row 1; otherwise there
    // is one row per entry plus one.
    return order_.empty() ? 2 : static_cast<int>(order_.size()) + 1;
}

ArchiveGrid::RowKind ArchiveGrid::KindOf(int row) const {
    // The total row is checked first because it is the last row in both cases, including row 1 of
    // an empty archive.
    if (row == RowCount() - 1) return RowKind::Total;
    return order_.empty() ? RowKind::Empty : RowKind::Entry;
}

int ArchiveGrid::EntryAt(int row) const {
    if (row < 0 || row >= static_cast<int>(order_.size())) return -1;
    return order_[static_cast<std::size_t>(row)];
}

std::string EntryCell(const ZipDirEntry& e, int column, const DateText& dateText) {
    switch (column) {
        case kName:
            return std::string(NamePart(e.name));
        case kModified:
            return dateText(e.dateTime);
        case kRatio:
            return PercentText(RatioPercent(e.compressedSize, e.uncompressedSize), false,
                               e.uncompressedSize == 0);
        case kPacked:
            return std::to_string(e.compressedSize);
        case kSize:
            return std::to_string(e.uncompressedSize);
        case kFolder:
            return std::string(FolderPart(e.name));
        case kType:
            return TypePart(e.name);
        default:
            return {};
    }
}

std::string TotalCell(const Totals& totals, int column) {
    switch (column) {
        case kName:
            return "Total";
        case kRatio:
            return PercentText(RatioPercent(totals.packed, totals.size), true, totals.size == 0);
        case kPacked:
            return std::to_string(totals.packed);
        case kSize:
            return std::to_string(totals.size);
        default:
            return {};
    }
}

std::string ArchiveGrid::Cell(int row, int column, const DateText& dateText) const {
    switch (KindOf(row)) {
        case RowKind::Empty:
            return {};
        case RowKind::Total:
            return TotalCell(totals_, column);
        case RowKind::Entry: {
            const int index = EntryAt(row);
            if (index < 0) return {};
            return EntryCell((*entries_)[static_cast<std::size_t>(index)], column, dateText);
        }
    }
    return {};
}

bool ArchiveGrid::Less(int column, int a, int b) const {
    const ZipDirEntry& x = (*entries_)[static_cast<std::size_t>(a)];
    const ZipDirEntry& y = (*entries_)[static_cast<std::size_t>(b)];
    switch (column) {
        case kModified:
            return TimeKey(x) < TimeKey(y);
        case kRatio: {
            // Compare the exact ratios the rounded percentages come from; an empty entry counts as 0 %.
            const double rx =
                x.uncompressedSize == 0 ? 0.0 : 1.0 - double(x.compressedSize) / double(x.uncompressedSize);
            const double ry =
                y.uncompressedSize == 0 ? 0.0 : 1.0 - double(y.compressedSize) / double(y.uncompressedSize);
            return rx < ry;
        }
        case kPacked:
            return x.compressedSize < y.compressedSize;
        case kSize:
            return x.uncompressedSize < y.uncompressedSize;
        case kFolder:
            return CompareFolded(FolderPart(x.name), FolderPart(y.name)) < 0;
        case kType:
            return CompareFolded(ExtensionOf(x.name), ExtensionOf(y.name)) < 0;
        default:
            return CompareFolded(NamePart(x.name), NamePart(y.name)) < 0;
    }
}

void ArchiveGrid::Sort(int column, bool ascending) {
    // An out-of-range column falls back to name, and the fallback is what gets stored, so
    // SortColumn reports the column actually used.
    if (column < 0 || column >= kColumnCount) column = kName;
    sortColumn_ = column;
    ascending_ = ascending;
    // The column and direction are stored even when there is nothing to sort, so a later Reset
    // sorts by them.
    if (entries_ == nullptr || order_.size() < 2) return;
    // Ties keep directory order in both directions, so a reversed sort is a true reverse only of the keys.
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return ascending ? Less(column, a, b) : Less(column, b, a); });
}

void ArchiveGrid::ClickSort(int column) {
    // The direction flips on every click, even on a new column: after an ascending sort, clicking
    // another column sorts it descending.
    Sort(column, !ascending_);
}

std::vector<int> ArchiveGrid::EntriesOfRows(const std::vector<int>& rows) const {
    std::vector<int> result;
    result.reserve(rows.size());
    for (int row : rows) {
        const int index = EntryAt(row);
        if (index >= 0) result.push_back(index);
    }
    return result;
}

std::string StatusSummary(std::string_view now, const Totals& totals, std::string_view filesWord,
                          std::string_view ratioWord, std::string_view archiveSizeText) {
    // When either sum is zero the ratio is 0 rather than RatioPercent's value; packed 0 with size
    // 500 would otherwise read 100.
    const int ratio = (totals.packed == 0 || totals.size == 0) ? 0 : RatioPercent(totals.packed, totals.size);
    std::string text = "|";
    text.append(now).append(" / ").append(std::to_string(totals.count)).append(" ").append(filesWord);
    text.append(" / ").append(ratioWord).append(" ").append(std::to_string(ratio)).append("%");
    text.append(" / ").append(archiveSizeText);
    return text;
}

}  // namespace vpk::viewer
