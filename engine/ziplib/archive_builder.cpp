#include "engine/ziplib/archive_builder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/zipshared/zip_directory_writer.h"
#include "platform/platform_error.h"

namespace vpk::zip {
namespace {
constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::uint64_t kWritebackStep = 16u << 20;
// A block of the central directory; one header (at most 46 bytes and three fields of 64 KiB) always fits.
constexpr std::size_t kCentralBlock = 1 << 20;
}  // namespace

ArchiveBuilder::ArchiveBuilder(const std::string& path) : file_(path, File::Mode::Create) {
    buffer_.reserve(kBufferSize);
}

void ArchiveBuilder::Flush() {
    FlushCopy();
    if (buffer_.empty()) return;
    file_.Write(buffer_.data(), buffer_.size());
    flushed_ += buffer_.size();
    StartWriteback();
    buffer_.clear();
}

void ArchiveBuilder::Write(const void* data, std::size_t size) {
    FlushCopy();
    if (buffer_.size() + size > kBufferSize) Flush();
    if (size >= kBufferSize) {
        file_.Write(data, size);
        flushed_ += size;
    } else {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
    }
    position_ += size;
}

void ArchiveBuilder::Patch(std::uint64_t offset, const void* data, std::size_t size) {
    FlushCopy();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint64_t at = offset + i;
        if (at >= flushed_) {
            buffer_[static_cast<std::size_t>(at - flushed_)] = bytes[i];
        } else {
            // Contiguous run still in the file.
            const std::size_t run =
                static_cast<std::size_t>(std::min<std::uint64_t>(size - i, flushed_ - at));
            file_.WriteAt(bytes + i, run, at);
            i += run - 1;
        }
    }
}

void ArchiveBuilder::CopyFrom(File& input, std::uint64_t offset, std::uint64_t size) {
    if (size == 0) return;
    if (copyInput_ == &input && copyOffset_ + copySize_ == offset) {
        copySize_ += size;
    } else {
        Flush();
        copyInput_ = &input;
        copyOffset_ = offset;
        copySize_ = size;
    }
    position_ += size;
}

void ArchiveBuilder::FlushCopy() {
    if (!copyInput_) return;
    File& input = *copyInput_;
    std::uint64_t offset = copyOffset_;
    std::uint64_t size = copySize_;
    copyInput_ = nullptr;
    // Done by the kernel when it can (no round trip through our buffers).
    while (size > 0) {
        loff_t from = static_cast<loff_t>(offset);
        const ssize_t n =
            ::copy_file_range(input.Descriptor(), &from, file_.Descriptor(), nullptr,
                              static_cast<std::size_t>(std::min<std::uint64_t>(size, kWritebackStep)), 0);
        if (n <= 0) break;  // not supported here, or the input ended: the plain copy decides
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::uint64_t>(n);
        flushed_ += static_cast<std::uint64_t>(n);
        StartWriteback();
    }
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(size, kBufferSize)));
    while (size > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, chunk.size()));
        const std::size_t got = input.ReadAt(chunk.data(), want, offset);
        if (got != want) throw PlatformError("unexpected end of the archive being copied: " + input.Path());
        file_.Write(chunk.data(), got);
        flushed_ += got;
        offset += got;
        size -= got;
    }
}

void ArchiveBuilder::StartWriteback() {
    if (flushed_ - writebackFrom_ < kWritebackStep) return;
    // The medium starts on what is written while the rest is being built, so that the final sync
    // waits only for the tail. A failure here shows again at that sync.
    ::sync_file_range(file_.Descriptor(), static_cast<off_t>(writebackFrom_),
                      static_cast<off_t>(flushed_ - writebackFrom_), SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = flushed_;
}

void ArchiveBuilder::RollBack(std::uint64_t offset) {
    FlushCopy();
    writebackFrom_ = std::min(writebackFrom_, offset);
    if (offset >= flushed_) {
        buffer_.resize(static_cast<std::size_t>(offset - flushed_));
    } else {
        buffer_.clear();
        file_.Truncate(offset);
        file_.Seek(offset);
        flushed_ = offset;
    }
    position_ = offset;
}

void ArchiveBuilder::AddCentral(const CentralHeader& header, std::string_view storedName,
                                std::string_view extra, std::string_view comment, const Zip64Values& wide) {
    // The most this header can take: its fixed part, its fields and a ZIP64 block of three values.
    const std::size_t most = kCentralHeaderSize + storedName.size() + extra.size() + comment.size() + 4 + 24;
    if (central_.empty() || central_.back().capacity() - central_.back().size() < most) {
        central_.emplace_back();
        central_.back().reserve(std::max(kCentralBlock, most));
    }
    AppendCentralRecord(central_.back(), header, storedName, extra, comment, wide, MadeByOnZip64::Raise);
    ++centralCount_;
}

void ArchiveBuilder::AddCentral(const CentralRecord& record) {
    Zip64Values wide;
    wide.uncompressedSize = record.uncompressedSize;
    wide.compressedSize = record.compressedSize;
    wide.localHeaderOffset = record.localHeaderOffset;
    AddCentral(record.header, record.storedName, record.extra, record.comment, wide);
}

void ArchiveBuilder::Finish(const std::string& comment) {
    const std::uint64_t directoryOffset = position_;
    for (std::string& block : central_) {
        Write(block.data(), block.size());
        block = std::string();
    }
    std::string bytes;
    AppendEndRecords(bytes, centralCount_, position_ - directoryOffset, directoryOffset, comment);
    Write(bytes.data(), bytes.size());
    Flush();
    file_.Sync();
    file_.Close();
}

}  // namespace vpk::zip
