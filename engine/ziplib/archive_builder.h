#pragma once
// Writes a new archive file: entries in order (new ones and raw copies of old ones), then the central
// directory with ZIP64 records where sizes, offsets or the entry count need them. Writes are buffered;
// a failed entry can be rolled back; the file is synced by Finish. Failures raise PlatformError.
//
// Each entry's central header is final once its data is written, so it is kept as the bytes it will be
// written as (about 110 bytes for a short name), not as a record with strings of its own.
#include <cstdint>
#include <deque>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/zipshared/zip_directory_writer.h"
#include "engine/zipshared/zip_format.h"
#include "engine/zipshared/zip_worker_pool.h"
#include "platform/file.h"

namespace vpk::zip {

struct CentralRecord {
    CentralHeader header;  // 32-bit fields and lengths are filled in by AddCentral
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

    // The central header of the entry just written. header gives every field but the lengths, the
    // 32-bit sizes and the offset, which follow from the rest (ZIP64 block included).
    void AddCentral(const CentralHeader& header, std::string_view storedName, std::string_view extra,
                    std::string_view comment, const Zip64Values& wide);
    void AddCentral(const CentralRecord& record);
    std::uint64_t EntryCount() const { return centralCount_; }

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
    // The central directory so far, in blocks that are filled and never moved (a directory growing by
    // doubling would be held twice at that moment).
    std::vector<std::string> central_;
    std::uint64_t centralCount_ = 0;
    // A copy not done yet: it follows the bytes already in the file (the buffer is empty meanwhile).
    File* copyInput_ = nullptr;
    std::uint64_t copyOffset_ = 0;
    std::uint64_t copySize_ = 0;
    // Declared after file_: the copies end before the file is closed.
    std::optional<WorkerPool> copier_;
    std::deque<std::future<void>> copies_;
};

}  // namespace vpk::zip
