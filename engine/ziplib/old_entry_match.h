#pragma once
// Which entry of the archive being updated each file to store stands for.
#include <vector>

#include "engine/ziplib/source_file.h"
#include "engine/zipshared/zip_archive_reader.h"

namespace vpk::zip {

// For each file, the index of its old entry, or -1 for a new one. An entry spelled exactly like the
// file's entry name is its entry; one differing only in case (written where names are case-blind) is
// taken when no file is spelled exactly like it. On this host names differing only in case are
// different files, so an entry stands for one file at most.
std::vector<int> MatchOldEntries(const std::vector<ArchiveEntry>& entries,
                                 const std::vector<SourceFile>& files);

// An update replaces an entry when its file changed: its time or its size differs from the entry's.
// "Newer only" kept stale content for a file restored or copied with its older time, or rewritten in
// the same 2-second slot.
bool FileChanged(const SourceFile& file, const ArchiveEntry& entry);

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
