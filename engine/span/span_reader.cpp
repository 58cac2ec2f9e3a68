// SpanJoiner and TZipEngine::ReadSpan: one archive out of the pieces of a multi-disk set.
#include "engine/span/span_reader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>

#include "engine/ezip_engine.h"
#include "engine/zip_engine.h"
#include "engine/zip_messages.h"
#include "engine/zipshared/zip_format.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"

namespace vpk {

namespace {

// Chunk size used by CopyBytes; it bounds memory no matter how large an entry is.
constexpr std::size_t kCopyBlock = 8192;
constexpr std::size_t kDescriptorSize = 16;  // signature, CRC, two sizes

// Case-insensitive comparison, byte by byte through toupper; names of different lengths never
// match.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Used only for the names shown in messages and progress; the archive keeps the name as stored.
std::string Backslashed(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// The three characters before the extension of a piece's name ("001" for the first piece).
std::string PieceDigits(const std::string& name) {
    const std::size_t separator = name.find_last_of("\\/");
    const std::size_t dot = name.rfind('.');
    const std::size_t end =
        dot != std::string::npos && (separator == std::string::npos || dot > separator) ? dot : name.size();
    const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
    // A stem shorter than three characters gives an empty string, which ReadSpan treats as
    // non-numeric.
    return end - start >= 3 ? name.substr(end - 3, 3) : std::string{};
}

// Replaces any extension: "x.tmp" becomes "x.zip", and "x" becomes "x.zip".
std::string WithZipExtension(const std::string& name) {
    const std::size_t separator = name.find_last_of("\\/");
    const std::size_t dot = name.rfind('.');
    const bool has = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    return (has ? name.substr(0, dot) : name) + ".zip";
}

}  // namespace

// The reader is rebuilt at offset 0 of the new piece, because the piece it read from was just
// released by disks_.
void SpanJoiner::OpenDisk(std::uint32_t disk) {
    source_ = disks_.Open(disk, lastDisk_);
    currentDisk_ = disk;
    reader_.emplace(*source_, 0);
}

// Continues across piece boundaries: e.g. with 46 bytes wanted and 10 left on disk 2, it takes
// those 10, then 36 from the start of disk 3. After lastDisk_, any shortfall raises errorId.
void SpanJoiner::Read(void* out, std::size_t size, int errorId) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::size_t got = reader_->Read(bytes, size);
    while (got < size && currentDisk_ < lastDisk_) {
        OpenDisk(currentDisk_ + 1);
        got += reader_->Read(bytes + got, size - got);
    }
    if (got != size) throw EZipEngine(errorId, true);
}

void SpanJoiner::Write(const void* data, std::size_t size, int errorId) {
    try {
        output_->Write(data, size);
    } catch (const PlatformError&) {
        throw EZipEngine(errorId, true);
    }
    // written_ is the output position. CopyEntry uses it for local header offsets, and Join uses
    // it for the directory offset.
    written_ += size;
}

// Copies in chunks of up to kCopyBlock bytes and reports each chunk as BytesDone. A size of 0
// copies nothing.
void SpanJoiner::CopyBytes(std::uint64_t size, int readErrorId) {
    std::vector<std::uint8_t> block(kCopyBlock);
    while (size > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size));
        Read(block.data(), n, readErrorId);
        Write(block.data(), n, zipmsg::kWriteError);
        if (engine_.OnProgress)
            engine_.OnProgress(engine_, ProgressType::BytesDone, {}, static_cast<std::int64_t>(n));
        size -= n;
    }
}

// In the reading pass, this records one Slot per central header, up to entriesTotal. In the
// writing pass, it reads the same headers again and writes them out with each entry's new local
// header offset. Writing always reopens the directory disk, because by then the reader sits past
// the entry data.
void SpanJoiner::ReadDirectory(const EndRecordLocation& where, bool writing) {
    if (where.directoryDisk != currentDisk_ || writing) OpenDisk(where.directoryDisk);
    if (!reader_->Skip(where.directoryOffset)) throw EZipEngine(zipmsg::kSeekError, true);
    // In the reading pass, slots_ grows with i, so entriesTotal bounds the loop. In the writing
    // pass, the count is slots_.size().
    for (std::size_t i = 0; i < slots_.size() || (!writing && i < where.entriesTotal); ++i) {
        std::uint8_t fixed[zip::kCentralHeaderSize];
        Read(fixed, sizeof fixed, zipmsg::kCentralHeaderReadError);
        zip::CentralHeader header;
        if (!header.Parse(fixed)) throw EZipEngine(zipmsg::kCentralSignatureWrong, true);
        std::string name(header.nameLength, '\0'), extra(header.extraLength, '\0'),
            comment(header.commentLength, '\0');
        Read(name.data(), name.size(), zipmsg::kCentralNameReadError);
        Read(extra.data(), extra.size(), zipmsg::kCentralExtraReadError);
        Read(comment.data(), comment.size(), zipmsg::kFileCommentReadError);
        if (!writing) {
            // outputOffset and found are filled in later by CopyEntry.
            slots_.push_back({name, header.compressedSize, 0, false});
            continue;
        }
        // The output is a single-disk archive, so every entry starts on disk 0.
        header.diskNumberStart = 0;
        // The offset must stay below the 32-bit ZIP64 marker, since no ZIP64 records are written.
        if (slots_[i].outputOffset > zip::kZip64Marker32 - 1)
            throw EZipEngine(zipmsg::kCentralHeaderWriteError, true);
        header.localHeaderOffset = static_cast<std::uint32_t>(slots_[i].outputOffset);
        header.Write(fixed);
        Write(fixed, sizeof fixed, zipmsg::kCentralHeaderWriteError);
        Write(name.data(), name.size(), zipmsg::kCentralHeaderWriteError);
        Write(extra.data(), extra.size(), zipmsg::kCentralExtraReadError);
        Write(comment.data(), comment.size(), zipmsg::kFileCommentReadError);
    }
}

