#pragma once
// File permissions the programs set themselves.
#include <string_view>

namespace vpk {

// Makes a file readable and writable by its owner only (group and others lose every right; the owner's
// bits are kept). A missing file is created empty with that mode, so a file about to receive a secret is
// never, even for a moment, readable by others. Raises PlatformError naming the file when the mode cannot
// be set (another user's file, a read-only medium); `path` is virtual or a host path starting with "/".
void RestrictToOwner(std::string_view path);

}  // namespace vpk
