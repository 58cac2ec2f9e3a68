#pragma once
// What the split window does, without the window: the piece sizes and the estimate, the checks of
// the free-size box, the blank-disk check and the erase offer on a removable destination, the copy of
// the restore program, the disk requests between pieces and the run-log lines. Questions go through
// Dialogs; texts come by key from the caller.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "split/backup_file.h"

namespace vpk::split {

// Piece sizes the window offers.
inline constexpr std::int32_t kFloppyPieceSize = 1440000;
// The first piece with the restore program beside it, so both fit one floppy.
inline constexpr std::int32_t kFloppyFirstPieceWithSetup = 1300000;
// Bounds of the size typed in KB: below 32 KB a piece takes little more than the writer's margin.
inline constexpr int kMinFreeSizeKb = 32;
inline constexpr int kMaxFreeSizeKb = 99999;
// The restore program's name in the program folder and beside the first piece.
inline constexpr const char* kSetupProgramName = "SETUP.EXE";

// The size item of the window: the floppy size, or the size typed in KB.
enum class SizeItem { Floppy = 0, Typed = 1 };

// The piece size in bytes of a typed KB value: digits only, from kMinFreeSizeKb to kMaxFreeSizeKb
// (blanks around the digits allowed, as the box shows its design value "   720"); nullopt otherwise.
std::optional<std::int32_t> TypedPieceBytes(std::string_view text);

struct PieceSizes {
    std::int32_t first = 0;  // the first piece
    std::int32_t later = 0;  // every following piece
    // The restore program fits on the first disk beside the first piece (true without it).
    bool setupFits = true;
};

// The sizes a cut uses: the floppy item gives kFloppyPieceSize, its first piece kFloppyFirstPieceWithSetup
// with the restore program, less when the program and that piece would not both fit a disk of
// diskCapacity bytes (0: no bound); when not even a piece of the smallest size fits beside it,
// setupFits is false and the sizes are those without the program. The typed item gives the typed size
// for every piece. nullopt for a typed value TypedPieceBytes refuses.
std::optional<PieceSizes> CutPieceSizes(SizeItem item, std::string_view typedText, bool withSetup,
                                        std::uint64_t setupBytes, std::uint64_t diskCapacity);

// How many pieces the writer makes of one file of fileSize bytes stored under a name of
// storedNameLength bytes, without compression, with these sizes: the writer's own layout and margin.
int EstimatePieceCount(std::uint64_t fileSize, std::size_t storedNameLength, const PieceSizes& sizes);

// The file-name part of a path ('\\' or '/' separated).
std::string FileNamePart(std::string_view path);
// folder with a final separator: its own kind for a host path ("/..."), else '\\'; empty stays empty.
std::string WithSeparator(std::string folder);

// The first piece of a cut: the destination folder (with or without its '\') and the source's file
// name with its extension replaced by ".001".
std::string FirstPieceName(std::string_view destFolder, std::string_view source);

// The batch hand-over's file to cut: the staging archive itself when it has the destination archive's
// name, else a copy under that name in a folder beside it (removed with this object), so the pieces and
// the file a restore gives back carry the name the user expects. Nothing outside the staging folder is
// written.
class StagedSource {
  public:
    StagedSource(const std::string& stagingArchive, const std::string& archiveName);
    ~StagedSource();
    StagedSource(const StagedSource&) = delete;
    StagedSource& operator=(const StagedSource&) = delete;
    // Empty when the copy could not be made.
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::string copyFolder_;
};

// What the window's host gives the cut.
struct ToolHost {
    std::function<std::string(std::string_view key)> text;    // a message text of the language
    std::function<std::string(std::string_view key)> button;  // a button caption
    std::function<void(const std::string& line)> log;         // a line of the run log
    std::function<void(int milliseconds)> wait;               // a wait that keeps the window alive
    std::string programFolder;                                // where the restore program is
};

struct CutRequest {
    std::string source;      // the file to cut
    std::string destFolder;  // the folder of the pieces
    SizeItem item = SizeItem::Floppy;
    std::string typedSize;  // the free-size box
    bool withSetup = true;  // copy the restore program beside the first piece
};

class CutSession {
  public:
    explicit CutSession(ToolHost host);

    // The estimate line of the window ("[ name ] will be cut into N piece(s)."), empty when the file
    // does not exist; " XX " in place of N for a typed size that is refused.
    std::string EstimateText(const CutRequest& request) const;

    // The cut: true only when every piece was written. Refusals (a refused size, a file smaller than a
    // piece, a folder that cannot be made) are shown and logged as failures where a cut had begun.
    bool Cut(const CutRequest& request);
    bool Running() const { return backup_.IsBusy() || running_; }
    // The stop button: the component ends at its next check.
    void Stop();
    int LastPiece() const { return lastPiece_; }
    // The disk label of the last request ("( N°: 3 )").
    const std::string& PieceLabel() const { return pieceLabel_; }

    // Progress in percent and the title the window shows while a cut runs.
    std::function<void(int percent)> onProgress;
    std::function<void(const std::string& title)> onTitle;

  private:
    std::string Text(std::string_view key) const { return host_.text(key); }
    std::string Button(std::string_view key) const { return host_.button(key); }
    void Message(const std::string& line) const;
    bool RemovableDestination() const;
    bool DiskHasRoom(std::int64_t bytes) const;
    std::optional<PieceSizes> Sizes(const CutRequest& request, std::uint64_t setupBytes) const;
    bool BlankDiskCheck(std::int64_t bytes);
    void OfferErase();
    void CopySetup();
    void NeedDisk(std::uint16_t piece, bool& continueRun);

    ToolHost host_;
    TBackupFile backup_;
    CutRequest request_;
    std::string destFolder_;
    std::string firstPiece_;
    PieceSizes sizes_;
    int lastPiece_ = 1;
    std::string pieceLabel_;
    bool running_ = false;
    bool stopped_ = false;
};

}  // namespace vpk::split