// Copies the next local entry at the reader's position. It pairs the entry with the first
// unmatched slot of the same name, ignoring case, so duplicate names pair in order. A zero
// compressed size in the local header falls back to the central directory's value.
void SpanJoiner::CopyEntry() {
    std::uint8_t fixed[zip::kLocalHeaderSize];
    Read(fixed, sizeof fixed, zipmsg::kLocalHeaderReadError);
    zip::LocalHeader header;
    if (!header.Parse(fixed)) throw EZipEngine(zipmsg::kLocalSignatureWrong, true);
    std::string name(header.nameLength, '\0');
    Read(name.data(), name.size(), zipmsg::kLocalNameReadError);
    auto slot = std::find_if(slots_.begin(), slots_.end(),
                             [&](const Slot& s) { return !s.found && SameName(s.name, name); });
    if (slot == slots_.end()) throw EZipEngine(zipmsg::kLocalNotInTable, true);
    slot->found = true;
    slot->outputOffset = written_;
    const std::uint64_t compressed =
        header.compressedSize != 0 ? header.compressedSize : slot->compressedSize;
    const bool descriptor = (header.flags & zip::kFlagDataDescriptor) != 0;
    const std::string shown = Backslashed(name);
    if (engine_.OnMessage) engine_.OnMessage(engine_, 0, "Copying: " + shown);
    if (engine_.OnProgress)
        engine_.OnProgress(
            engine_, ProgressType::FileStart, shown,
            static_cast<std::int64_t>(compressed + name.size() + header.extraLength + zip::kLocalHeaderSize +
                                      (descriptor ? kDescriptorSize : 0)));
    Write(fixed, sizeof fixed, zipmsg::kLocalHeaderWriteError);
    Write(name.data(), name.size(), zipmsg::kLocalHeaderWriteError);
    CopyBytes(header.extraLength, zipmsg::kLocalExtraReadError);
    CopyBytes(compressed, zipmsg::kZippedDataReadError);
    if (descriptor) {
        // The descriptor's signature is optional: without it the descriptor is 12 bytes.
        std::uint8_t head[4];
        Read(head, sizeof head, zipmsg::kDataDescriptorError);
        Write(head, sizeof head, zipmsg::kDataDescriptorError);
        // With a signature, 12 bytes (CRC and two sizes) remain after the 4 copied. Without one,
        // those 4 bytes were the CRC and 8 remain.
        const bool signed_ = zip::Get32(head) == zip::kDataDescriptorSignature;
        CopyBytes(signed_ ? kDescriptorSize - 4 : kDescriptorSize - 8, zipmsg::kDataDescriptorError);
    }
}

