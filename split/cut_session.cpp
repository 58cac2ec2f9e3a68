/*
 * Cuts one file into pieces by driving a TBackupFile set up for an uncompressed, untitled
 * single-file container. The free functions work out the piece sizes from the size item, the typed
 * KB text and a removable disk's capacity, and estimate the piece count by replaying the writer's
 * chunk layout. Cut checks the source and sizes, asks about a restore program that will not fit,
 * waits for a disk with room, copies the program and then runs BackupFiles. Between pieces the
 * component calls NeedDisk, which sets the next piece's size and asks for a disk. running_,
 * stopped_ and lastPiece_ are shared by Cut, Stop and these callbacks.
 */
#include "split/cut_session.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "split/piece_name.h"
#include "split/split_format.h"
#include "split/stored_text.h"

namespace vpk::split {

namespace {

// Returns 0 when the full path has no "X:" drive prefix, as for a "/..." host path or a "\\server"
// path, so callers treat such destinations as not removable.
char DriveLetterOf(const std::string& path) {
    const std::string full = Fs().FullPath(path);
    if (full.size() < 2 || full[1] != ':') return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(full[0])));
}

// Bytes the writer puts before the first chunk: the header without a title, the file record, the
// segment mark.
std::int64_t FirstPieceOverhead(std::size_t storedNameLength) {
    // A stored name of 20 bytes gives 4+4+4+4+20+4 = 40 bytes plus the segment mark.
    return 4 + 4 + 4 + 4 + static_cast<std::int64_t>(storedNameLength) + 4 + sizeof kSegmentMark;
}

}  // namespace

// Either separator counts, so "C:\a/b.txt" gives "b.txt"; a path without one is returned whole.
std::string FileNamePart(std::string_view path) {
    const auto slash = path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string WithSeparator(std::string folder) {
    // The separator kind follows the first character: "/data" becomes "/data/" and "D:\out"
    // becomes "D:\out\". The emptiness check also keeps back() and front() off an empty string.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += folder.front() == '/' ? '/' : '\\';
    return folder;
}

std::optional<std::int32_t> TypedPieceBytes(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // Only spaces are trimmed. An empty or blank box is refused.
    if (first == std::string_view::npos) return std::nullopt;
    const auto last = text.find_last_not_of(' ');
    const std::string_view digits = text.substr(first, last - first + 1);
    // Refusing more than five digits keeps kb at most 99999, so the sum cannot overflow and
    // 99999*1024 still fits int32.
    if (digits.size() > 5) return std::nullopt;
    int kb = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        kb = kb * 10 + (c - '0');
    }
    // "   720" trims to 720 and gives 720*1024 = 737280 bytes.
    if (kb < kMinFreeSizeKb || kb > kMaxFreeSizeKb) return std::nullopt;
    return static_cast<std::int32_t>(kb) * 1024;
}

std::optional<PieceSizes> CutPieceSizes(SizeItem item, std::string_view typedText, bool withSetup,
                                        std::uint64_t setupBytes, std::uint64_t diskCapacity) {
    if (item == SizeItem::Typed) {
        const auto bytes = TypedPieceBytes(typedText);
        if (!bytes) return std::nullopt;
        // A typed size bounds no disk, so setupFits stays true even with the restore program.
        return PieceSizes{*bytes, *bytes, true};
    }
    PieceSizes sizes{kFloppyPieceSize, kFloppyPieceSize, true};
    if (!withSetup) return sizes;
    // The restore program shares the first disk: the first piece leaves it room, with a margin for
    // the file system's own blocks.
    std::int64_t first = kFloppyFirstPieceWithSetup;
    if (diskCapacity > 0) {
        // One chunk is held back as a margin. With capacity C and program size S, the first piece
        // is the smaller of 1300000 and C-S-kChunkSize.
        const std::int64_t room = static_cast<std::int64_t>(diskCapacity) -
                                  static_cast<std::int64_t>(setupBytes) -
                                  static_cast<std::int64_t>(kChunkSize);
        first = std::min(first, room);
    }
    if (first < static_cast<std::int64_t>(kMinFreeSizeKb) * 1024) {
        // first is not stored here, so both sizes stay kFloppyPieceSize, the sizes without the
        // program, as the caller's question expects.
        sizes.setupFits = false;
        return sizes;
    }
    sizes.first = static_cast<std::int32_t>(first);
    return sizes;
}

