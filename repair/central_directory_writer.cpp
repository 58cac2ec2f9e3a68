/*
 * Writes a repaired archive's central directory and end records to the sink, buffering the headers
 * in chunks. For each entry it builds a central header from the entry's fields, copies only the
 * Unicode-path block of the local extra field, and passes the full 64-bit sizes and offset so
 * ZIP64 data is added where needed. The running byte count of the headers then goes into the end
 * records.
 */
#include "repair/central_directory_writer.h"

#include <string>
#include <string_view>

#include "engine/zipshared/zip_directory_writer.h"
#include "engine/zipshared/zip_format.h"

namespace vpk {

namespace {

// The Unicode-path block of a local extra field, header included; empty without one.
std::string_view UnicodePathBlock(std::string_view extra) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(extra.data());
    const std::uint8_t* data = nullptr;
    std::uint16_t length = 0;
    if (!zip::FindExtraField(bytes, extra.size(), zip::kExtraUnicodePath, &data, &length)) return {};
    // FindExtraField points data past the block's 4-byte header (id and length), so the slice
    // starts 4 bytes earlier and spans 4 + length bytes to repeat the block whole.
    return extra.substr(static_cast<std::size_t>(data - bytes) - 4, 4u + length);
}

}  // namespace

void WriteCentralDirectory(RepairSink& sink, const std::vector<ZipDirEntry>& entries,
                           std::uint64_t directoryOffset) {
    constexpr std::size_t kChunk = 64 * 1024;
    std::string buffer;
    std::uint64_t directorySize = 0;
    for (const auto& entry : entries) {
        const zip::CentralHeader header = zip::CentralHeaderOf(entry);
        zip::Zip64Values wide;
        wide.uncompressedSize = entry.uncompressedSize;
        wide.compressedSize = entry.compressedSize;
        wide.localHeaderOffset = entry.localHeaderOffset;
        // The comment argument stays empty, and the entry's own "made by" is kept even when ZIP64
        // data is added.
        zip::AppendCentralRecord(buffer, header, entry.StoredName(), UnicodePathBlock(entry.Extra()), {},
                                 wide, zip::MadeByOnZip64::Keep);
        // The buffer goes to the sink once it holds at least 64 KiB, so memory stays bounded for
        // large directories.
        if (buffer.size() >= kChunk) {
            directorySize += buffer.size();
            sink.Write(buffer.data(), buffer.size());
            buffer.clear();
        }
    }
    // directorySize is taken before the end records are appended, so it counts only the central
    // headers.
    directorySize += buffer.size();
    zip::AppendEndRecords(buffer, entries.size(), directorySize, directoryOffset, {});
    sink.Write(buffer.data(), buffer.size());
}

}  // namespace vpk
