#pragma once
// The bytes of a central directory and its end records, as every writer of an archive produces them
// (the zip library's archive builder, the repair). Values that do not fit their 16 or 32-bit fields
// hold all ones there and go into ZIP64 records: per entry a ZIP64 extra block after the entry's own
// extra field, for the directory a ZIP64 end record and its locator before the end record.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/zipshared/zip_dir_entry.h"
#include "engine/zipshared/zip_format.h"

namespace vpk::zip {

// The central header fields of an entry, as a copy of it is written again (the 32-bit sizes and
// offset are the writer's to fill in).
inline CentralHeader CentralHeaderOf(const ZipDirEntry& entry) {
    CentralHeader h;
    h.versionMadeBy = entry.VersionMadeBy();
    h.versionNeeded = entry.versionNeeded;
    h.flags = entry.flags;
    h.method = entry.compressionMethod;
    h.dosDateTime = entry.dateTime;
    h.crc32 = entry.crc32;
    h.nameLength = entry.nameLength;
    h.extraLength = entry.extraLength;
    h.commentLength = entry.CommentLength();
    h.diskNumberStart = static_cast<std::uint16_t>(entry.diskNumberStart);
    h.internalAttributes = entry.internalAttributes;
    h.externalAttributes = entry.externalAttributes;
    return h;
}

// Whether an entry that gets a ZIP64 block also says "made by" version 4.5 or later (a writer that
// records its own version), or keeps the version it was given (the repair's "made by 0").
enum class MadeByOnZip64 { Raise, Keep };

// Appends one central header, its stored name, extra field (plus the ZIP64 block the wide values
// need) and comment. header gives every other field; its sizes, offset and lengths are filled in here,
// and with a ZIP64 block its versionNeeded is raised to 4.5.
void AppendCentralRecord(std::string& out, CentralHeader header, std::string_view storedName,
                         std::string_view extra, std::string_view comment, const Zip64Values& wide,
                         MadeByOnZip64 madeBy);

// Appends the end records of a directory of count entries, directorySize bytes, starting at
// directoryOffset (the records follow it directly), with the archive comment (cut to the format's
// limit).
void AppendEndRecords(std::string& out, std::uint64_t count, std::uint64_t directorySize,
                      std::uint64_t directoryOffset, std::string_view comment);

}  // namespace vpk::zip
