/*
 * Reads and writes the Unix details of an entry: the mode in the high half of the external
 * attributes, and a UTC modification time in an extended-timestamp or NTFS extra block.
 * EntryUnixMode is the single gate: the link test and the extraction permissions both rely on it,
 * and the DOS read-only bit is a fallback. Times go into the 9-byte extended block when they fit a
 * signed 32-bit value, otherwise into the 36-byte NTFS block. Reading prefers the extended block,
 * then NTFS, then the DOS time.
 */
#include "engine/zipshared/zip_unix_fields.h"

#include "platform/file_system.h"

namespace vpk::zip {
namespace {

// Seconds from 1601-01-01 to 1970-01-01, and FILETIME ticks per second.
constexpr std::int64_t kNtfsEpochOffset = 11644473600;
constexpr std::int64_t kNtfsTicks = 10000000;

}  // namespace

std::uint32_t UnixExternalAttributes(std::uint32_t mode, std::uint32_t dosAttributes) {
    // Mode 0100644 with DOS attributes 0x20 gives 0x81A40020. Only the low 16 mode bits and the
    // low 6 attribute bits are kept.
    return ((mode & 0xFFFF) << 16) | (dosAttributes & 0x3F);
}

std::optional<std::uint32_t> EntryUnixMode(const ZipDirEntry& entry) {
    const std::uint32_t mode = entry.externalAttributes >> 16;
    // A mode of 0 counts as not stored, so the entry falls back to its DOS attributes.
    if (entry.hostSystem != kHostUnix || mode == 0) return std::nullopt;
    return mode;
}

bool IsLinkEntry(const ZipDirEntry& entry) {
    const auto mode = EntryUnixMode(entry);
    return mode && (*mode & kModeTypeMask) == kModeLink;
}

std::optional<std::uint32_t> ExtractedPermissions(const ZipDirEntry& entry) {
    // Masking with 0777 drops the set-user-ID, set-group-ID and sticky bits and the file type.
    if (const auto mode = EntryUnixMode(entry)) return *mode & 0777;
    if (entry.externalAttributes & kAttrReadOnly) return 0444;
    return std::nullopt;
}

std::string ModificationTimeExtra(std::int64_t unixTime) {
    std::uint8_t block[4 + 32] = {};
    std::size_t length = 0;
    // The extended block is 4 bytes of header id and size plus 5 bytes: the flags byte, with bit 0
    // set, and the time.
    if (unixTime >= INT32_MIN && unixTime <= INT32_MAX) {
        Put16(block, kExtraExtendedTime);
        Put16(block + 2, 5);
        block[4] = 1;
        Put32(block + 5, static_cast<std::uint32_t>(static_cast<std::int32_t>(unixTime)));
        length = 4 + 5;
    } else {
        // Seconds are shifted to the 1601 epoch and scaled to 100 ns ticks: 2147483648 becomes
        // 137919572480000000. Bytes 4 to 7 stay zero from the initializer and serve as the
        // reserved field.
        const auto ticks = static_cast<std::uint64_t>((unixTime + kNtfsEpochOffset) * kNtfsTicks);
        Put16(block, kExtraNtfs);
        Put16(block + 2, 32);
        Put16(block + 8, 1);
        Put16(block + 10, 24);
        for (int i = 0; i < 3; ++i) Put64(block + 12 + 8 * i, ticks);
        length = 4 + 32;
    }
    return std::string(reinterpret_cast<const char*>(block), length);
}

std::optional<std::int64_t> ExtraModificationTime(std::string_view extra) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(extra.data());
    const std::uint8_t* data = nullptr;
    std::uint16_t length = 0;
    // Only the first extended block is used. If its bit 0 is clear, reading moves on to the NTFS
    // block. The time is read as signed, so values before 1970 come back negative.
    if (FindExtraField(bytes, extra.size(), kExtraExtendedTime, &data, &length) && length >= 5 &&
        (data[0] & 1))
        return static_cast<std::int32_t>(Get32(data + 1));
    if (FindExtraField(bytes, extra.size(), kExtraNtfs, &data, &length)) {
        // Tags after 4 reserved bytes; tag 1 holds the three times.
        for (std::size_t pos = 4; pos + 4 <= length;) {
            const std::uint16_t tag = Get16(data + pos);
            const std::uint16_t size = Get16(data + pos + 2);
            // A tag whose size runs past the field ends the scan without a result.
            if (pos + 4 + size > length) break;
            if (tag == 1 && size >= 8) {
                const std::uint64_t ticks = Get64(data + pos + 4);
                if (ticks == 0 || ticks > static_cast<std::uint64_t>(INT64_MAX)) break;
                // Integer division truncates the sub-second part before the shift back to the 1970
                // epoch.
                return static_cast<std::int64_t>(ticks) / kNtfsTicks - kNtfsEpochOffset;
            }
            pos += 4 + static_cast<std::size_t>(size);
        }
    }
    return std::nullopt;
}

std::int64_t EntryModificationTime(const ZipDirEntry& entry) {
    if (const auto utc = ExtraModificationTime(entry.Extra())) return *utc;
    return UnixFromDosDateTime(entry.dateTime);
}

}  // namespace vpk::zip