int EstimatePieceCount(std::uint64_t fileSize, std::size_t storedNameLength, const PieceSizes& sizes) {
    // Each stored chunk is counted as its data plus a 4-byte length.
    constexpr std::int64_t kRawChunk = 4 + static_cast<std::int64_t>(kChunkSize);
    std::uint64_t left = fileSize;
    std::int64_t position = FirstPieceOverhead(storedNameLength);
    std::int64_t limit = static_cast<std::int64_t>(sizes.first) - kPieceMargin;
    for (int pieces = 1; pieces <= kMaxPieces; ++pieces) {
        // The writer checks its position before each chunk and takes one more while below the limit.
        const std::int64_t chunks = position >= limit ? 0 : (limit - position + kRawChunk - 1) / kRawChunk;
        const std::uint64_t taken = static_cast<std::uint64_t>(chunks) * kChunkSize;
        if (left <= taken) return pieces;
        // A piece that takes no chunk would never finish the file; 0 makes EstimateText show " XX
        // ".
        if (chunks == 0) return 0;  // the writer refuses such a size
        left -= taken;
        // Following pieces start with only the segment mark and use the later size.
        position = sizeof kSegmentMark;
        limit = static_cast<std::int64_t>(sizes.later) - kPieceMargin;
    }
    // More than kMaxPieces pieces is reported as 0, like a refused size.
    return 0;
}

std::string FirstPieceName(std::string_view destFolder, std::string_view source) {
    // "D:\out" and "C:\x\data.zip" give the name built from "D:\out\data.zip" with the digits
    // "001".
    return PieceNameWithDigits(WithSeparator(std::string(destFolder)) + FileNamePart(source), "001");
}

StagedSource::StagedSource(const std::string& stagingArchive, const std::string& archiveName) {
    // With no archive name, or the same name, the staging archive is cut in place and copyFolder_
    // stays empty, so the destructor deletes nothing.
    if (archiveName.empty() || FileNamePart(stagingArchive) == archiveName) {
        path_ = stagingArchive;
        return;
    }
    const auto slash = stagingArchive.find_last_of("\\/");
    copyFolder_ =
        (slash == std::string::npos ? std::string() : stagingArchive.substr(0, slash + 1)) + "span\\";
    const std::string copy = copyFolder_ + archiveName;
    // On a failed copy path_ stays empty, which Path() reports to the caller.
    if (Fs().CreateFolderChain(copyFolder_) && Fs().CopyFile(stagingArchive, copy, false)) path_ = copy;
}

StagedSource::~StagedSource() {
    if (copyFolder_.empty()) return;
    // The copy is deleted first so the folder is empty when it is removed.
    if (!path_.empty()) Fs().DeleteFile(path_);
    Fs().RemoveFolder(copyFolder_);
}

CutSession::CutSession(ToolHost host) : host_(std::move(host)) {
    // Only the percent is passed on. The callbacks capture this, so the session must outlive any
    // run of backup_.
    backup_.OnProgress = [this](TBackupFile&, const std::string&, TPercentage percent, bool&) {
        if (onProgress) onProgress(percent);
    };
    backup_.OnNeedDisk = [this](TBackupFile&, std::uint16_t piece, bool& go) { NeedDisk(piece, go); };
}

std::string CutSession::EstimateText(const CutRequest& request) const {
    const auto info = Fs().Stat(request.source);
    // An empty, missing or folder source gives an empty line.
    if (request.source.empty() || !info || (info->attributes & kAttrDirectory) != 0) return {};
    const auto setup = Fs().Stat(host_.programFolder + kSetupProgramName);
    // When the restore program is missing its size counts as 0.
    const auto sizes = Sizes(request, setup ? setup->size : 0);
    const int count =
        sizes ? EstimatePieceCount(info->size, EncodeStoredText(Fs().FullPath(request.source)).size(), *sizes)
              : 0;
    const std::string number = count > 0 ? std::to_string(count) : " XX ";
    return "[ " + FileNamePart(request.source) + " ] " + Text("020815") + " " + number + " " + Text("020816");
}

void CutSession::Message(const std::string& line) const {
    Dialogs::Current().Ask({Button("sInformation"), "!", {"", line}, {Button("sOk")}});
}

bool CutSession::RemovableDestination() const {
    const char letter = DriveLetterOf(destFolder_);
    return letter != 0 && Fs().TypeOfDrive(letter) == DriveType::Removable;
}

std::optional<PieceSizes> CutSession::Sizes(const CutRequest& request, std::uint64_t setupBytes) const {
    // Only a removable disk bounds what the first disk holds.
    const std::string folder = WithSeparator(request.destFolder);
    const char letter = DriveLetterOf(folder);
    const bool removable = letter != 0 && Fs().TypeOfDrive(letter) == DriveType::Removable;
    // A zero or negative total from TotalBytes is passed on as 0, meaning no bound.
    const std::int64_t capacity = removable ? Fs().TotalBytes(std::string(1, letter) + ":\\") : 0;
    return CutPieceSizes(request.item, request.typedSize, request.withSetup, setupBytes,
                         capacity > 0 ? static_cast<std::uint64_t>(capacity) : 0);
}

