#include "split/container_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/event_pump.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"
#include "platform/text_codec.h"
#include "split/backup_file.h"
#include "split/chunk_codec.h"
#include "split/file_selection.h"
#include "split/piece_name.h"
#include "split/progress_percent.h"
#include "split/stored_text.h"

namespace vpk::split {

namespace {

// Clears the busy flag and releases what the run holds on every way out, exceptions from event
// handlers included.
struct WriterGuard {
    TBackupFile& owner;
    std::unique_ptr<ContainerSink>& piece;
    std::vector<PendingPiece>& pending;
    std::string& idListPath;
    bool& busy;
    ~WriterGuard() {
        if (piece) {
            try {
                piece->Close();
            } catch (...) {
            }
            piece.reset();
        }
        for (const auto& p : pending) Fs().DeleteFile(p.temporary);
        pending.clear();
        if (!idListPath.empty()) Fs().DeleteFile(idListPath);
        idListPath.clear();
        busy = false;
    }
};

std::string FolderOf(const std::string& name) {
    const auto cut = name.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

std::string FileNameOf(const std::string& name) {
    const auto cut = name.find_last_of("\\/");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

bool OnRemovableDrive(const std::string& path) {
    const std::string full = Fs().FullPath(path);
    return full.size() > 1 && full[1] == ':' && Fs().TypeOfDrive(full[0]) == DriveType::Removable;
}

// The files of folder that a piece name of firstPiece could resolve to (names match without regard to
// case): the first piece's own name, and its stem with any three-digit extension.
std::vector<std::string> PieceNamesPresent(const std::string& firstPiece) {
    const std::string folder = FolderOf(firstPiece);
    const std::string first = FileNameOf(firstPiece);
    const std::string stem = first.substr(0, std::min(first.find_last_of('.'), first.size()));
    std::vector<std::string> present;
    FileFinder finder(folder + "*.*", kAttrHidden | kAttrSystem | kAttrReadOnly | kAttrArchive);
    FindEntry entry;
    while (finder.Next(entry)) {
        if ((entry.attributes & kAttrDirectory) != 0) continue;
        const std::string& name = entry.name;
        const bool numbered = name.size() == stem.size() + 4 && SameText(name.substr(0, stem.size()), stem) &&
                              name[stem.size()] == '.' &&
                              PieceNumberFromDigits(name.substr(stem.size() + 1)) >= 0;
        if (numbered || SameText(name, first)) present.push_back(folder + name);
    }
    return present;
}

// The first name stored in a container (the ID list skipped); empty when the file is no container
// this reader understands.
std::string FirstStoredName(const std::string& piece) {
    try {
        auto source = OpenPieceFile(piece);
        const std::int32_t titleLength = source->ReadInt32();
        if (titleLength < 0 || titleLength > kMaxStoredNameLength) return {};
        source->Skip(static_cast<std::uint64_t>(titleLength) + 8);
        for (;;) {
            const std::int32_t length = source->ReadInt32();
            if (length <= 0 || length > kMaxStoredNameLength) return {};
            std::string name(static_cast<std::size_t>(length), '\0');
            source->ReadExact(name.data(), name.size());
            if (name != kFileListName) return DecodeStoredText(name);
            source->Skip(4);  // date
            char mark[4];
            source->ReadExact(mark, sizeof mark);
            for (std::int32_t chunk = source->ReadInt32(); chunk != kEndOfSegment;
                 chunk = source->ReadInt32()) {
                if (chunk < -static_cast<std::int32_t>(kChunkSize) ||
                    chunk > static_cast<std::int32_t>(kChunkSize))
                    return {};
                source->Skip(static_cast<std::uint64_t>(chunk < 0 ? -chunk : chunk));
            }
        }
    } catch (const PlatformError&) {
        return {};
    }
}

std::string TemporaryFolder() {
    std::error_code ec;
    auto host = std::filesystem::temp_directory_path(ec);
    return Fs().ToVirtual(ec ? std::string("/tmp") : host.string());
}

}  // namespace

bool ContainerWriter::Run(const std::vector<std::string>& fileList, const std::string& containerName) {
    containerName_ = containerName;
    toStream_ = containerName == kStreamContainerName;
    c_.busy_ = true;
    WriterGuard guard{c_, piece_, pending_, idListPath_, c_.busy_};
    c_.error_ = 0;
    c_.errorDetail_.clear();
    c_.filesDone_ = 0;
    c_.fileCount_ = 0;
    c_.totalSize_ = 0;
    c_.bytesProcessed_ = 0;
    c_.currentFile_.clear();
    c_.piece_ = 1;

    FileSelection selection(toStream_ ? std::string_view{} : std::string_view{containerName},
                            c_.BackupMode() == TBackupMode::bmIncremental);
    for (const auto& specification : fileList) selection.Add(specification);
    // The selection never takes the container itself, but a file named to be stored that is the
    // container must still refuse the cut rather than be written over.
    named_.clear();
    for (const auto& specification : fileList) {
        if (auto info = Fs().Stat(specification); info && (info->attributes & kAttrDirectory) == 0)
            named_.push_back({specification, *info});
    }

    c_.continue_ = true;
    c_.Progress("", 0);
    const std::vector<std::string> entries = Measure(selection.Files());
    // Everything that could refuse the cut is checked before the first byte is written.
    if (c_.continue_ && !toStream_) CheckBeforeWriting(entries);
    if (c_.continue_) OpenFirstPiece();
    for (std::size_t i = 0; i < entries.size() && c_.continue_; ++i) {
        const bool isIdList = c_.SaveFileID && i == 0;
        if (!Fs().FileExists(entries[i])) continue;
        StoreFile(entries[i], isIdList);
    }
    bool complete = false;
    if (c_.continue_ && piece_) {
        try {
            piece_->WriteInt32(kEndMark);
            complete = true;
        } catch (const PlatformError& e) {
            c_.SetError(kBackupErrorWriteArchive, e.what());
        }
    }
    Finish(complete);
    return complete && c_.error_ == 0;
}

void ContainerWriter::CheckBeforeWriting(const std::vector<std::string>& entries) {
    // A piece must take the header, the first file's record and one chunk, or the cut would end at
    // piece 2 having replaced piece 1 of whatever stood there.
    if (c_.MaxSize != 0 && !entries.empty()) {
        const std::string firstName =
            c_.SaveFileID ? std::string(kFileListName) : EncodeStoredText(entries[0]);
        const std::int64_t needed = 4 + static_cast<std::int64_t>(EncodeStoredText(c_.BackupTitle).size()) +
                                    8 + 4 + static_cast<std::int64_t>(firstName.size()) + 4 + 4 +
                                    kPieceMargin;
        if (c_.MaxSize <= needed) {
            c_.SetError(kBackupErrorPieceTooSmall,
                        "MaxSize " + std::to_string(c_.MaxSize) + ", at least " + std::to_string(needed + 1));
            return;
        }
    }
    // Compared on the host file (links and other spellings included): a piece written over a file being
    // stored destroys it.
    const std::vector<std::string> present = PieceNamesPresent(containerName_);
    for (const auto& name : present) {
        const auto piece = Fs().Stat(name);
        if (!piece) continue;
        for (const auto* list : {&sources_, &named_}) {
            for (const auto& source : *list) {
                if (!SameHostFile(*piece, source.info)) continue;
                c_.SetError(kBackupErrorSourceIsPiece, source.name + " would be overwritten by " + name);
                return;
            }
        }
    }
    if (present.empty()) return;
    // Pieces of a cut of the same file are replaced; those of another file only when the user agrees.
    const std::string firstSource = sources_.empty() ? std::string() : sources_.front().name;
    const bool ours = Fs().FileExists(containerName_) && !firstSource.empty() &&
                      FirstStoredName(containerName_) == firstSource;
    if (ours) return;
    if (!c_.AskToReplacePieces(present.front())) c_.SetError(kBackupErrorOtherPieces, present.front());
}

std::vector<std::string> ContainerWriter::Measure(const std::vector<std::string>& selection) {
    std::vector<std::string> entries;
    sources_.clear();
    std::uint64_t idListLength = 0;
    File idList;
    if (c_.SaveFileID) {
        try {
            idListPath_ = Fs().TempFileName(TemporaryFolder(), "FID");
            if (idListPath_.empty()) throw PlatformError("no temporary name");
            idList.Open(idListPath_, File::Mode::Create);
        } catch (const PlatformError& e) {
            c_.SetError(kBackupErrorFileIdList, e.what());
            return {};
        }
        entries.push_back(idListPath_);
    }
    total_ = 0;
    for (const auto& name : selection) {
        const auto info = Fs().Stat(name);
        if (!info || (info->attributes & kAttrDirectory) != 0) continue;
        sources_.push_back({name, *info});
        total_ += info->size;
        if (c_.SaveFileID) {
            const std::string line = EncodeStoredText(name) + "\t" +
                                     std::to_string(static_cast<std::int32_t>(info->dosDateTime)) + "=" +
                                     std::to_string(info->size) + "\r\n";
            try {
                idList.Write(line.data(), line.size());
            } catch (const PlatformError& e) {
                c_.SetError(kBackupErrorFileIdList, e.what());
                return {};
            }
            idListLength += line.size();
        }
    }
    if (c_.SaveFileID) {
        try {
            idList.Close();
        } catch (const PlatformError& e) {
            c_.SetError(kBackupErrorFileIdList, e.what());
            return {};
        }
        total_ += idListLength;
    }
    entries.insert(entries.end(), selection.begin(), selection.end());
    c_.fileCount_ = static_cast<int>(selection.size());
    c_.totalSize_ = static_cast<std::int64_t>(total_);
    return entries;
}

void ContainerWriter::OpenFirstPiece() {
    try {
        if (toStream_) {
            if (!c_.BackupStream) throw ContainerIoError("no stream was given for :STREAM");
            piece_ = StreamSink(*c_.BackupStream);
        } else {
            piece_ = CreatePiece(containerName_);
        }
        writtenInPiece_ = 0;
        piece_->WriteString(EncodeStoredText(c_.BackupTitle));
        piece_->WriteInt32(static_cast<std::int32_t>(std::min<std::uint64_t>(total_, kMaxStoredTotal)));
        piece_->WriteInt32(c_.fileCount_);
    } catch (const PlatformError& e) {
        c_.SetError(kBackupErrorWriteArchive, e.what());
    }
}

void ContainerWriter::StoreFile(const std::string& name, bool isIdList) {
    File source;
    std::uint64_t size = 0;
    std::uint32_t date = 0;
    try {
        source.Open(name, File::Mode::Read);
        size = source.Size();
        const auto info = Fs().Stat(name);
        date = info ? info->dosDateTime : 0;
    } catch (const PlatformError& e) {
        c_.SetError(kBackupErrorReadFile, e.what());
        return;
    }
    c_.currentFile_ = name;
    try {
        piece_->WriteString(isIdList ? std::string(kFileListName) : EncodeStoredText(name));
        piece_->WriteInt32(static_cast<std::int32_t>(date));
        ++writtenInPiece_;
    } catch (const PlatformError& e) {
        c_.SetError(kBackupErrorWriteArchive, e.what());
        return;
    }
    bool shrank = false;
    const bool complete = StoreData(source, size, shrank);
    if (isIdList) return;
    // The container stays readable (the file ends where its data ended), but the cut did not store
    // what it was asked to.
    if (shrank) c_.FileError(kBackupErrorSourceShrank, name);
    if (complete) ++c_.filesDone_;
    // A file cut short (stop, error, or shrinking while read) keeps its archive bit so the next
    // incremental run takes it again.
    if (complete && c_.SetArchiveFlag) Fs().ClearArchiveBit(name);
}

bool ContainerWriter::StoreData(File& source, std::uint64_t size, bool& sourceEndedEarly) {
    std::uint64_t left = size;
    sourceEndedEarly = false;
    do {
        WriteSegment(source, left, sourceEndedEarly);
        if (left > 0 && c_.continue_) ChangePiece();
    } while (left > 0 && c_.continue_);
    return left == 0 && !sourceEndedEarly && c_.error_ == 0;
}

void ContainerWriter::WriteSegment(File& source, std::uint64_t& left, bool& sourceEndedEarly) {
    try {
        piece_->Write(kSegmentMark, sizeof kSegmentMark);
        while (left > 0 && c_.continue_) {
            if (c_.MaxSize != 0 && static_cast<std::int64_t>(piece_->Position()) >=
                                       static_cast<std::int64_t>(c_.MaxSize) - kPieceMargin) {
                break;
            }
            const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunkSize));
            std::size_t got = 0;
            try {
                got = source.Read(input_.data(), wanted);
            } catch (const PlatformError& e) {
                c_.SetError(kBackupErrorReadFile, e.what());
                break;
            }
            // The file shrank since it was sized: what it still had is stored and the file ends here,
            // rather than asking for bytes that will never come.
            if (got < wanted) {
                sourceEndedEarly = true;
                left = 0;
                if (got == 0) break;
            } else {
                left -= got;
            }
            c_.bytesProcessed_ += got;
            StoreChunk(got);
            ++writtenInPiece_;
            ProcessPendingEvents();
            c_.Progress(c_.currentFile_,
                        ProgressPercent(c_.bytesProcessed_, static_cast<std::int64_t>(total_)));
        }
        piece_->WriteInt32(kEndOfSegment);
    } catch (const PlatformError& e) {
        c_.SetError(kBackupErrorWriteArchive, e.what());
    }
}

void ContainerWriter::StoreChunk(std::size_t size) {
    std::size_t compressed = 0;
    switch (CompressChunk(input_.data(), size, ZlibLevel(c_.CompressionLevel), output_.data(), &compressed)) {
        case ChunkForm::Compressed:
            piece_->WriteInt32(static_cast<std::int32_t>(compressed));
            piece_->Write(output_.data(), compressed);
            break;
        case ChunkForm::Raw:
            piece_->WriteInt32(-static_cast<std::int32_t>(size));
            piece_->Write(input_.data(), size);
            break;
        case ChunkForm::Failed:
            c_.SetError(kBackupErrorCompression, c_.currentFile_);
            break;
    }
}

void ContainerWriter::ChangePiece() {
    // A piece that took neither a file record nor a chunk cannot take one in the next piece either:
    // without this the writer would spin out empty pieces. Records of empty files alone can fill a
    // piece; the next one then starts with room for a chunk.
    if (writtenInPiece_ == 0) {
        c_.SetError(kBackupErrorPieceTooSmall, "MaxSize " + std::to_string(c_.MaxSize));
        return;
    }
    const int next = c_.piece_ + 1;
    if (next > kMaxPieces) {
        c_.SetError(kBackupErrorTooManyPieces, containerName_);
        return;
    }
    try {
        const std::string record = std::string(kNextDiskPrefix) + PieceDigits(next);
        piece_->WriteString(record);
        if (toStream_) {
            // A stream holds the pieces one after the other; there is no medium to change.
            c_.piece_ = next;
            writtenInPiece_ = 0;
            piece_->StartPiece();
            return;
        }
        piece_->Close();
        piece_.reset();
    } catch (const PlatformError& e) {
        c_.SetError(kBackupErrorWriteArchive, e.what());
        return;
    }
    // The disk is about to be taken out: its piece gets its name now. On a fixed disk every piece
    // keeps its temporary name until the cut is complete, so a failed cut leaves an earlier set whole.
    if (OnRemovableDrive(containerName_)) CommitPieces();
    if (!c_.continue_) return;
    c_.piece_ = next;
    if (!c_.AskForDisk(static_cast<std::uint16_t>(next))) return;
    try {
        piece_ = CreatePiece(PieceName(containerName_, next));
        writtenInPiece_ = 0;
    } catch (const PlatformError& e) {
        c_.SetError(kBackupErrorWriteArchive, e.what());
    }
}

std::unique_ptr<ContainerSink> ContainerWriter::CreatePiece(const std::string& name) {
    // A fresh medium may lack the folder the pieces go to.
    const std::string folder = FolderOf(name);
    if (!folder.empty() && !Fs().FolderExists(folder)) Fs().CreateFolderChain(folder);
    const std::string temporary = Fs().TempFileName(folder.empty() ? std::string(".") : folder, "vpk");
    if (temporary.empty()) throw PlatformError("cannot create a temporary file beside " + name);
    pending_.push_back({temporary, name});
    return CreatePieceFile(temporary);
}

void ContainerWriter::CommitPieces() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (!Fs().RenameFile(pending_[i].temporary, pending_[i].name)) {
            c_.SetError(kBackupErrorWriteArchive, pending_[i].name + ": " + std::strerror(errno));
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
    pending_.clear();
}

void ContainerWriter::Finish(bool complete) {
    if (piece_) {
        try {
            piece_->Close();
        } catch (const PlatformError& e) {
            c_.SetError(kBackupErrorWriteArchive, e.what());
        }
        piece_.reset();
    }
    // Only a container that ended with its end mark replaces what stood under its names; a file that
    // shrank is reported, but its container is whole.
    if (complete && (c_.error_ == 0 || c_.error_ == kBackupErrorSourceShrank)) CommitPieces();
    for (const auto& p : pending_) Fs().DeleteFile(p.temporary);
    pending_.clear();
    if (!idListPath_.empty()) Fs().DeleteFile(idListPath_);
    idListPath_.clear();
    c_.Progress("", 100);
    c_.busy_ = false;
    c_.ReportError();
}

}  // namespace vpk::split
