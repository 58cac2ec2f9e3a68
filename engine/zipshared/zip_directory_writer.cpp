/*
 * Serialises a central directory in the layout given in zip_format.h. AppendCentralRecord writes
 * one entry: the fixed header, the name, the caller's extra field with a ZIP64 block appended, and
 * the comment. AppendEndRecords runs once after every entry is written, using the totals. It adds
 * a ZIP64 end record and locator only when a count, size or offset is too wide, then always writes
 * the classic end record. A value too wide for its field is written there as all ones, and its
 * real value goes into the ZIP64 record.
 */
#include "engine/zipshared/zip_directory_writer.h"

#include <algorithm>

namespace vpk::zip {

namespace {

// The marker itself counts as too wide, because a field that holds exactly 0xFFFFFFFF would be
// read as "see ZIP64".
bool Beyond32(std::uint64_t value) {
    return value >= kZip64Marker32;
}

std::uint32_t Field32(std::uint64_t value) {
    return Beyond32(value) ? kZip64Marker32 : static_cast<std::uint32_t>(value);
}

void Append(std::string& out, const std::uint8_t* bytes, std::size_t size) {
    out.append(reinterpret_cast<const char*>(bytes), size);
}

}  // namespace

// header arrives by value, so filling in sizes and lengths here leaves the caller's copy
// unchanged.
void AppendCentralRecord(std::string& out, CentralHeader header, std::string_view storedName,
                         std::string_view extra, std::string_view comment, const Zip64Values& wide,
                         MadeByOnZip64 madeBy) {
    const bool bigU = Beyond32(wide.uncompressedSize);
    const bool bigC = Beyond32(wide.compressedSize);
    const bool bigO = Beyond32(wide.localHeaderOffset);
    std::string fullExtra(extra);
    // The block follows the caller's bytes in the order that ResolveZip64 reads them. When no
    // value is wide, it adds nothing.
    AppendZip64Extra(fullExtra, bigU, wide.uncompressedSize, bigC, wide.compressedSize, bigO,
                     wide.localHeaderOffset);
    header.uncompressedSize = Field32(wide.uncompressedSize);
    header.compressedSize = Field32(wide.compressedSize);
    header.localHeaderOffset = Field32(wide.localHeaderOffset);
    if (bigU || bigC || bigO) {
        // A reader needs ZIP64 support to read this header at all.
        header.versionNeeded = std::max(header.versionNeeded, kVersionZip64);
        // Only the low version byte is raised and the host byte is kept, so 0x0314 (Unix, 2.0)
        // becomes 0x032D.
        if (madeBy == MadeByOnZip64::Raise)
            header.versionMadeBy = static_cast<std::uint16_t>(
                (header.versionMadeBy & 0xFF00) |
                std::max<std::uint16_t>(header.versionMadeBy & 0xFF, kVersionZip64));
    }
    header.nameLength = static_cast<std::uint16_t>(storedName.size());
    header.extraLength = static_cast<std::uint16_t>(fullExtra.size());
    header.commentLength = static_cast<std::uint16_t>(comment.size());
    std::uint8_t fixed[kCentralHeaderSize];
    header.Write(fixed);
    Append(out, fixed, sizeof fixed);
    out.append(storedName);
    out.append(fullExtra);
    out.append(comment);
}

void AppendEndRecords(std::string& out, std::uint64_t count, std::uint64_t directorySize,
                      std::uint64_t directoryOffset, std::string_view comment) {
    const bool countBeyond16 = count >= kZip64Marker16;
    if (countBeyond16 || Beyond32(directorySize) || Beyond32(directoryOffset)) {
        Zip64EndRecord record;
        record.entriesOnDisk = record.entriesTotal = count;
        record.directorySize = directorySize;
        record.directoryOffset = directoryOffset;
        Zip64Locator locator;
        // The ZIP64 end record is written directly after the directory. For example, a directory
        // of 300 bytes at offset 5000000000 puts the record at 5000000300.
        locator.endRecordOffset = directoryOffset + directorySize;
        std::uint8_t bytes[kZip64EndRecordSize + kZip64LocatorSize];
        record.Write(bytes);
        locator.Write(bytes + kZip64EndRecordSize);
        Append(out, bytes, sizeof bytes);
    }
    EndRecord end;
    end.entriesOnDisk = end.entriesTotal = countBeyond16 ? kZip64Marker16 : static_cast<std::uint16_t>(count);
    end.directorySize = Field32(directorySize);
    end.directoryOffset = Field32(directoryOffset);
    // Comments longer than 65535 bytes are cut so the length fits its 16-bit field.
    const std::string_view kept = comment.substr(0, std::min(comment.size(), kMaxCommentSize));
    end.commentLength = static_cast<std::uint16_t>(kept.size());
    std::uint8_t bytes[kEndRecordSize];
    end.Write(bytes);
    Append(out, bytes, sizeof bytes);
    out.append(kept);
}

}  // namespace vpk::zip
