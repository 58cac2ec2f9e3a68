#include "engine/ziplib/archive_builder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/zipshared/zip_directory_writer.h"
#include "platform/platform_error.h"

namespace vpk::zip {
namespace {
constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::uint64_t kWritebackStep = 16u << 20;
// A block of the central directory; one header (at most 46 bytes and three fields of 64 KiB) always fits.
constexpr std::size_t kCentralBlock = 1 << 20;
// Smaller copies are done at once: a hand-over to the copying thread would cost more than it saves.
constexpr std::uint64_t kBackgroundCopy = 256u << 10;

// A descriptor of its own for a copy done later, closed when the copy is done or dropped.
struct OwnDescriptor {
    int fd;
    explicit OwnDescriptor(int source) : fd(::fcntl(source, F_DUPFD_CLOEXEC, 0)) {
        if (fd < 0) throw PlatformError("cannot read the archive being copied");
    }
    ~OwnDescriptor() { ::close(fd); }
    OwnDescriptor(const OwnDescriptor&) = delete;
    OwnDescriptor& operator=(const OwnDescriptor&) = delete;
};

// Copies size bytes from offset `from` of input to offset `to` of output, neither descriptor's file
// position used. The kernel copies when it can (no round trip through our buffers); what it cannot
// copy is read and written here. Writeback of the copied bytes starts as they come, the last of them
// too when startTail says so.
void CopyRange(int input, std::uint64_t from, std::uint64_t size, int output, std::uint64_t to,
               const std::string& inputPath, bool startTail) {
    std::uint64_t writebackFrom = to;
    auto startWriteback = [&](bool all) {
        if (to - writebackFrom < kWritebackStep && !(all && to > writebackFrom)) return;
        ::sync_file_range(output, static_cast<off_t>(writebackFrom), static_cast<off_t>(to - writebackFrom),
                          SYNC_FILE_RANGE_WRITE);
        writebackFrom = to;
    };
    while (size > 0) {
        loff_t in = static_cast<loff_t>(from), out = static_cast<loff_t>(to);
        const ssize_t n =
            ::copy_file_range(input, &in, output, &out,
                              static_cast<std::size_t>(std::min<std::uint64_t>(size, kWritebackStep)), 0);
        if (n <= 0) break;  // not supported here, or the input ended: the plain copy decides
        from += static_cast<std::uint64_t>(n);
        to += static_cast<std::uint64_t>(n);
        size -= static_cast<std::uint64_t>(n);
        startWriteback(false);
    }
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(size, kBufferSize)));
    while (size > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, chunk.size()));
        const ssize_t got = ::pread(input, chunk.data(), want, static_cast<off_t>(from));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw PlatformError("unexpected end of the archive being copied: " + inputPath);
        for (std::size_t done = 0; done < static_cast<std::size_t>(got);) {
            const ssize_t put = ::pwrite(output, chunk.data() + done, static_cast<std::size_t>(got) - done,
                                         static_cast<off_t>(to + done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0)
                throw PlatformError(std::string("cannot write the new archive: ") + std::strerror(errno));
            done += static_cast<std::size_t>(put);
        }
        from += static_cast<std::uint64_t>(got);
        to += static_cast<std::uint64_t>(got);
        size -= static_cast<std::uint64_t>(got);
        startWriteback(false);
    }
    if (startTail) startWriteback(true);
}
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
    copyInput_ = nullptr;
    const std::uint64_t at = flushed_;
    if (copySize_ < kBackgroundCopy) {
        // Its writeback starts with the bytes around it, once enough of them are written.
        CopyRange(input.Descriptor(), copyOffset_, copySize_, file_.Descriptor(), at, input.Path(), false);
        flushed_ += copySize_;
        StartWriteback();
    } else {
        if (!copier_) copier_.emplace(1);
        // The thread copies through a descriptor of its own: the input may be closed before the copy
        // is waited for (a run that failed), and an unstarted copy closes it when it is dropped.
        auto in = std::make_shared<OwnDescriptor>(input.Descriptor());
        copies_.push_back(
            copier_->Submit([in, from = copyOffset_, size = copySize_, out = file_.Descriptor(), at,
                             path = input.Path()] { CopyRange(in->fd, from, size, out, at, path, true); }));
        // Copies already done are let go, so that their errors show early and the list stays short.
        while (!copies_.empty() &&
               copies_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            copies_.front().get();
            copies_.pop_front();
        }
        flushed_ += copySize_;
        writebackFrom_ = flushed_;  // the copy starts writeback of its own bytes
    }
    file_.Seek(flushed_);  // what follows is written after the copied bytes
}

void ArchiveBuilder::WaitForCopies() {
    while (!copies_.empty()) {
        std::future<void> copy = std::move(copies_.front());
        copies_.pop_front();
        copy.get();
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
    WaitForCopies();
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
    WaitForCopies();
    file_.Sync();
    file_.Close();
}

}  // namespace vpk::zip
