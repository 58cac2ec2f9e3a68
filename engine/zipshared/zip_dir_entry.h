#pragma once
// One entry of an archive's central directory, as the engine's listing and both libraries read it
// (zip_dir_reader.h). The fields follow the central header in its order; sizes, the local header offset
// and the disk number are widened to carry the true values of a ZIP64 archive (the header's
// 0xFFFFFFFF / 0xFFFF markers are replaced from its ZIP64 extra field).
//
// Kept small on purpose: a listing of a million entries holds a million of these (a viewer keeps
// them while the archive is open). The stored name, extra field and comment share one string, and
// nothing the header's fields already say is stored twice (120 bytes with short names).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/zipshared/code_page_rule.h"
#include "engine/zipshared/zip_format.h"

namespace vpk {

// Why an entry cannot be read although the directory lists it. The listing shows it with a
// warning; extraction and test report it as that entry's failure and go on with the others.
enum class EntryDamage : std::uint8_t {
    None,
    OutsideArchive,  // the local header offset lies outside the archive
    SizeTooLarge,    // the compressed size is larger than the archive
    Zip64Missing,    // a 0xFFFFFFFF field without the ZIP64 extra field holding the true value
};

struct ZipDirEntry {
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    // As recorded; the libraries' reader moves it to the true position in the file (an archive
    // prefixed by a self-extractor without adjusting its offsets).
    std::uint64_t localHeaderOffset = 0;
    std::uint32_t dateTime = 0;  // MS-DOS form: time in the low word, date in the high word
    std::uint32_t crc32 = 0;
    std::uint32_t diskNumberStart = 0;
    std::uint32_t externalAttributes = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t compressionMethod = 0;
    std::uint16_t nameLength = 0;   // bytes of the stored name
    std::uint16_t extraLength = 0;  // the comment is the rest of raw
    std::uint16_t internalAttributes = 0;
    std::uint8_t madeByVersion = 0;
    std::uint8_t hostSystem = 0;
    EntryDamage damage = EntryDamage::None;
    std::string name;  // UTF-8; "\" separators in the engine's listing, "/" in the libraries'
    std::string raw;   // the header's stored name, extra field and comment, back to back

    std::string_view StoredName() const { return std::string_view(raw).substr(0, nameLength); }
    std::string_view Extra() const { return std::string_view(raw).substr(nameLength, extraLength); }
    std::string_view StoredComment() const {
        return std::string_view(raw).substr(static_cast<std::size_t>(nameLength) + extraLength);
    }
    std::uint16_t CommentLength() const { return static_cast<std::uint16_t>(StoredComment().size()); }
    std::uint16_t VersionMadeBy() const {
        return static_cast<std::uint16_t>(madeByVersion | (hostSystem << 8));
    }
    bool Encrypted() const { return (flags & zip::kFlagEncrypted) != 0; }
    bool IsFolder() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
};

// The header's fields take 56 bytes beside the two strings; a field added carelessly shows here.
static_assert(sizeof(ZipDirEntry) <= 56 + 2 * sizeof(std::string));

// The entry's comment as text (the UTF-8 flag, else the code-page rule).
std::string EntryComment(const ZipDirEntry& entry, CodePageOpts codePage);

}  // namespace vpk
