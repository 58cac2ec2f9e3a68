/*
 * Reads a ZIP central directory into a ZipDirectory. ReadZipDirectory resets the output, finds the
 * end record, copies its positions into the layout, then hands over to a DirectoryWalk. The walk
 * works out where the directory really starts and reads each central header in sequence, moving to
 * later disks through the openDisk hook when needed. It reports each entry through the entry hook
 * and then derives the prefix size from the smallest local header offset. Warnings go through the
 * warn hook; fatal faults throw EZipEngine.
 */
#include "engine/zip_dir_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/ezip_engine.h"
#include "engine/zip_messages.h"
#include "engine/zipshared/zip_format.h"
#include "engine/zipshared/zip_names.h"

namespace vpk {

namespace {

// Central headers of a lying entry count are not reserved for up front: at most as many as the file
// could hold (46 bytes each), and this many whatever the file.
constexpr std::uint64_t kMaxReserve = 1 << 16;

// Every '/' becomes '\', so "a/b/c.txt" is stored as "a\b\c.txt".
std::string WithBackslashes(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// Copies the fixed central header fields as they are. Size, offset and disk fields may still hold
// ZIP64 markers at this point; ReadOne overrides them when a ZIP64 extra field resolves them.
ZipDirEntry EntryOf(const zip::CentralHeader& h) {
    ZipDirEntry e;
    e.madeByVersion = static_cast<std::uint8_t>(h.versionMadeBy);
    e.hostSystem = h.HostSystem();
    e.versionNeeded = h.versionNeeded;
    e.flags = h.flags;
    e.compressionMethod = h.method;
    e.dateTime = h.dosDateTime;
    e.crc32 = h.crc32;
    e.compressedSize = h.compressedSize;
    e.uncompressedSize = h.uncompressedSize;
    e.nameLength = h.nameLength;
    e.extraLength = h.extraLength;
    e.commentLength = h.commentLength;
    e.diskNumberStart = h.diskNumberStart;
    e.internalAttributes = h.internalAttributes;
    e.externalAttributes = h.externalAttributes;
    e.localHeaderOffset = h.localHeaderOffset;
    e.encrypted = (h.flags & zip::kFlagEncrypted) != 0;
    return e;
}

// Keeps one pass over the central directory. source_ is a pointer because OpenDisk replaces it
// with pieces the hook's owner keeps. The hooks and out references must outlive the walk.
class DirectoryWalk {
  public:
    DirectoryWalk(ArchiveSource& source, CodePageOpts codePage, const ZipDirReaderHooks& hooks,
                  ZipDirectory& out)
        : source_(&source), reader_(source, 0), codePage_(codePage), hooks_(hooks), out_(out) {}

    void Run(const EndRecordLocation& where) {
        ArchiveLayout& layout = out_.layout;
        layout.endRecordDisk = where.diskNumber;
        layout.currentDisk = where.diskNumber;
        std::uint64_t start = 0;
        // A directory on a different disk from the end record cannot be located from the end
        // record's position, so the recorded offset is used there as it stands.
        if (where.directoryDisk != where.diskNumber) {
            // The directory begins on an earlier piece; its offsets there are true ones.
            OpenDisk(where.directoryDisk);
            layout.fileEnd = source_->Size();
            start = where.directoryOffset;
            layout.computedDirectoryStart = start;
        } else {
            const std::uint64_t directoryEnd = where.zip64 ? where.zip64RecordPosition : where.position;
            // The check stops the subtraction below from wrapping when the recorded size exceeds
            // everything before the end record.
            if (where.directorySize > directoryEnd) throw EZipEngine(zipmsg::kDirectoryOutsideArchive, true);
            start = directoryEnd - where.directorySize;
            layout.computedDirectoryStart = start;
        }
        // The smallest local header offset is the first byte of ZIP data. Starting from the directory
        // offset (not the file end) gives 0 for an archive without entries, comment or not.
        std::uint64_t prefix = layout.IsMultiDisk() ? layout.fileEnd : where.directoryOffset;
        // Only compared on the same disk: on another disk start is the recorded offset by
        // construction.
        if (start != where.directoryOffset && where.directoryDisk == where.diskNumber) {
            layout.directoryStartsDiffer = true;
            Warn(zipmsg::kStructureWarning);
        }
        reader_.Switch(*source_, start);
        // A directory that claims bytes yet begins past the end of the file can't be read.
        if (where.directorySize > 0 && start >= source_->Size())
            throw EZipEngine(zipmsg::kListSeekError, true);

        // Reserved once: growing by doubling would hold the old and the new array together at the end.
        const std::uint64_t plausible = std::max(kMaxReserve, source_->Size() / zip::kCentralHeaderSize);
        out_.entries.reserve(static_cast<std::size_t>(std::min(where.entriesTotal, plausible)));
        // seq starts at 1, matching the numbering the entry hook promises. A count larger than the
        // data does not loop forever: ReadOne throws once the headers run out.
        for (std::uint64_t seq = 1; seq <= where.entriesTotal; ++seq) {
            ZipDirEntry entry = ReadOne();
            prefix = std::min(prefix, entry.localHeaderOffset);
            out_.entries.push_back(std::move(entry));
            if (hooks_.entry) hooks_.entry(static_cast<int>(seq), out_.entries.back());
        }
        const bool overlap = zip::EntriesOverlap(out_.entries, [](const ZipDirEntry& e) {
            return zip::EntrySpan{e.diskNumberStart, e.localHeaderOffset, e.compressedSize};
        });
        if (overlap) Warn(zipmsg::kOverlappingEntries);
        // Recorded offsets are shifted by the bytes found in front of the directory. For example,
        // a recorded offset of 1000, a computed start of 1200 and a smallest local offset of 0
        // give a prefix of 200. A negative result is clamped to 0.
        const auto adjusted =
            static_cast<std::int64_t>(prefix) + (static_cast<std::int64_t>(layout.computedDirectoryStart) -
                                                 static_cast<std::int64_t>(where.directoryOffset));
        out_.prefixSize = adjusted > 0 ? static_cast<std::uint64_t>(adjusted) : 0;
    }

  private:
    void Warn(int id) {
        if (hooks_.warn) hooks_.warn(id);
    }

    // The hook may refuse; a missing piece is fatal to the listing. The reader restarts at offset
    // 0 of the new piece.
    void OpenDisk(std::uint32_t disk) {
        ArchiveSource* next = hooks_.openDisk ? hooks_.openDisk(disk) : nullptr;
        if (!next) throw EZipEngine(zipmsg::kInputMissing, true);
        source_ = next;
        out_.layout.currentDisk = disk;
        reader_.Switch(*source_, 0);
    }

    ZipDirEntry ReadOne() {
        std::uint8_t fixed[zip::kCentralHeaderSize];
        std::size_t got = reader_.Read(fixed, sizeof fixed);
        // A header split across pieces is finished from the start of the next disk. Only this
        // fixed part can cross a piece. Name, extra and comment reads never switch disks.
        if (got != sizeof fixed && out_.layout.currentDisk < out_.layout.endRecordDisk) {
            // The directory goes on on the next piece of the set.
            OpenDisk(out_.layout.currentDisk + 1);
            got += reader_.Read(fixed + got, sizeof fixed - got);
        }
        if (got != sizeof fixed) throw EZipEngine(zipmsg::kCentralHeaderReadError, true);
        zip::CentralHeader header;
        if (!header.Parse(fixed)) throw EZipEngine(zipmsg::kCentralSignatureWrong, true);

        std::string rawName;
        if (!reader_.ReadString(rawName, header.nameLength))
            throw EZipEngine(zipmsg::kCentralNameReadError, true);
        // The layout keeps the values of the last header read, so after the walk they describe the
        // final entry. That is the context later code-page conversions use.
        out_.layout.lastHostSystem = header.HostSystem();
        out_.layout.lastMadeByVersion = static_cast<std::uint8_t>(header.versionMadeBy);
        const CodePageContext context{codePage_, out_.layout.lastHostSystem, out_.layout.lastMadeByVersion};
        const bool utf8 = (header.flags & zip::kFlagUtf8) != 0;

        ZipDirEntry entry = EntryOf(header);
        std::string extra;
        // The extra field is read before the name is decoded because DecodeEntryName takes it as
        // input.
        if (!reader_.ReadString(extra, header.extraLength)) throw EZipEngine(zipmsg::kListSeekError, true);
        entry.name = WithBackslashes(
            zip::DecodeEntryName(rawName, extra, header.flags, header.versionMadeBy, codePage_));
        zip::Zip64Values wide;
        // When ResolveZip64 succeeds, its wide values replace the 32-bit fields copied by EntryOf.
        if (zip::ResolveZip64(reinterpret_cast<const std::uint8_t*>(extra.data()), extra.size(),
                              header.uncompressedSize, header.compressedSize, header.localHeaderOffset,
                              header.diskNumberStart, &wide)) {
            entry.uncompressedSize = wide.uncompressedSize;
            entry.compressedSize = wide.compressedSize;
            entry.localHeaderOffset = wide.localHeaderOffset;
            entry.diskNumberStart = wide.diskNumberStart;
        }
        // With a comment length of 0 nothing is read, and the entry's comment stays empty.
        if (header.commentLength > 0) {
            std::string rawComment;
            if (!reader_.ReadString(rawComment, header.commentLength))
                throw EZipEngine(zipmsg::kFileCommentReadError, true);
            entry.comment = ArchiveText(rawComment, utf8, context);
        }
        return entry;
    }

    ArchiveSource* source_;
    SequentialReader reader_;
    CodePageOpts codePage_;
    const ZipDirReaderHooks& hooks_;
    ZipDirectory& out_;
};

}  // namespace

void ReadZipDirectory(ArchiveSource& source, const std::string& volumeLabel, CodePageOpts codePage,
                      const ZipDirReaderHooks& hooks, ZipDirectory& out) {
    // Resetting first means a failure never leaves data from an earlier listing in out.
    out = ZipDirectory{};
    out.layout.volumeLabel = volumeLabel;
    try {
        EndRecordLocation where = FindEndRecord(source, EndRecordMode::MustFind, volumeLabel, hooks.warn);
        ArchiveLayout& layout = out.layout;
        layout.endRecordPosition = where.position;
        layout.zip64RecordPosition = where.zip64 ? where.zip64RecordPosition : 0;
        layout.fileEnd = where.fileEnd;
        layout.trueLength = where.trueLength;
        layout.recordedDirectoryOffset = where.directoryOffset;
        layout.zip64 = where.zip64;
        layout.firstPiece = where.firstPiece;
        out.comment = where.comment;
        DirectoryWalk(source, codePage, hooks, out).Run(where);
    } catch (...) {
        out.prefixSize = 0;
        throw;
    }
}

}  // namespace vpk
