/*
 * Builds a directory entry from a parsed local header and the name and extra bytes that follow it,
 * for a repair that has no central directory to go by. It copies the header fields, takes the
 * sizes from the ZIP64 extra block when that block resolves them, and decodes the name with the
 * caller's versionMadeBy.
 */
#include "engine/zipshared/zip_local_entry.h"

#include "engine/zipshared/zip_names.h"

namespace vpk::zip {

ZipDirEntry LocalHeaderEntry(const LocalHeader& header, std::string_view nameAndExtra, std::uint64_t offset,
                             std::uint16_t versionMadeBy, CodePageOpts codePage) {
    ZipDirEntry entry;
    entry.versionNeeded = header.versionNeeded;
    entry.flags = header.flags;
    entry.compressionMethod = header.method;
    entry.dateTime = header.dosDateTime;
    entry.crc32 = header.crc32;
    entry.compressedSize = header.compressedSize;
    entry.uncompressedSize = header.uncompressedSize;
    entry.nameLength = header.nameLength;
    entry.extraLength = header.extraLength;
    entry.localHeaderOffset = offset;
    entry.madeByVersion = static_cast<std::uint8_t>(versionMadeBy);
    // versionMadeBy holds the format version in its low byte and the host system in its high byte:
    // 0x0314 gives version 20 and host 3.
    entry.hostSystem = static_cast<std::uint8_t>(versionMadeBy >> 8);
    // If nameAndExtra is shorter than nameLength + extraLength, substr keeps only the bytes that
    // are there.
    entry.raw.assign(
        nameAndExtra.substr(0, static_cast<std::size_t>(header.nameLength) + header.extraLength));
    const std::string_view extra = entry.Extra();
    Zip64Values wide;
    // The sizes change only when ResolveZip64 succeeds; otherwise the 32-bit header values stay,
    // all-ones values included.
    if (ResolveZip64(reinterpret_cast<const std::uint8_t*>(extra.data()), extra.size(),
                     header.uncompressedSize, header.compressedSize, 0, 0, &wide)) {
        entry.compressedSize = wide.compressedSize;
        entry.uncompressedSize = wide.uncompressedSize;
    }
    entry.name = DecodeEntryName(entry.StoredName(), extra, header.flags, versionMadeBy, codePage);
    return entry;
}

}  // namespace vpk::zip