// Reads the directory from the last piece first, to learn the entries and sizes. It then copies
// from disk 0, whose leading span marker is checked and dropped, so the output is a plain archive.
// Last, it rewrites the directory and writes a fresh end record.
void SpanJoiner::Join(ArchiveSource& lastPiece, const EndRecordLocation& where, File& output) {
    output_ = &output;
    lastDisk_ = where.diskNumber;
    currentDisk_ = where.diskNumber;
    source_ = &lastPiece;
    reader_.emplace(lastPiece, 0);
    ReadDirectory(where, false);
    std::uint64_t total = 0;
    for (const Slot& s : slots_) total += s.compressedSize;
    // Names, extras and comments are counted too, as the progress of the copy includes them.
    total += where.directorySize;

    OpenDisk(0);
    if (engine_.OnProgress) {
        engine_.OnProgress(engine_, ProgressType::FileTotal, {}, static_cast<std::int64_t>(slots_.size()));
        engine_.OnProgress(engine_, ProgressType::SizeTotal, {}, static_cast<std::int64_t>(total));
    }
    std::uint8_t marker[4];
    Read(marker, sizeof marker, zipmsg::kSpanMarkerWrong);
    if (zip::Get32(marker) != zip::kSpanMarker) throw EZipEngine(zipmsg::kSpanMarkerWrong, true);
    // One local entry is copied per slot, in the order the entries appear in the pieces.
    for (std::size_t i = 0; i < slots_.size(); ++i) CopyEntry();

    // The new directory starts right after the copied entries.
    const std::uint64_t directoryOffset = written_;
    ReadDirectory(where, true);
    zip::EndRecord end;
    end.diskNumber = 0;
    end.directoryDisk = 0;
    end.entriesOnDisk = end.entriesTotal = static_cast<std::uint16_t>(slots_.size());
    end.directorySize = static_cast<std::uint32_t>(written_ - directoryOffset);
    if (directoryOffset > zip::kZip64Marker32 - 1) throw EZipEngine(zipmsg::kEndRecordWriteError, true);
    end.directoryOffset = static_cast<std::uint32_t>(directoryOffset);
    end.commentLength = static_cast<std::uint16_t>(where.comment.size());
    std::uint8_t record[zip::kEndRecordSize];
    end.Write(record);
    Write(record, sizeof record, zipmsg::kEndRecordWriteError);
    Write(where.comment.data(), where.comment.size(), zipmsg::kArchiveCommentReadError);
}

int TZipEngine::ReadSpan(const std::string& archive, std::string& target) {
    bool wasBusy = unzipBusy_;
    unzipBusy_ = true;
    std::string outputName;
    File output;
    std::int64_t lastPieceTime = 0;
    int result = 0;
    try {
        if (Fs().FolderExists(target)) {
            const std::string temporary = Fs().TempFileName(target, "zip");
            if (temporary.empty()) throw EZipEngine(zipmsg::kTempFileFailed, true);
            outputName = WithZipExtension(temporary);
            // Only the .zip variant of the temporary name is used, so the placeholder file is
            // removed.
            Fs().DeleteFile(temporary);
        } else {
            if (Fs().FileExists(target)) RemoveFile(target, howToDelete_);
            outputName = WithZipExtension(target);
        }
        try {
            output.Open(outputName, File::Mode::Create);
        } catch (const PlatformError&) {
            // Cleared so the failure path does not delete a file this call never created.
            outputName.clear();
            throw EZipEngine(zipmsg::kCreateOutputFailed, true);
        }

        SpanDisks disks(archive, unattended_);
        EndRecordLocation where;
        const std::string label = directory_.layout.volumeLabel;
        ArchiveSource* last = disks.OpenLast([&](ArchiveSource& piece) {
            where = FindEndRecord(piece, EndRecordMode::Try, label, {});
            return where.found;
        });
        // Only reachable on fixed media, where OpenLast tries once. An archive numbered "001" gets
        // the first-disk message; any other number is passed with kNthDiskOfSet.
        if (!last) {
            const std::string digits = PieceDigits(archive);
            if (digits == "001") throw EZipEngine(zipmsg::kFirstDiskOfSet, true);
            const bool numeric =
                !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
            // Non-numeric digits are passed as 0.
            throw EZipEngine(zipmsg::kNthDiskOfSet, numeric ? std::stoll(digits) : 0LL);
        }
        if (const auto info = Fs().Stat(archive)) lastPieceTime = info->mtime;
        SpanJoiner(*this, disks).Join(*last, where, output);
    } catch (const EZipEngine& error) {
        ReportException(error);
        result = -7;
    } catch (const std::bad_alloc&) {
        ShowZipMessage(zipmsg::kOutOfMemory);
        result = -8;
    } catch (const std::exception& error) {
        ShowZipMessage(zipmsg::kSpanUnknownError, error.what());
        result = -9;
    }
    // BatchEnd is reported whether the join succeeded or failed.
    if (OnProgress) OnProgress(*this, ProgressType::BatchEnd, {}, 0);
    try {
        if (output.IsOpen()) output.Close();
    } catch (const PlatformError&) {
        // A failing close counts as a write error only if nothing failed earlier.
        if (result == 0) {
            ShowZipMessage(zipmsg::kWriteError);
            result = -7;
        }
    }
    if (result == 0) {
        if (lastPieceTime != 0) Fs().SetFileTime(outputName, lastPieceTime);
        target = outputName;
    } else {
        if (!outputName.empty()) Fs().DeleteFile(outputName);
        target.clear();
    }
    unzipBusy_ = wasBusy;
    return result;
}

}  // namespace vpk
