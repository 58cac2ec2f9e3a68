#pragma once
// An entry as its local header alone describes it, for a reader without a central directory to go by
// (the repair of an archive whose directory is lost).
#include <cstdint>
#include <string_view>

#include "engine/zipshared/zip_dir_entry.h"
#include "engine/zipshared/zip_engine_types.h"
#include "engine/zipshared/zip_format.h"

namespace vpk::zip {

// header: the parsed fixed part at offset; nameAndExtra: the stored name and extra field after it
// (header.nameLength + header.extraLength bytes), kept in the entry's raw. Sizes are the header's,
// replaced from the ZIP64 extra block where they hold all ones and the block holds them (left as
// they are when it does not; a data descriptor's values are the caller's to fill in).
// A local header has no "made by": versionMadeBy is the one the entry's central header will carry,
// and the name is decoded (DecodeEntryName) as readers of that central header will decode it.
ZipDirEntry LocalHeaderEntry(const LocalHeader& header, std::string_view nameAndExtra, std::uint64_t offset,
                             std::uint16_t versionMadeBy, CodePageOpts codePage = CodePageOpts::cpAuto);

}  // namespace vpk::zip
