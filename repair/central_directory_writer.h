#pragma once
// The fresh central directory and end record of a repaired archive.
//
// Per entry a central header made from its local header's fields and the "made by" the entry records
// (the repair's entries: version 0 on host 0, under which their names were decoded); no comment, no
// attributes. Of the local extra field only a Unicode-path block is repeated (it names the
// entry for readers, as it did in the original); a ZIP64 block is added when a size or the offset does
// not fit in 32 bits. After the headers come the end records (zip_directory_writer.h), without comment.
#include <cstdint>
#include <vector>

#include "engine/zipshared/zip_dir_entry.h"
#include "repair/repair_sink.h"

namespace vpk {

// entries hold their output offsets; directoryOffset is where the first central header goes.
void WriteCentralDirectory(RepairSink& sink, const std::vector<ZipDirEntry>& entries,
                           std::uint64_t directoryOffset);

}  // namespace vpk
