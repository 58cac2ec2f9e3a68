#include "engine/zipshared/zip_dir_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/zipshared/ezip_engine.h"
#include "engine/zipshared/zip_format.h"
#include "engine/zipshared/zip_messages.h"
#include "engine/zipshared/zip_names.h"

namespace vpk {

namespace {

// Central headers of a lying entry count are not reserved for up front: at most as many as the file
// could hold (46 bytes each), and this many whatever the file.
constexpr std::uint64_t kMaxReserve = 1 << 16;

// MS-DOS attribute bit of a folder (low byte of the external attributes), and the Unix mode's type
// bits (high word) of one.
constexpr std::uint32_t kDosFolderAttribute = 0x10;
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixFolderType = 0040000;

// True when the attributes mark a folder whose name lacks the trailing separator (some writers
// store folders so). Only an entry without data is taken as one.
bool MarkedAsFolder(const zip::CentralHeader& h, std::uint64_t uncompressedSize) {
    if (uncompressedSize != 0) return false;
    const std::uint8_t host = h.HostSystem();
    if (host == zip::kHostUnix) return ((h.externalAttributes >> 16) & kUnixTypeMask) == kUnixFolderType;
    const bool dosAttributes = host == zip::kHostDos || host == zip::kHostOs2Hpfs || host == zip::kHostNtfs ||
                               host == zip::kHostVfat;
    return dosAttributes && (h.externalAttributes & kDosFolderAttribute) != 0;
}

const char* DamageText(EntryDamage damage) {
    switch (damage) {
        case EntryDamage::OutsideArchive:
            return " (its local header lies outside the archive)";
        case EntryDamage::SizeTooLarge:
            return " (its size is larger than the archive)";
        case EntryDamage::Zip64Missing:
            return " (its ZIP64 extra field is missing or short)";
        case EntryDamage::None:
            break;
    }
    return "";
}

// A damaged entry's size says nothing: it must not make its neighbours overlap.
zip::EntrySpan SpanOf(const ZipDirEntry& e) {
    return zip::EntrySpan{e.diskNumberStart, e.localHeaderOffset,
                          e.damage == EntryDamage::None ? e.compressedSize : 0};
}

// Every field of e but the name and the stored bytes, which the caller reads into e's own buffers.
void SetHeaderFields(ZipDirEntry& e, const zip::CentralHeader& h) {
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
    e.diskNumberStart = h.diskNumberStart;
    e.internalAttributes = h.internalAttributes;
    e.externalAttributes = h.externalAttributes;
    e.localHeaderOffset = h.localHeaderOffset;
    e.damage = EntryDamage::None;
}

class DirectoryWalk {
  public:
    DirectoryWalk(ArchiveSource& source, CodePageOpts codePage, NameForm form, const ZipDirReaderHooks& hooks,
                  ZipDirectory& out)
        : source_(&source), reader_(source, 0), codePage_(codePage), form_(form), hooks_(hooks), out_(out) {}

    // Reads every entry into out.entries, or (keep false) hands each to the entry hook only.
    void Run(const EndRecordLocation& where, bool keep) {
        Start(where);
        // Reserved once: growing by doubling would hold the old and the new array together at the end.
        const std::uint64_t plausible = std::max(kMaxReserve, source_->Size() / zip::kCentralHeaderSize);
        const auto expected = static_cast<std::size_t>(std::min(where.entriesTotal, plausible));
        if (keep) {
            out_.entries.reserve(expected);
        } else {
            spans_.reserve(expected);
        }
        if (hooks_.expect) hooks_.expect(expected);
        std::uint64_t read = 0;
        ZipDirEntry entry;
        while (Next(entry)) {
            ++read;
            if (entry.damage != EntryDamage::None)
                Warn(zipmsg::kDamagedEntry, zip::BackslashName(entry.name) + DamageText(entry.damage));
            if (keep) {
                out_.entries.push_back(std::move(entry));
            } else {
                spans_.push_back(SpanOf(entry));
            }
        }
        if (read != where.entriesTotal)
            Warn(zipmsg::kEntryCountDiffers,
                 std::to_string(where.entriesTotal) + " recorded, " + std::to_string(read) + " read");
        const bool overlap = keep ? zip::EntriesOverlap(out_.entries, SpanOf)
                                  : zip::EntriesOverlap(spans_, [](const zip::EntrySpan& s) { return s; });
        spans_ = std::vector<zip::EntrySpan>();  // freed (`= {}` would keep the array)
        out_.overlapping = overlap;
        if (overlap) Warn(zipmsg::kOverlappingEntries);
        const auto adjusted = static_cast<std::int64_t>(prefix_) + bias_;
        out_.prefixSize = adjusted > 0 ? static_cast<std::uint64_t>(adjusted) : 0;
    }

