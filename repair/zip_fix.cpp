#include "repair/zip_fix.h"

#include <algorithm>

#include "engine/zipshared/zip_format.h"
#include "engine/zipshared/zip_local_entry.h"
#include "repair/central_directory_writer.h"
#include "repair/size_plausibility.h"

namespace vpk {

namespace {

// The format allows names of up to 65535 bytes; a long name is no sign of damage by itself.
constexpr std::uint64_t kDescriptorSize = 16;
constexpr std::uint64_t kZip64DescriptorSize = 24;
// Copies go out in slices, so the sink never has to take gigabytes in one call.
constexpr std::uint64_t kCopySlice = 4 * 1024 * 1024;
// Progress is reported at least once per this many scanned bytes.
constexpr std::uint64_t kScanWindow = 64 * 1024 * 1024;
// The rebuilt central headers say "made by" version 0 on MS-DOS (host 0): no attributes are known.
// Names are shown as readers of those headers will list them.
constexpr std::uint16_t kMadeBy = 0;

bool IsRecordSignature(std::uint32_t value) {
    return value == zip::kLocalHeaderSignature || value == zip::kCentralHeaderSignature ||
           value == zip::kEndRecordSignature || value == zip::kZip64EndRecordSignature ||
           value == zip::kDataDescriptorSignature;
}

}  // namespace

TZipFix::TZipFix()
    : localHeaders_(zip::kLocalHeaderSignature, zip::kLocalHeaderSize),
      descriptors_(zip::kDataDescriptorSignature, kDescriptorSize) {}

void TZipFix::SetInput(const std::uint8_t* data, std::uint64_t size) {
    data_ = size == 0 ? nullptr : data;
    size_ = data_ == nullptr ? 0 : size;
    inputSet_ = true;
}

void TZipFix::RepairArchive() {
    if (!inputSet_ || output_ == nullptr) throw EZipFix("No input or no output stream has been defined");
    entries_.clear();
    stopped_ = false;
    std::uint64_t from = 0;
    while (from < size_) {
        // The scan goes window by window, so an input of gigabytes without a header reports progress
        // and can be stopped; a header starting in the window is found whole (the search may look one
        // header's length past it).
        const std::uint64_t windowEnd = std::min(size_, from + kScanWindow);
        const std::uint64_t searchEnd = std::min(size_, windowEnd + zip::kLocalHeaderSize);
        if (const auto found = localHeaders_.Find(data_, searchEnd, from)) {
            ZipDirEntry info;
            std::uint64_t next = 0;
            if (const char* rejection = Examine(*found, info, next)) {
                Report(info, rejection);
                from = *found + 4;
            } else {
                entries_.push_back(std::move(info));
                Report(entries_.back(), nullptr);
                from = next;
            }
        } else {
            from = windowEnd;
        }
        if (OnProgress) {
            bool go = true;
            OnProgress(*this, std::min(from, size_), size_, go);
            if (!go) {
                stopped_ = true;
                return;
            }
        }
    }
    if (entries_.empty()) return;
    CopyEntries();
}

const char* TZipFix::Examine(std::uint64_t at, ZipDirEntry& info, std::uint64_t& next) const {
    zip::LocalHeader header;
    header.Parse(data_ + at);

    if (header.nameLength < 1) return "no name";
    const std::uint64_t nameStart = at + zip::kLocalHeaderSize;
    if (header.nameLength > size_ - nameStart) return "the name runs past the end of the file";
    const std::uint8_t* name = data_ + nameStart;
    if (std::any_of(name, name + header.nameLength, [](std::uint8_t c) { return c < 32; })) {
        return "the name holds control characters";
    }
    const std::uint64_t extraStart = nameStart + header.nameLength;
    const bool extraInside = header.extraLength <= size_ - extraStart;
    // Without its extra field the header is still reported by the name its bytes give.
    const std::uint64_t kept = header.nameLength + (extraInside ? header.extraLength : 0u);
    info = zip::LocalHeaderEntry(header, std::string_view(reinterpret_cast<const char*>(name), kept), at,
                                 kMadeBy, codePage_);
    if (!extraInside) return "the extra field runs past the end of the file";
    const std::uint64_t dataStart = extraStart + header.extraLength;
    const std::uint8_t* zip64Block = nullptr;
    std::uint16_t zip64Length = 0;
    const bool hasZip64 = zip::FindExtraField(data_ + extraStart, header.extraLength, zip::kExtraZip64,
                                              &zip64Block, &zip64Length);

    if ((header.flags & zip::kFlagDataDescriptor) != 0) {
        if (!ReadDescriptor(dataStart, hasZip64, info, next)) return "no data descriptor fits the data";
    } else {
        if (info.compressedSize > size_ - dataStart) return "the data runs past the end of the file";
        next = dataStart + info.compressedSize;
    }
    if (next > size_) return "the data runs past the end of the file";
    if (!SizesPlausible(info.compressionMethod, info.flags, info.compressedSize, info.uncompressedSize)) {
        return "the sizes do not fit the compression method";
    }
    return nullptr;
}

bool TZipFix::ReadDescriptor(std::uint64_t dataStart, bool zip64First, ZipDirEntry& info,
                             std::uint64_t& next) const {
    std::uint64_t from = dataStart;
    while (const auto found = descriptors_.Find(data_, size_, from)) {
        const std::uint64_t at = *found;
        const std::uint8_t* p = data_ + at;
        const std::uint64_t distance = at - dataStart;
        // An entry with a ZIP64 extra field has 8-byte sizes in its descriptor; look at the other form
        // too, since writers disagree on when they use which.
        for (const bool wideForm : {zip64First, !zip64First}) {
            const std::uint64_t length = wideForm ? kZip64DescriptorSize : kDescriptorSize;
            if (length > size_ - at) continue;
            const std::uint64_t compressed = wideForm ? zip::Get64(p + 8) : zip::Get32(p + 8);
            if (compressed != distance) continue;
            info.crc32 = zip::Get32(p + 4);
            info.compressedSize = compressed;
            info.uncompressedSize = wideForm ? zip::Get64(p + 16) : zip::Get32(p + 12);
            next = at + length;
            return true;
        }
        // The signature bytes may occur inside the data (a stored archive, say); only a descriptor
        // that is followed by the next record is this entry's own, and then its sizes are wrong.
        if (EndsAtRecordBoundary(at)) return false;
        from = at + 4;
    }
    return false;
}

bool TZipFix::EndsAtRecordBoundary(std::uint64_t descriptorAt) const {
    for (const std::uint64_t length : {kDescriptorSize, kZip64DescriptorSize}) {
        const std::uint64_t after = descriptorAt + length;
        if (after == size_) return true;
        if (after + 4 <= size_ && IsRecordSignature(zip::Get32(data_ + after))) return true;
    }
    return false;
}

void TZipFix::Report(const ZipDirEntry& info, const char* rejection) {
    if (!OnFileFound) return;
    OnFileFound(*this, info.name, rejection == nullptr, rejection ? rejection : "");
}

void TZipFix::CopyEntries() {
    std::uint64_t written = 0;
    for (auto& entry : entries_) {
        const std::uint8_t* source = data_ + entry.localHeaderOffset;
        const std::uint64_t length = CopiedSize(entry);
        for (std::uint64_t done = 0; done < length;) {
            const std::uint64_t slice = std::min(kCopySlice, length - done);
            output_->Write(source + done, static_cast<std::size_t>(slice));
            done += slice;
        }
        entry.localHeaderOffset = written;
        written += length;
    }
    WriteCentralDirectory(*output_, entries_, written);
    output_->Flush();
}

}  // namespace vpk
