/*
 * Front end of TBackupFile. BackupFiles and RestoreFiles each hand the object to a writer or a
 * reader, which report back through SetError, FileError, Progress and the two questions. The first
 * recorded code and detail stay until ReportError shows them, through OnError or a dialog.
 * continue_ is the shared stop flag: SetError clears it, and Progress handlers, disk handlers or
 * the disk dialog may clear it.
 */
#include "split/backup_file.h"

#include <string>

#include "platform/dialogs.h"
#include "split/container_reader.h"
#include "split/container_writer.h"

namespace vpk {

// The returned values are zlib levels, where -1 is zlib's default; an enum value outside the four
// falls back to 1.
int ZlibLevel(TCompressionLevel level) {
    switch (level) {
        case TCompressionLevel::clFastest:
            return 1;
        case TCompressionLevel::clNone:
            return 0;
        case TCompressionLevel::clDefault:
            return -1;
        case TCompressionLevel::clMax:
            return 9;
    }
    return 1;
}

void TBackupFile::SetBackupMode(TBackupMode mode) {
    backupMode_ = mode;
    // Incremental mode also turns SetArchiveFlag on; leaving incremental mode does not turn it
    // off.
    if (mode == TBackupMode::bmIncremental) SetArchiveFlag = true;
}

bool TBackupFile::BackupFiles(const std::vector<std::string>& fileList, const std::string& containerName) {
    // While a run is in progress, both entry points return false without touching the container.
    if (busy_) return false;
    split::ContainerWriter writer(*this);
    return writer.Run(fileList, containerName);
}

bool TBackupFile::RestoreFiles(const std::string& containerName, const std::string& destFolder) {
    if (busy_) return false;
    split::ContainerReader reader(*this);
    return reader.Run(containerName, destFolder);
}

// Any error also stops the run by clearing continue_.
void TBackupFile::SetError(std::int32_t code, const std::string& detail) {
    // The first error is the one reported; later ones are consequences of it.
    if (error_ == 0) {
        error_ = code;
        errorDetail_ = detail;
    }
    continue_ = false;
}

// Records an error like SetError but leaves continue_ as it is, so the run can go on with the next
// file.
void TBackupFile::FileError(std::int32_t code, const std::string& detail) {
    if (error_ == 0) {
        error_ = code;
        errorDetail_ = detail;
    }
}

void TBackupFile::Progress(const std::string& fileName, TPercentage percent) {
    if (OnProgress) OnProgress(*this, fileName, percent, continue_);
}

bool TBackupFile::AskForDisk(std::uint16_t diskId) {
    if (OnNeedDisk) {
        // The handler decides by setting continue_ itself; with no handler, only a dialog answer
        // of 1 lets the run go on.
        OnNeedDisk(*this, diskId, continue_);
    } else {
        DialogRequest request;
        request.caption = "Information";
        request.lines = {"Please insert disk " + std::to_string(diskId) + " and click OK to continue."};
        request.buttons = {"OK", "Cancel"};
        continue_ = Dialogs::Current().Ask(request) == 1;
    }
    return continue_;
}

bool TBackupFile::AskToReplacePieces(const std::string& existingPiece) {
    bool replace = false;
    if (OnReplacePieces) {
        // The handler's answer is final, and replace stays false if the handler does not set it.
        OnReplacePieces(*this, existingPiece, replace);
        return replace;
    }
    DialogRequest request;
    request.caption = "Confirmation";
    request.icon = "?";
    request.lines = {existingPiece + " is a piece of another file.", "Replace the pieces of that file?"};
    request.buttons = {"Yes", "No"};
    return Dialogs::Current().Ask(request) == 1;
}

void TBackupFile::ReportError() {
    // Nothing is shown when no error was recorded. The error is not cleared, so a second call
    // shows it again.
    if (error_ == 0) return;
    const std::string message = BackupErrorMessage(error_);
    if (OnError) {
        OnError(*this, error_, message);
        return;
    }
    DialogRequest request;
    request.caption = "Error";
    request.icon = "#";
    request.lines = {message};
    if (!errorDetail_.empty()) request.lines.push_back(errorDetail_);
    request.buttons = {"OK"};
    Dialogs::Current().Ask(request);
}

}  // namespace vpk
