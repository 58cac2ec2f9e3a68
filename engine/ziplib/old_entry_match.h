#pragma once
// Which entry of the archive being updated each file to store stands for.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ziplib/source_file.h"
#include "engine/zipshared/zip_archive_reader.h"

namespace vpk::zip {

// What tells whether a file changed since its entry was written.
struct EntryFacts {
    std::uint64_t size = 0;
    std::int64_t utcTime = 0;  // with hasUtcTime: the entry's UTC modification time
    std::uint32_t dosDateTime = 0;
    std::uint32_t unixMode = 0;  // 0: the entry has none
    bool hasUtcTime = false;

    static EntryFacts Of(const ZipDirEntry& entry);
};

// The entries of the archive being changed, as far as the plan of an add or delete needs them: each
// one's name and facts, about 40 bytes and its name per entry where a listing holds 150 or more. The
// entries themselves are read again, one at a time, as they are copied.
class OldEntries {
  public:
    void Reserve(std::size_t count);
    void Add(const ZipDirEntry& entry);
    std::size_t Size() const { return facts_.size(); }
    // Valid while no entry is added.
    std::string_view Name(std::size_t index) const {
        return std::string_view(names_).substr(nameStarts_[index],
                                               nameStarts_[index + 1] - nameStarts_[index]);
    }
    const EntryFacts& Facts(std::size_t index) const { return facts_[index]; }

  private:
    std::string names_;                            // back to back
    std::vector<std::uint64_t> nameStarts_ = {0};  // one more than entries
    std::vector<EntryFacts> facts_;
};

// For each file, the index of its old entry, or -1 for a new one. An entry spelled exactly like the
// file's entry name is its entry; one differing only in case (written where names are case-blind) is
// taken when no file is spelled exactly like it. On this host names differing only in case are
// different files, so an entry stands for one file at most.
std::vector<int> MatchOldEntries(const OldEntries& entries, const SourceList& files);

// An update replaces an entry when its file changed: its time (UTC when the entry has it), its size or
// its mode differs from the entry's.
// "Newer only" kept stale content for a file restored or copied with its older time, or rewritten in
// the same 2-second slot.
bool FileChanged(const SourceFile& file, const EntryFacts& entry);

// What one file specification of an add selects, in entry-name terms: the name prefix its files get
// and the mask their names must match.
struct SelectionScope {
    std::string namePrefix;  // "data/" ("/" separators); empty for names stored without folders
    std::string mask;        // DOS wildcards, matched against the last name component
};

// True when an entry stands for a file the scopes select (were it there): an entry an update finds no
// file for, and that is in scope, is for a file that left the selection (deleted, or now excluded).
bool InSelectionScope(std::string_view entryName, const std::vector<SelectionScope>& scopes, bool recurse,
                      bool dirNames);

}  // namespace vpk::zip
