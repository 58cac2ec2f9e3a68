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

void ArchiveBuilder::Finish(const std::string& comment) {
    const std::uint64_t directoryOffset = position_;
    std::string bytes;
    for (const auto& record : central_) {
        Zip64Values wide;
        wide.uncompressedSize = record.uncompressedSize;
        wide.compressedSize = record.compressedSize;
        wide.localHeaderOffset = record.localHeaderOffset;
        bytes.clear();
        AppendCentralRecord(bytes, record.header, record.storedName, record.extra, record.comment, wide,
                            MadeByOnZip64::Raise);
        Write(bytes.data(), bytes.size());
    }
    bytes.clear();
    AppendEndRecords(bytes, central_.size(), position_ - directoryOffset, directoryOffset, comment);
    Write(bytes.data(), bytes.size());
    Flush();
    file_.Sync();
    file_.Close();
}

}  // namespace vpk::zip
