/*
 * Builds ZIP archives in memory for tests. The output is an optional prefix, then each entry's
 * local header, name, extra data and contents, then the central directory, an optional ZIP64 end
 * record with its locator, and the end record followed by the archive comment. Central headers are
 * collected while the entries are written and appended after them. Every entry is stored
 * uncompressed with the same fixed timestamp, so one input always gives the same bytes. Offsets
 * are counted from the end of the prefix unless adjustOffsets makes them include it.
 */
#include "zip_test_archive.h"

#include <zlib.h>

#include "engine/zipshared/zip_format.h"

namespace vpk::test {

namespace {

std::string Bytes(const std::uint8_t* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

// Writes through zip::Put16; the caller keeps offset plus two bytes inside the string.
void Patch16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    zip::Put16(reinterpret_cast<std::uint8_t*>(bytes.data() + offset), value);
}

void Patch32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    zip::Put32(reinterpret_cast<std::uint8_t*>(bytes.data() + offset), value);
}

// The block is a two-byte id, a two-byte data length, version 1 and the CRC-32 of the stored name
// bytes, followed by the UTF-8 name. The CRC ties the block to the header name it stands for. For
// a 6-byte UTF-8 name the length field is 11 and the block is 15 bytes.
std::string UnicodePathExtra(const std::string& storedName, const std::string& utf8Name) {
    std::string block(9, '\0');
    Patch16(block, 0, zip::kExtraUnicodePath);
    Patch16(block, 2, static_cast<std::uint16_t>(5 + utf8Name.size()));
    block[4] = 1;
    Patch32(block, 5,
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(storedName.data()),
                                             static_cast<uInt>(storedName.size()))));
    return block + utf8Name;
}

std::string BuildTestArchive(const std::vector<TestEntry>& entries, const TestArchiveOptions& options) {
    std::string out = options.prefix;
    // With a 100-byte prefix and adjustOffsets false, base is 100, so the first entry's offset is
    // 0. With adjustOffsets true, base is 0 and that offset is 100.
    const std::uint64_t base = options.adjustOffsets ? 0 : options.prefix.size();
    std::string central;
    for (const TestEntry& e : entries) {
        const std::uint64_t offset = out.size() - base;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        std::string extra;
        // A ZIP64 entry carries both sizes and the local offset in the extra field, while its
        // 32-bit header fields hold the marker.
        if (e.zip64) zip::AppendZip64Extra(extra, true, e.data.size(), true, e.data.size(), true, offset);
        extra += e.extra;

        zip::LocalHeader local;
        local.versionNeeded = e.zip64 ? zip::kVersionZip64 : zip::kVersionStored;
        local.flags = e.flags;
        local.method = zip::kMethodStored;
        local.dosDateTime = (((2024 - 1980) << 9 | 3 << 5 | 14) << 16) | (12 << 11 | 30 << 5);
        local.crc32 = crc;
        local.compressedSize = local.uncompressedSize =
            e.zip64 ? zip::kZip64Marker32 : static_cast<std::uint32_t>(e.data.size());
        local.nameLength = static_cast<std::uint16_t>(e.name.size());
        local.extraLength = static_cast<std::uint16_t>(extra.size());
        // Central headers are the larger of the two, so one buffer serves both writes; here only
        // the local header's size is taken from it.
        std::uint8_t header[zip::kCentralHeaderSize];
        local.Write(header);
        out += Bytes(header, zip::kLocalHeaderSize) + e.name + extra + e.data;

        zip::CentralHeader c;
        // The host goes in the high byte of version made by and the version in the low byte.
        c.versionMadeBy = static_cast<std::uint16_t>(e.host << 8 | e.version);
        c.versionNeeded = local.versionNeeded;
        c.flags = e.flags;
        c.method = zip::kMethodStored;
        c.dosDateTime = local.dosDateTime;
        c.crc32 = crc;
        c.compressedSize = c.uncompressedSize = local.compressedSize;
        c.nameLength = local.nameLength;
        c.extraLength = local.extraLength;
        c.commentLength = static_cast<std::uint16_t>(e.comment.size());
        c.externalAttributes = 0x20;
        c.localHeaderOffset = e.zip64 ? zip::kZip64Marker32 : static_cast<std::uint32_t>(offset);
        c.Write(header);
        std::string centralExtra = extra;
        // A nonzero claimedSize rebuilds only the central ZIP64 extra with that size, so the two
        // headers disagree. The local header keeps the real size.
        if (e.zip64 && e.claimedSize != 0) {
            centralExtra.clear();
            zip::AppendZip64Extra(centralExtra, true, e.claimedSize, true, e.claimedSize, true, offset);
            centralExtra += e.extra;
        }
        central += Bytes(header, zip::kCentralHeaderSize) + e.name + centralExtra + e.comment;
    }
    // Measured before the central headers are appended, relative to the same base as the entry
    // offsets.
    const std::uint64_t directoryOffset = out.size() - base;
    out += central;
    zip::EndRecord end;
    end.entriesOnDisk = end.entriesTotal = static_cast<std::uint16_t>(entries.size());
    end.directorySize = static_cast<std::uint32_t>(central.size());
    end.directoryOffset = static_cast<std::uint32_t>(directoryOffset);
    end.commentLength = static_cast<std::uint16_t>(options.comment.size());
    // The ZIP64 end record follows the central directory, and the locator follows it and points
    // back at it. The classic end record then holds only markers in its counts, size and offset.
    if (options.zip64EndRecord) {
        zip::Zip64EndRecord z;
        z.entriesOnDisk = z.entriesTotal = entries.size();
        z.directorySize = central.size();
        z.directoryOffset = directoryOffset;
        zip::Zip64Locator locator;
        locator.endRecordOffset = out.size() - base;
        std::uint8_t record[zip::kZip64EndRecordSize];
        z.Write(record);
        out += Bytes(record, sizeof record);
        locator.Write(record);
        out += Bytes(record, zip::kZip64LocatorSize);
        end.entriesOnDisk = end.entriesTotal = zip::kZip64Marker16;
        end.directorySize = end.directoryOffset = zip::kZip64Marker32;
    }
    std::uint8_t record[zip::kEndRecordSize];
    end.Write(record);
    return out + Bytes(record, sizeof record) + options.comment;
}

}  // namespace vpk::test
