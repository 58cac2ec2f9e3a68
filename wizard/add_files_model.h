#pragma once
// The lists of the add-and-exclude-files window: the include entries as shown and as stored (one list
// of pairs, so the two can never drift apart), and the exclude entries.
//
// Every include entry is stored with its own flags, so that sorting or removing one never changes what
// another one saves: an entry added here takes the boxes' flags when it is added; an entry read without
// flags takes the flags in force before it in the file. Two entries are the same entry when their
// folders match without regard to case (folders resolve that way) and their file names match exactly
// (two files of a Linux folder may differ only in case).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/query_entry.h"

namespace vpk::wizard {

struct IncludeEntry {
    std::string shown;   // SelectedList: the visible name
    std::string stored;  // SelectedList11: the visible name with its flags
};

class AddFilesModel {
  public:
    // ReadVpk: the stored include list with the flags in force at its start, and the exclude list.
    void Load(const std::vector<std::string>& includes, const std::vector<std::string>& excludes,
              EntryFlags initial);
    // WriteVPK: the stored forms in list order.
    std::vector<std::string> Includes() const;
    const std::vector<IncludeEntry>& IncludeEntries() const { return includes_; }
    const std::vector<std::string>& Excludes() const { return excludes_; }

    // AddFileBut. folder ends in '\'. With files, each file not yet listed; otherwise folder + mask.
    // Answers the row to scroll to (the last entry), -1 when the list is empty.
    int Add(std::string_view folder, const std::vector<std::string>& files, std::string_view mask,
            EntryFlags boxes);
    // ExcluBttn: the same on the exclude list, without flags.
    int Exclude(std::string_view folder, const std::vector<std::string>& files, std::string_view mask);
    // RemoveBut: the rows selected in each list.
    void Remove(std::vector<int> includeRows, std::vector<int> excludeRows);
    // SortBut: sorts by visible name; from then on new entries go to their sorted place.
    void Sort();
    bool Sorted() const { return sorted_; }
    // CbPath / CbSubDir clicked: the selected include entries take the boxes' flags after the click.
    void SetFlags(const std::vector<int>& includeRows, EntryFlags boxes);
    // The flags the include entry is stored with.
    EntryFlags FlagsOf(int includeRow) const;

    // Whether two entries name the same thing (see above).
    static bool SameEntry(std::string_view a, std::string_view b);

  private:
    int Insert(IncludeEntry entry);

    std::vector<IncludeEntry> includes_;
    std::vector<std::string> excludes_;
    bool sorted_ = false;
};

// Hints of the window's controls (literal texts: these are the window's own words).
std::string AddHintForFolder(std::string_view folder, std::string_view mask);  // tree changed
std::string SaveHintForMask(std::string_view folder, std::string_view mask);   // mask changed
std::string ExcludeHintForMask(std::string_view folder, std::string_view mask);
std::string SaveHintForFiles();
std::string ExcludeHintForFiles();
std::string IncludeEntryHint(std::string_view shown, EntryFlags flags);
std::string ExcludeEntryHint(std::string_view entry);
std::string RemoveHint(std::string_view entry);

}  // namespace vpk::wizard