    // Stands before the first central header.
    void Start(const EndRecordLocation& where) {
        where_ = where;
        ArchiveLayout& layout = out_.layout;
        layout.endRecordDisk = where.diskNumber;
        layout.currentDisk = where.diskNumber;
        layout.recordedEntries = where.entriesTotal;
        std::uint64_t start = 0;
        if (where.directoryDisk != where.diskNumber) {
            // The directory begins on an earlier piece; its offsets there are true ones.
            OpenDisk(where.directoryDisk);
            layout.fileEnd = source_->Size();
            start = where.directoryOffset;
            layout.computedDirectoryStart = start;
        } else {
            const std::uint64_t directoryEnd = where.zip64 ? where.zip64RecordPosition : where.position;
            if (where.directorySize > directoryEnd) throw EZipEngine(zipmsg::kDirectoryOutsideArchive, true);
            start = directoryEnd - where.directorySize;
            layout.computedDirectoryStart = start;
        }
        start_ = start;
        // The smallest local header offset is the first byte of ZIP data. Starting from the directory
        // offset (not the file end) gives 0 for an archive without entries, comment or not.
        prefix_ = layout.IsMultiDisk() ? layout.fileEnd : where.directoryOffset;
        if (start != where.directoryOffset && where.directoryDisk == where.diskNumber) {
            layout.directoryStartsDiffer = true;
            Warn(zipmsg::kStructureWarning);
        }
        reader_.Switch(*source_, start);
        if (where.directorySize > 0 && start >= source_->Size())
            throw EZipEngine(zipmsg::kListSeekError, true);
        // Recorded offsets of a one-piece archive are moved by this much to reach the file's bytes (a
        // prefix added without adjusting them); pieces of a set are not checked here.
        onePiece_ = !layout.IsMultiDisk();
        // A recorded offset past the computed start is a damaged end record, not a prefix: the
        // entries' own offsets are then taken as they are.
        bias_ = std::max<std::int64_t>(
            0, static_cast<std::int64_t>(start) - static_cast<std::int64_t>(where.directoryOffset));
    }

    // Reads the next entry into entry (reusing its buffers), checked and handed to the entry hook;
    // false after the last.
    bool Next(ZipDirEntry& entry) {
        const std::uint64_t seq = ++seq_;
        const bool counted = seq <= where_.entriesTotal;
        if (!counted && used_ >= where_.directorySize) return false;
        if (!ReadOne(counted, used_, entry)) return false;
        if (onePiece_) Check(entry, bias_, start_);
        prefix_ = std::min(prefix_, entry.localHeaderOffset);
        if (hooks_.entry) hooks_.entry(static_cast<int>(seq), entry);
        return true;
    }

  private:
    void Warn(int id, std::string_view detail = {}) {
        if (hooks_.warn) hooks_.warn(id, detail);
    }

    // Judges one entry of a one-piece archive on its own: where its data lies against the directory.
    // The libraries' form moves the recorded offset to the true one.
    void Check(ZipDirEntry& entry, std::int64_t bias, std::uint64_t directoryStart) {
        const std::int64_t shifted = static_cast<std::int64_t>(entry.localHeaderOffset) + bias;
        if (entry.damage == EntryDamage::None) {
            if (shifted < 0 || static_cast<std::uint64_t>(shifted) + zip::kLocalHeaderSize > directoryStart)
                entry.damage = EntryDamage::OutsideArchive;
            else if (entry.compressedSize > directoryStart)
                entry.damage = EntryDamage::SizeTooLarge;
        }
        if (form_ == NameForm::AsStored && shifted >= 0)
            entry.localHeaderOffset = static_cast<std::uint64_t>(shifted);
    }

    void OpenDisk(std::uint32_t disk) {
        ArchiveSource* next = hooks_.openDisk ? hooks_.openDisk(disk) : nullptr;
        if (!next) throw EZipEngine(zipmsg::kInputMissing, true);
        source_ = next;
        out_.layout.currentDisk = disk;
        reader_.Switch(*source_, 0);
    }

