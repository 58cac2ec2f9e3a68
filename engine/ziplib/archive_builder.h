#pragma once
// Writes a new archive file: entries in order (new ones and raw copies of old ones), then the central
// directory with ZIP64 records where sizes, offsets or the entry count need them. Writes are buffered;
// a failed entry can be rolled back; the file is synced by Finish. Failures raise PlatformError.
#include <cstdint>
#include <deque>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "engine/zipshared/zip_directory_writer.h"
#include "engine/zipshared/zip_format.h"
#include "engine/zipshared/zip_worker_pool.h"
#include "platform/file.h"

namespace vpk::zip {

struct CentralRecord {
    CentralHeader header;  // 32-bit fields are filled in by Finish
    std::string storedName;
    std::string extra;  // without a ZIP64 block
    std::string comment;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
};

class ArchiveBuilder {
  public:
    explicit ArchiveBuilder(const std::string& path);

    std::uint64_t Position() const { return position_; }
    void Write(const void* data, std::size_t size);
    // Overwrites bytes already written (a local header patched after its data).
    void Patch(std::uint64_t offset, const void* data, std::size_t size);
    // Copies size bytes of another file from offset. Copies that continue one another are done as
    // one, when anything else is written (an update copies thousands of adjacent entries). A large one
    // runs on a thread of its own, into its place in the file, while the caller goes on; its failure
    // is raised by a later call (RollBack, Finish at the latest).
    void CopyFrom(File& input, std::uint64_t offset, std::uint64_t size);
    // Drops everything written from offset on (an entry that failed halfway).
    void RollBack(std::uint64_t offset);

    // Room for the central records to come, so the list is not copied while it grows (an update of a
    // large archive would hold it twice at that moment).
    void ReserveCentral(std::size_t count) { central_.reserve(count); }
    void AddCentral(CentralRecord record) { central_.push_back(std::move(record)); }
    std::size_t EntryCount() const { return central_.size(); }

    // Central directory, end records and comment; flushed and synced to the medium, then closed.
    void Finish(const std::string& comment);

  private:
    void Flush();
    void FlushCopy();
    void StartWriteback();
    void WaitForCopies();

    File file_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t position_ = 0;       // logical end, buffer included
    std::uint64_t flushed_ = 0;        // bytes already in the file
    std::uint64_t writebackFrom_ = 0;  // bytes before it are on their way to the medium
    std::vector<CentralRecord> central_;
    // A copy not done yet: it follows the bytes already in the file (the buffer is empty meanwhile).
    File* copyInput_ = nullptr;
    std::uint64_t copyOffset_ = 0;
    std::uint64_t copySize_ = 0;
    // Declared after file_: the copies end before the file is closed.
    std::optional<WorkerPool> copier_;
    std::deque<std::future<void>> copies_;
};

}  // namespace vpk::zip