bool CutSession::DiskHasRoom(std::int64_t bytes) const {
    // A missing disk never has room, so the callers keep asking for one.
    if (!Fs().DiskPresent(DriveLetterOf(destFolder_))) return false;
    const std::int64_t free = Fs().FreeBytes(std::string(1, DriveLetterOf(destFolder_)) + ":\\");
    // A negative free count is taken as enough room.
    return free < 0 || free >= bytes;
}

bool CutSession::Cut(const CutRequest& request) {
    // A second Cut while one runs is refused before any state is reset.
    if (Running()) return false;
    request_ = request;
    destFolder_ = WithSeparator(request.destFolder);
    lastPiece_ = 1;
    pieceLabel_.clear();
    stopped_ = false;
    const auto info = Fs().Stat(request.source);
    if (request.source.empty() || !info || (info->attributes & kAttrDirectory) != 0) {
        Message(Text("020893") + " " + request.source);
        return false;
    }
    const auto setup = Fs().Stat(host_.programFolder + kSetupProgramName);
    const auto sizes = Sizes(request, setup ? setup->size : 0);
    if (!sizes) {
        Message(Text("020890"));
        return false;
    }
    sizes_ = *sizes;
    if (request.withSetup && !sizes_.setupFits) {
        // Said before anything is written: the set would travel without its restore program.
        const int answer = Dialogs::Current().Ask(
            {Button("sConfirm"),
             "?",
             {"", Text("020896"),
              std::string(kSetupProgramName) + " [" + std::to_string(setup ? setup->size : 0) + "]"},
             {Button("sYes"), Button("sNo")}});
        // Any answer other than 1 ends the cut before anything is written.
        if (answer != 1) return false;
        // Only the session's copy of the request changes, so the caller's request keeps withSetup.
        request_.withSetup = false;
        host_.log(Text("020891") + " " + destFolder_ + kSetupProgramName);
    }
    // A file smaller than one later piece is refused rather than cut into a single piece.
    if (info->size < static_cast<std::uint64_t>(sizes_.later)) {
        Message(Text("020850"));
        return false;
    }
    running_ = true;
    // From here on, every return or exception clears running_.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};

    if (!Fs().FolderExists(destFolder_)) Fs().CreateFolderChain(destFolder_);
    backup_.BackupTitle.clear();
    backup_.SetBackupMode(TBackupMode::bmAll);
    backup_.CompressionLevel = TCompressionLevel::clNone;
    backup_.SaveFileID = false;
    backup_.SetArchiveFlag = false;
    backup_.RestoreFullPath = false;
    // The first piece uses the first size. NeedDisk switches to the later size for the floppy
    // item.
    backup_.MaxSize = sizes_.first;
    firstPiece_ = FirstPieceName(destFolder_, request.source);

    bool ok = false;
    const std::int64_t setupBytes = request_.withSetup && setup ? static_cast<std::int64_t>(setup->size) : 0;
    // The first disk must hold the first piece and the restore program together.
    if (BlankDiskCheck(sizes_.first + setupBytes)) {
        if (request_.withSetup) CopySetup();
        if (onTitle) onTitle(FileNamePart(firstPiece_) + " : " + Text("000025"));
        try {
            ok = backup_.BackupFiles({request.source}, firstPiece_);
            if (onTitle) onTitle(Text("000026"));
        } catch (const std::exception& e) {
            // The component is whole after an exception: it cleared its busy flag and closed its files.
            if (onTitle) onTitle(Text("000570"));
            host_.log(Text("000570") + ": " + e.what());
        }
        // The larger of the count NeedDisk recorded and the component's own is kept.
        lastPiece_ = std::max(lastPiece_, backup_.PieceNumber());
    }
    // A stopped cut is a failure even when BackupFiles returned true.
    ok = ok && !stopped_;
    host_.log(Text("020045") + Text(ok ? "020000" : "020001") + (ok ? Text("020046") : std::string()) +
              std::to_string(lastPiece_));
    if (!ok && !backup_.ErrorDetail().empty()) host_.log(backup_.ErrorDetail());
    return ok;
}

void CutSession::Stop() {
    if (!Running()) return;
    stopped_ = true;
    backup_.Stop();
    host_.log(Text("020049"));
}