    // The next central header; false when an entry beyond the recorded count is not there (the
    // directory ends). A header the count promises must be there.
    bool ReadOne(bool counted, std::uint64_t& used, ZipDirEntry& entry) {
        std::uint8_t fixed[zip::kCentralHeaderSize];
        std::size_t got = reader_.Read(fixed, sizeof fixed);
        if (got != sizeof fixed && out_.layout.currentDisk < out_.layout.endRecordDisk) {
            // The directory goes on on the next piece of the set.
            OpenDisk(out_.layout.currentDisk + 1);
            got += reader_.Read(fixed + got, sizeof fixed - got);
        }
        zip::CentralHeader header;
        if (got != sizeof fixed) {
            if (!counted) return false;
            throw EZipEngine(zipmsg::kCentralHeaderReadError, true);
        }
        if (!header.Parse(fixed)) {
            if (!counted) return false;
            throw EZipEngine(zipmsg::kCentralSignatureWrong, true);
        }
        SetHeaderFields(entry, header);
        if (!reader_.ReadString(entry.raw, header.TotalSize() - zip::kCentralHeaderSize))
            throw EZipEngine(zipmsg::kCentralNameReadError, true);
        used += header.TotalSize();
        out_.layout.lastHostSystem = header.HostSystem();
        out_.layout.lastMadeByVersion = static_cast<std::uint8_t>(header.versionMadeBy);

        const std::string_view extra = entry.Extra();
        entry.name =
            zip::DecodeEntryName(entry.StoredName(), extra, header.flags, header.versionMadeBy, codePage_);
        zip::Zip64Values wide;
        if (zip::ResolveZip64(reinterpret_cast<const std::uint8_t*>(extra.data()), extra.size(),
                              header.uncompressedSize, header.compressedSize, header.localHeaderOffset,
                              header.diskNumberStart, &wide)) {
            entry.uncompressedSize = wide.uncompressedSize;
            entry.compressedSize = wide.compressedSize;
            entry.localHeaderOffset = wide.localHeaderOffset;
            entry.diskNumberStart = wide.diskNumberStart;
        } else {
            entry.damage = EntryDamage::Zip64Missing;
        }
        // A NUL byte ends the name, as it does for other readers (a C string of the name).
        if (const auto nul = entry.name.find('\0'); nul != std::string::npos) entry.name.resize(nul);
        if (!entry.IsFolder() && MarkedAsFolder(header, entry.uncompressedSize)) entry.name += '/';
        if (form_ == NameForm::Backslashes) std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
        return true;
    }

    ArchiveSource* source_;
    SequentialReader reader_;
    CodePageOpts codePage_;
    NameForm form_;
    const ZipDirReaderHooks& hooks_;
    ZipDirectory& out_;
    EndRecordLocation where_;
    std::uint64_t start_ = 0;  // of the directory
    std::int64_t bias_ = 0;
    bool onePiece_ = true;
    std::uint64_t prefix_ = 0;
    std::uint64_t seq_ = 0;              // entries read
    std::uint64_t used_ = 0;             // bytes of the directory read
    std::vector<zip::EntrySpan> spans_;  // of the entries not kept, for the overlap check
};

}  // namespace

std::string EntryComment(const ZipDirEntry& entry, CodePageOpts codePage) {
    if (entry.StoredComment().empty()) return {};
    const CodePageContext context{codePage, entry.hostSystem, entry.madeByVersion};
    return ArchiveText(entry.StoredComment(), (entry.flags & zip::kFlagUtf8) != 0, context);
}

void ReadZipDirectory(ArchiveSource& source, const std::string& volumeLabel, CodePageOpts codePage,
                      const ZipDirReaderHooks& hooks, ZipDirectory& out, NameForm form,
                      EntryKeeping keeping) {
    out = ZipDirectory{};
    out.layout.volumeLabel = volumeLabel;
    try {
        std::function<void(int)> warnId;
        if (hooks.warn) warnId = [&hooks](int id) { hooks.warn(id, {}); };
        EndRecordLocation where = FindEndRecord(source, EndRecordMode::MustFind, volumeLabel, warnId);
        ArchiveLayout& layout = out.layout;
        layout.endRecordPosition = where.position;
        layout.zip64RecordPosition = where.zip64 ? where.zip64RecordPosition : 0;
        layout.fileEnd = where.fileEnd;
        layout.trueLength = where.trueLength;
        layout.recordedDirectoryOffset = where.directoryOffset;
        layout.zip64 = where.zip64;
        layout.firstPiece = where.firstPiece;
        out.comment = where.comment;
        DirectoryWalk(source, codePage, form, hooks, out).Run(where, keeping == EntryKeeping::Keep);
    } catch (...) {
        out.prefixSize = 0;
        throw;
    }
}

struct ZipDirectoryWalk::State {
    State(ArchiveSource& source, CodePageOpts codePage, NameForm form)
        : walk(source, codePage, form, hooks, out) {}
    ZipDirReaderHooks hooks;  // none: the first read reported what there is to say
    ZipDirectory out;
    DirectoryWalk walk;
};

ZipDirectoryWalk::ZipDirectoryWalk(ArchiveSource& source, CodePageOpts codePage, NameForm form)
    : state_(std::make_unique<State>(source, codePage, form)) {
    state_->walk.Start(FindEndRecord(source, EndRecordMode::MustFind, {}, {}));
}

ZipDirectoryWalk::~ZipDirectoryWalk() = default;
ZipDirectoryWalk::ZipDirectoryWalk(ZipDirectoryWalk&&) noexcept = default;
ZipDirectoryWalk& ZipDirectoryWalk::operator=(ZipDirectoryWalk&&) noexcept = default;

bool ZipDirectoryWalk::Next(ZipDirEntry& entry) {
    return state_->walk.Next(entry);
}

}  // namespace vpk
