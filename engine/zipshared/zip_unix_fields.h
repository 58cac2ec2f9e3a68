#pragma once
// What an entry made on a Unix host carries beside the DOS fields: the file's mode (type and
// permissions) in the high half of the external attributes, a symbolic link's target as its data,
// and the modification time in UTC in an extra field. Other tools read them the same way.
//
// Extended timestamp extra field (header id 0x5455), as written here, local and central alike:
//   0  1 flags (bit 0: modification time follows)
//   1  4 modification time, signed seconds since 1970-01-01 UTC
// NTFS extra field (header id 0x000A), written instead for a time the signed 32 bits cannot hold
// (before 1901-12-13 or after 2038-01-19):
//   0  4 reserved (0)
//   4  2 tag 0x0001          6  2 size of the tag's data (24)
//   8  8 modification time   16 8 access time   24 8 creation time (each 100 ns since 1601-01-01 UTC)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/zipshared/zip_dir_entry.h"
#include "engine/zipshared/zip_format.h"

namespace vpk::zip {

inline constexpr std::uint16_t kExtraExtendedTime = 0x5455;
inline constexpr std::uint16_t kExtraNtfs = 0x000A;
// Version made by of entries written here: host Unix, format 3.0 (where Unix modes are defined).
inline constexpr std::uint16_t kVersionMadeByUnix = static_cast<std::uint16_t>((kHostUnix << 8) | 30);

// File type bits of a Unix mode, as stored (the same values on every Unix host).
inline constexpr std::uint32_t kModeTypeMask = 0170000;
inline constexpr std::uint32_t kModeLink = 0120000;
inline constexpr std::uint32_t kModeFolder = 0040000;
inline constexpr std::uint32_t kModeFile = 0100000;

// The external attributes of an entry made here: the mode in the high 16 bits, DOS attributes low.
std::uint32_t UnixExternalAttributes(std::uint32_t mode, std::uint32_t dosAttributes);

// The mode an entry carries: only an entry made on Unix that stored one.
std::optional<std::uint32_t> EntryUnixMode(const ZipDirEntry& entry);
bool IsLinkEntry(const ZipDirEntry& entry);

// The permissions an extracted file or folder gets: the stored ones without set-user-ID, set-group-ID
// and sticky bits (never wider than stored); a DOS read-only entry is 0444; nullopt leaves the default
// (0666 or 0777 less the process's umask).
std::optional<std::uint32_t> ExtractedPermissions(const ZipDirEntry& entry);

// The extra block carrying a modification time in UTC (see above).
std::string ModificationTimeExtra(std::int64_t unixTime);

// The modification time in UTC an extra field holds (extended timestamp first, then NTFS).
std::optional<std::int64_t> ExtraModificationTime(std::string_view extra);

// The entry's modification time: from its extra field, else its DOS time (local time).
std::int64_t EntryModificationTime(const ZipDirEntry& entry);

}  // namespace vpk::zip
