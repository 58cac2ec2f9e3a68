#pragma once
// TZipFix rebuilds a damaged ZIP archive from its surviving local headers.
//
// The input is scanned once, front to back, for local headers. Each header found is checked for
// plausibility (a name of printable bytes, any length the format allows, data and data descriptor inside the
// input, sizes that fit each other); the entries that pass are copied to the output in the order found (local
// header, name, extra field and data; data descriptors are left out, flag bit 3 stays) and get a fresh
// central directory and end record (ZIP64 records when counts, sizes or offsets need them). Without
// any plausible entry nothing is written.
//
// The input is only read, never copied: a mapped file of any size works in bounded memory.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/zipshared/zip_dir_entry.h"
#include "engine/zipshared/zip_engine_types.h"
#include "engine/zipshared/zip_format.h"
#include "repair/repair_sink.h"
#include "repair/signature_finder.h"

namespace vpk {

class EZipFix : public std::runtime_error {
  public:
    explicit EZipFix(const std::string& message) : std::runtime_error(message) {}
};

// An entry's bytes copied to the output: local header, name, extra field and data.
inline std::uint64_t CopiedSize(const ZipDirEntry& entry) {
    return zip::kLocalHeaderSize + static_cast<std::uint64_t>(entry.nameLength) + entry.extraLength +
           entry.compressedSize;
}

class TZipFix {
  public:
    // Raised once for every local header considered, in input order, during RepairArchive:
    // filename is the entry's name as far as it could be read (UTF-8, decoded as the repaired archive
    // lists it; empty when the length or the bytes of the name were implausible), fileInfoIsOk whether the
    // entry is kept, rejection why it was not (empty when kept).
    using FileFoundEvent = std::function<void(TZipFix& sender, const std::string& filename, bool fileInfoIsOk,
                                              const std::string& rejection)>;
    FileFoundEvent OnFileFound;
    // Raised during the scan at least once per 64 MiB and after every header: scanned of total bytes.
    // Leaving go true goes on; false stops the repair before anything is written (Stopped()).
    using ProgressEvent =
        std::function<void(TZipFix& sender, std::uint64_t scanned, std::uint64_t total, bool& go)>;
    ProgressEvent OnProgress;

    TZipFix();

    // The damaged archive; the bytes stay owned by the caller and must outlive RepairArchive.
    void SetInput(const std::uint8_t* data, std::uint64_t size);
    void SetOutput(RepairSink* sink) { output_ = sink; }
    // The code-page rule of names without the UTF-8 flag (zip_names.h), for the names given to
    // OnFileFound and kept in Entries().
    void SetCodePage(CodePageOpts codePage) { codePage_ = codePage; }

    // Raises EZipFix "No input or no output stream has been defined" without both; write failures of
    // the sink pass through.
    void RepairArchive();

    // The kept entries as their local headers describe them (raw holds the stored name and the local
    // extra field), sizes and CRC from the data descriptor where there is one; after RepairArchive their
    // offsets are those in the output.
    const std::vector<ZipDirEntry>& Entries() const { return entries_; }
    bool Stopped() const { return stopped_; }

  private:
    // nullptr when the header is plausible, otherwise why not.
    const char* Examine(std::uint64_t at, ZipDirEntry& info, std::uint64_t& next) const;
    bool ReadDescriptor(std::uint64_t dataStart, bool zip64First, ZipDirEntry& info,
                        std::uint64_t& next) const;
    bool EndsAtRecordBoundary(std::uint64_t descriptorAt) const;
    void Report(const ZipDirEntry& info, const char* rejection);
    void CopyEntries();

    const std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
    bool inputSet_ = false;
    RepairSink* output_ = nullptr;
    CodePageOpts codePage_ = CodePageOpts::cpAuto;
    std::vector<ZipDirEntry> entries_;
    bool stopped_ = false;
    SignatureFinder localHeaders_;
    SignatureFinder descriptors_;
};

}  // namespace vpk
