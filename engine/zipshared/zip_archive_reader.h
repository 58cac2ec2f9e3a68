#pragma once
// The libraries' view of an existing archive: its directory as the one directory reader gives it
// (zip_dir_reader.h, names with "/" as stored, offsets moved to their true position in the file), and
// the position of each entry's data. A caller that goes through the entries once, in order (extraction,
// test), need not hold them all: it reads them with EntryKeeping::HookOnly, takes what it needs of each
// from the hook, and walks them again with Walk(). An archive that cannot be read at all raises
// ZipFormatError with a message for the user; a damaged entry raises it only when that entry is located, so
// the others stay readable.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/zipshared/archive_source.h"
#include "engine/zipshared/zip_dir_entry.h"
#include "engine/zipshared/zip_dir_reader.h"
#include "engine/zipshared/zip_engine_types.h"
#include "engine/zipshared/zip_format.h"
#include "platform/file.h"

namespace vpk::zip {

class ZipFormatError : public std::runtime_error {
  public:
    explicit ZipFormatError(const std::string& message) : std::runtime_error(message) {}
};

// Where an entry's data lies, from its local header.
struct EntryData {
    std::uint64_t headerOffset = 0;  // local header
    std::uint64_t dataOffset = 0;    // first byte after the local header, name and extra
    std::uint64_t compressedSize = 0;
    std::uint64_t descriptorSize = 0;  // data descriptor after the data (0 without flag bit 3)
    std::uint64_t End() const { return dataOffset + compressedSize + descriptorSize; }
};

class ZipArchiveReader {
  public:
    // Opens the archive (virtual path) and reads its directory; names are decoded with the code-page
    // rule codePage (zip_names.h).
    // With EntryKeeping::HookOnly, Entries() stays empty and each entry goes to each instead, in
    // directory order, before the checks of the whole directory are done (an overlap then still
    // refuses the archive). expect, when given, learns first how many entries to expect
    // (ZipDirReaderHooks::expect).
    explicit ZipArchiveReader(std::string_view path, CodePageOpts codePage = CodePageOpts::cpAuto,
                              EntryKeeping keeping = EntryKeeping::Keep,
                              const std::function<void(const ZipDirEntry&)>& each = {},
                              const std::function<void(std::size_t)>& expect = {});
    ~ZipArchiveReader();

    const std::vector<ZipDirEntry>& Entries() const { return entries_; }
    // The entries again, in directory order, as Entries() holds them. The walk reads the archive
    // through this reader, which must outlive it.
    ZipDirectoryWalk Walk();
    const std::string& Comment() const { return comment_; }
    std::uint64_t FileSize() const { return fileSize_; }
    File& Input() { return file_; }
    // Where the ZIP data begins: the first local header, or the directory when there is no entry.
    // Bytes before it (a self-extractor stub) belong to no entry.
    std::uint64_t DataStart() const;

    // Where the central directory begins: no entry's data reaches past it.
    std::uint64_t DirectoryStart() const { return directoryStart_; }
    // Where the bytes of the entry whose local header is at offset end at the latest: the next other
    // local header, or the directory. Entries sharing a header end where the next different one begins.
    // A caller asking in directory order passes the same hint (0 at first) every time: for the usual
    // directory, whose entries come in the order of their data, the answer is then found without a search.
    std::uint64_t RegionEnd(std::uint64_t localHeaderOffset, std::size_t& hint) const;

    // Reads and checks the local header of an entry. Worker-safe (positioned reads only); bytes of the
    // archive already in memory (span, from file offset spanStart) are used instead of reading again.
    EntryData Locate(const ZipDirEntry& entry, const std::uint8_t* span = nullptr,
                     std::uint64_t spanStart = 0, std::size_t spanSize = 0);

  private:
    File file_;
    std::unique_ptr<ArchiveSource> source_;  // file_ for the directory reader
    CodePageOpts codePage_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t directoryStart_ = 0;  // in the file
    std::string comment_;
    std::vector<ZipDirEntry> entries_;
    std::vector<std::uint64_t> headerOffsets_;  // of every entry, ascending
};

}  // namespace vpk::zip
