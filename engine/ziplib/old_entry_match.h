#pragma once
// Which entry of the archive being updated each file to store stands for.
#include <vector>

#include "engine/zip_archive_reader.h"
#include "engine/ziplib/source_file.h"

namespace vpk::zip {

// For each file, the index of its old entry, or -1 for a new one. An entry spelled exactly like the
// file's entry name is its entry; one differing only in case (written where names are case-blind) is
// taken when no file is spelled exactly like it. On this host names differing only in case are
// different files, so an entry stands for one file at most.
std::vector<int> MatchOldEntries(const std::vector<ArchiveEntry>& entries,
                                 const std::vector<SourceFile>& files);

}  // namespace vpk::zip
