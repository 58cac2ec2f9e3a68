#pragma once
// What a listed host name is to a backup: a file or folder to store, a symbolic link stored as a link
// (never followed), or a special file that is never opened (opening a pipe blocks until a writer
// comes, reading a device never ends).
#include <cstdint>
#include <string>

#include "engine/ziplib/source_file.h"

namespace vpk::zip {

// "a named pipe", "a socket", "a character device", "a block device"; null for files, folders, links.
const char* SpecialFileKind(std::uint32_t hostMode);

// Makes file (already named and placed) describe the link at its host path: the target as data, the
// link's own time and mode. False when the link vanished or cannot be read.
bool DescribeLink(SourceFile& file);

}  // namespace vpk::zip