bool CutSession::BlankDiskCheck(std::int64_t bytes) {
    // A fixed destination takes what it can; only a removable one is worth a disk change.
    if (!RemovableDestination()) return true;
    // Loops until the disk has room; Cancel ends the cut, and Cut logs a failure.
    while (!DiskHasRoom(bytes)) {
        const int answer = Dialogs::Current().Ask({Button("sInformation"),
                                                   "!",
                                                   {Text("Msg_InsertFormatDsk"), Text("Msg_OkToContinue")},
                                                   {Button("sOk"), Button("sCancel")}});
        if (answer != 1) return false;
        OfferErase();
        // The 300 ms pause lets a changed disk settle before it is checked again.
        if (host_.wait) host_.wait(300);
    }
    return true;
}

void CutSession::OfferErase() {
    // Only a removable A: holding files, and never when it holds the file being cut or a piece, or the
    // restore program, of this cut.
    if (DriveLetterOf(destFolder_) != 'A' || Fs().TypeOfDrive('A') != DriveType::Removable) return;
    if (DriveLetterOf(request_.source) == 'A') return;
    // The pieces checked are those up to lastPiece_, named from firstPiece_.
    for (int piece = 1; piece <= lastPiece_; ++piece) {
        if (Fs().FileExists(PieceName(firstPiece_, piece))) return;
    }
    if (Fs().FileExists(destFolder_ + kSetupProgramName)) return;
    std::vector<std::string> files;
    FileFinder finder("A:\\*.*", kAttrAnyFile & ~kAttrDirectory);
    for (FindEntry entry; finder.Next(entry);) {
        // Entries that are folders are skipped again here even though the finder's attribute mask
        // already leaves them out.
        if ((entry.attributes & kAttrDirectory) == 0) files.push_back("A:\\" + entry.name);
    }
    if (files.empty()) return;
    if (Dialogs::Current().Ask(
            {Button("sWarning"), "!", {"", Text("020820")}, {Button("sYes"), Button("sNo")}}) != 1)
        return;
    bool erased = true;
    // DeleteFile is the left operand, so every file is tried even after one fails; erased reports
    // whether all were deleted.
    for (const auto& file : files) erased = Fs().DeleteFile(file) && erased;
    host_.log(Text("020043") + Text(erased ? "020000" : "020001"));
}

void CutSession::CopySetup() {
    const std::string from = host_.programFolder + kSetupProgramName;
    const std::string to = destFolder_ + kSetupProgramName;
    // When the program folder is the destination, the program is already in place.
    if (Fs().SameFile(from, to)) return;
    // Written beside its name and renamed over it once whole: a failed copy leaves what stood there.
    bool copied = false;
    if (Fs().FileExists(from)) {
        const std::string temporary = Fs().TempFileName(destFolder_, "stp");
        copied =
            !temporary.empty() && Fs().CopyFile(from, temporary, false) && Fs().RenameFile(temporary, to);
        // A temporary left by a failed copy or rename is deleted.
        if (!copied && !temporary.empty()) Fs().DeleteFile(temporary);
    }
    if (copied) return;
    const std::string line = Text("020891") + " " + to;
    host_.log(line);
    Message(line);
}

void CutSession::NeedDisk(std::uint16_t piece, bool& continueRun) {
    // The piece and its label are recorded before the stop check, so LastPiece and PieceLabel show
    // the disk requested even when the run ends.
    lastPiece_ = piece;
    pieceLabel_ = "( N\xC2\xB0: " + std::to_string(piece) + " )";
    // Pieces after the first are full floppies. A typed size has the same value for every piece,
    // so MaxSize is left as it is.
    if (request_.item == SizeItem::Floppy) backup_.MaxSize = kFloppyPieceSize;
    if (stopped_) {
        continueRun = false;
        return;
    }
    // On a fixed destination the run goes on without a question, and continueRun is left as the
    // component set it.
    if (!RemovableDestination()) return;
    while (!DiskHasRoom(backup_.MaxSize)) {
        const int answer =
            Dialogs::Current().Ask({Button("sInformation"),
                                    "!",
                                    {Text("020800") + " " + pieceLabel_, Text("Msg_OkToContinue")},
                                    {Button("sOk"), Button("sCancel")}});
        if (host_.wait) host_.wait(300);
        // stopped_ is checked again after the dialog, because Stop may come while the question is
        // open.
        if (answer != 1 || stopped_) {
            host_.log(Text("020044") + " " + pieceLabel_);
            continueRun = false;
            return;
        }
        OfferErase();
        // Set again after each disk change; the loop then checks the new disk.
        continueRun = true;
    }
}

}  // namespace vpk::split
