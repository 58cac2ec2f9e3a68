#pragma once
// The one reader of an archive's central directory: the end record (end_record_finder.h), then every
// central header, into ZipDirEntry records. TZipEngine::List wraps it with the drive checks, the
// reporting and the events; the libraries' ZipArchiveReader with the checks extraction needs; the fuzz
// target and tests call it directly on bytes in memory.
//
// The end record's entry count is not trusted: writers without ZIP64 store the count modulo 65536, and
// some store less than they wrote. Headers are read until the directory's recorded size is used up
// (and at least as many as counted); a count that disagrees is a warning.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/zipshared/archive_source.h"
#include "engine/zipshared/code_page_rule.h"
#include "engine/zipshared/end_record_finder.h"
#include "engine/zipshared/zip_dir_entry.h"

namespace vpk {

// What a listing leaves for later operations (comment write, self-extracting conversion, joining a
// multi-disk set).
struct ArchiveLayout {
    std::uint64_t endRecordPosition = 0;
    std::uint64_t zip64RecordPosition = 0;  // 0 without a ZIP64 end record
    std::uint64_t fileEnd = 0;              // as the end record defines it
    std::uint64_t trueLength = 0;
    std::uint64_t computedDirectoryStart = 0;
    std::uint64_t recordedDirectoryOffset = 0;
    bool directoryStartsDiffer = false;
    bool zip64 = false;
    bool firstPiece = false;
    std::uint32_t endRecordDisk = 0;  // 0 for a one-piece archive
    std::uint32_t currentDisk = 0;    // the disk open when the listing ended
    std::uint8_t lastHostSystem = 0;  // of the last central header read (code-page rule)
    std::uint8_t lastMadeByVersion = 0;
    std::uint64_t recordedEntries = 0;  // the end record's count (entries.size() is what was read)
    std::string volumeLabel;
    bool IsMultiDisk() const { return endRecordDisk > 0; }
};

struct ZipDirectory {
    std::vector<ZipDirEntry> entries;
    std::string comment;  // archive form
    std::uint64_t prefixSize = 0;
    bool overlapping = false;  // entries share their data (warning 11049): not to be extracted
    ArchiveLayout layout;
};

// How names are given: the engine lists with "\" separators, the libraries keep "/" as stored.
enum class NameForm { Backslashes, AsStored };

// What a read keeps: every entry (a listing), or nothing beyond the checks, each entry going only to
// the entry hook. The latter serves a reader that takes what it needs per entry and walks the entries
// again as it works (ZipDirectoryWalk), so a process holding a listing does not hold a second one.
enum class EntryKeeping { Keep, HookOnly };

struct ZipDirReaderHooks {
    // 10203, 10204, 11049 …; detail follows the table text (the damaged entry's name, the counts).
    std::function<void(int messageId, std::string_view detail)> warn;
    std::function<void(int seqNo, const ZipDirEntry& entry)> entry;  // per entry, from 1
    // Before the first entry: how many the directory should hold (its count, capped by what the file
    // could hold), so that what is kept per entry is reserved once.
    std::function<void(std::size_t count)> expect;
    // Another piece of a multi-disk set, opened for reading; nullptr when it cannot be had. The
    // source stays owned by the caller and valid until the next call.
    std::function<ArchiveSource*(std::uint32_t disk)> openDisk;
};

// Reads the directory of the archive in source into out. Failures raise EZipEngine with the message
// that says why; the entries read before the failure stay in out.entries and out.prefixSize is then 0.
// An entry whose data cannot be where the directory says is listed with its `damage` set and warning
// 11052; it does not stop the listing.
// With EntryKeeping::HookOnly out.entries stays empty; the checks (count, damage, overlap) are the same.
void ReadZipDirectory(ArchiveSource& source, const std::string& volumeLabel, CodePageOpts codePage,
                      const ZipDirReaderHooks& hooks, ZipDirectory& out,
                      NameForm form = NameForm::Backslashes, EntryKeeping keeping = EntryKeeping::Keep);

// The entries of a one-piece archive's directory again, one at a time and in directory order, each as
// ReadZipDirectory gives it (damage judged, offsets moved in the stored form), without warnings: for a
// caller that read the directory once and now works through its entries. The source must outlive the
// walk. Failures raise EZipEngine.
class ZipDirectoryWalk {
  public:
    ZipDirectoryWalk(ArchiveSource& source, CodePageOpts codePage, NameForm form);
    ~ZipDirectoryWalk();
    ZipDirectoryWalk(ZipDirectoryWalk&&) noexcept;
    ZipDirectoryWalk& operator=(ZipDirectoryWalk&&) noexcept;

    // Reads the next entry into entry, reusing its buffers; false after the last.
    bool Next(ZipDirEntry& entry);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vpk
