/*
 * Opens an archive file, reads its central directory through the shared directory reader, refuses
 * multi-disk or overlapping archives and keeps the sorted local header offsets of all entries.
 * Those offsets let RegionEnd bound each entry's bytes and DataStart find where the ZIP data
 * begins. Locate then reads an entry's local header, by positioned reads or from a caller's
 * in-memory span, checks it against the directory entry and returns where the data and any data
 * descriptor lie. Directory-reader errors are rethrown as ZipFormatError naming the file.
 */
#include "engine/zipshared/zip_archive_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/zipshared/ezip_engine.h"
#include "engine/zipshared/zip_dir_reader.h"
#include "engine/zipshared/zip_names.h"

namespace vpk::zip {

namespace {

// The reader's open file as the directory reader's source.
class OpenFileSource : public ArchiveSource {
  public:
    // Holds a reference: the reader declares file_ before source_, so the file is constructed
    // first and destroyed last.
    explicit OpenFileSource(File& file) : file_(file) {}
    std::uint64_t Size() override { return file_.Size(); }
    std::size_t ReadAt(void* buffer, std::size_t size, std::uint64_t offset) override {
        return file_.ReadAt(buffer, size, offset);
    }

  private:
    File& file_;
};

}  // namespace

ZipArchiveReader::ZipArchiveReader(std::string_view path, CodePageOpts codePage, EntryKeeping keeping,
                                   const std::function<void(const ZipDirEntry&)>& each,
                                   const std::function<void(std::size_t)>& expect)
    : file_(path, File::Mode::Read), source_(std::make_unique<OpenFileSource>(file_)), codePage_(codePage) {
    fileSize_ = file_.Size();
    ZipDirectory directory;
    ZipDirReaderHooks hooks;
    // These hooks capture locals by reference and are used only during the ReadZipDirectory call
    // below.
    hooks.expect = [&](std::size_t count) {
        headerOffsets_.reserve(count);
        if (expect) expect(count);
    };
    hooks.entry = [&](int, const ZipDirEntry& entry) {
        // Offsets are collected even with EntryKeeping::HookOnly, where entries_ stays empty, so
        // RegionEnd and DataStart still work.
        headerOffsets_.push_back(entry.localHeaderOffset);
        if (each) each(entry);
    };
    try {
        ReadZipDirectory(*source_, {}, codePage, hooks, directory, NameForm::AsStored, keeping);
    } catch (const EZipEngine& e) {
        // Rethrown with the path so the message says which archive could not be read.
        throw ZipFormatError(std::string(e.what()) + ": " + file_.Path());
    }
    if (directory.layout.IsMultiDisk())
        throw ZipFormatError("a multi-disk archive must be joined first: " + file_.Path());
    directoryStart_ = directory.layout.computedDirectoryStart;
    comment_ = std::move(directory.comment);
    entries_ = std::move(directory.entries);
    if (directory.overlapping)
        throw ZipFormatError("entries share their data (overlapping entries), refused: " + file_.Path());
    // Writers store entries in the order of their data: sorting is then only a check.
    if (!std::is_sorted(headerOffsets_.begin(), headerOffsets_.end()))
        std::sort(headerOffsets_.begin(), headerOffsets_.end());
}

ZipArchiveReader::~ZipArchiveReader() = default;

ZipDirectoryWalk ZipArchiveReader::Walk() {
    try {
        return ZipDirectoryWalk(*source_, codePage_, NameForm::AsStored);
    } catch (const EZipEngine& e) {
        throw ZipFormatError(std::string(e.what()) + ": " + file_.Path());
    }
}

std::uint64_t ZipArchiveReader::DataStart() const {
    // front() is the lowest local header because the constructor sorted the offsets.
    return headerOffsets_.empty() ? directoryStart_ : std::min(directoryStart_, headerOffsets_.front());
}

std::uint64_t ZipArchiveReader::RegionEnd(std::uint64_t localHeaderOffset, std::size_t& hint) const {
    const auto& offsets = headerOffsets_;
    // The answer is the first offset above localHeaderOffset: the one after the previous answer when
    // the entries come in order.
    std::size_t next = hint;
    // The hint holds when offsets[next - 1] <= localHeaderOffset < offsets[next]. With offsets {0,
    // 100, 250} and the directory at 400: offset 0 with hint 0 fails and searches, giving 100 and
    // hint 2; offset 100 with hint 2 holds, giving 250 and hint 3; offset 250 with hint 3 holds at
    // the end, giving 400.
    const bool guessed = next <= offsets.size() &&
                         (next == offsets.size() || offsets[next] > localHeaderOffset) &&
                         (next == 0 || offsets[next - 1] <= localHeaderOffset);
    if (!guessed)
        next = static_cast<std::size_t>(std::upper_bound(offsets.begin(), offsets.end(), localHeaderOffset) -
                                        offsets.begin());
    hint = next + 1;
    return next == offsets.size() ? directoryStart_ : offsets[next];
}

EntryData ZipArchiveReader::Locate(const ZipDirEntry& entry, const std::uint8_t* span,
                                   std::uint64_t spanStart, std::size_t spanSize) {
    auto readAt = [&](std::uint8_t* out, std::size_t size, std::uint64_t at) -> std::size_t {
        // Written to avoid overflow: the range comes from span only when it lies wholly inside it;
        // otherwise, and always without a span, the file is read.
        if (span && at >= spanStart && at - spanStart <= spanSize && size <= spanSize - (at - spanStart)) {
            std::memcpy(out, span + (at - spanStart), size);
            return size;
        }
        return file_.ReadAt(out, size, at);
    };
    switch (entry.damage) {
        case EntryDamage::None:
            break;
        case EntryDamage::OutsideArchive:
            throw ZipFormatError("the entry's local header lies outside the archive: " + entry.name);
        case EntryDamage::SizeTooLarge:
            throw ZipFormatError("the entry's size is larger than the archive: " + entry.name);
        case EntryDamage::Zip64Missing:
            throw ZipFormatError("the entry's ZIP64 extra field is missing or short: " + entry.name);
    }
    EntryData data;
    data.headerOffset = entry.localHeaderOffset;
    std::uint8_t bytes[kLocalHeaderSize];
    LocalHeader local;
    if (readAt(bytes, sizeof bytes, data.headerOffset) != sizeof bytes || !local.Parse(bytes))
        throw ZipFormatError("a local header is missing or damaged: " + entry.name);
    // A local header naming another file, or claiming other sizes, another CRC or another method,
    // makes the entry's data ambiguous: other readers would extract something else than what the
    // directory lists.
    std::string localName(local.nameLength, '\0');
    if (readAt(reinterpret_cast<std::uint8_t*>(localName.data()), localName.size(),
               data.headerOffset + kLocalHeaderSize) != localName.size() ||
        localName != entry.StoredName())
        throw ZipFormatError("the local header names another file than the directory: " + entry.name);
    const bool zip64Local =
        local.compressedSize == kZip64Marker32 || local.uncompressedSize == kZip64Marker32;
    // Sizes are compared only when the local header has neither the descriptor flag nor a ZIP64
    // marker in a size field, the CRC only without the descriptor flag, the method always.
    if (!(local.flags & kFlagDataDescriptor) && !zip64Local &&
        (local.compressedSize != entry.compressedSize || local.uncompressedSize != entry.uncompressedSize))
        throw ZipFormatError("the local header's sizes differ from the directory's: " + entry.name);
    if (!(local.flags & kFlagDataDescriptor) && local.crc32 != entry.crc32)
        throw ZipFormatError("the local header's CRC differs from the directory's: " + entry.name);
    if (local.method != entry.compressionMethod)
        throw ZipFormatError("the local header's method differs from the directory's: " + entry.name);
    // The local name and extra lengths decide where the data starts; the local extra may differ in
    // length from the directory's.
    data.dataOffset = data.headerOffset + kLocalHeaderSize + local.nameLength + local.extraLength;
    data.compressedSize = entry.compressedSize;
    // The size comes from the directory; data reaching into the central directory is refused.
    if (data.dataOffset + data.compressedSize > directoryStart_)
        throw ZipFormatError("an entry's data runs past the end of the archive: " + entry.name);
    if (local.flags & kFlagDataDescriptor) {
        // The descriptor may or may not begin with its signature, and has 8-byte sizes with ZIP64.
        const bool zip64 =
            entry.compressedSize >= kZip64Marker32 || entry.uncompressedSize >= kZip64Marker32 || zip64Local;
        std::uint8_t sig[4] = {};
        const std::uint64_t after = data.dataOffset + data.compressedSize;
        const bool withSignature = readAt(sig, 4, after) == 4 && Get32(sig) == kDataDescriptorSignature &&
                                   // a CRC that happens to equal the signature: keep the shorter form
                                   !(entry.crc32 == kDataDescriptorSignature);
        // With signature and 4-byte sizes: 4 + 4 + 8 = 16; ZIP64 without signature: 0 + 4 + 16 =
        // 20.
        data.descriptorSize = (withSignature ? 4 : 0) + 4 + (zip64 ? 16 : 8);
        // A descriptor that would cross into the directory is left out of End() rather than
        // refused.
        if (after + data.descriptorSize > directoryStart_) data.descriptorSize = 0;
    }
    return data;
}

}  // namespace vpk::zip
