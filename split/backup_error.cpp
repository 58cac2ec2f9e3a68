/*
 * Maps backup error codes to fixed English texts and builds the exception that carries a code.
 * EBackupFile's message is the code's text, followed by the detail in parentheses when one is
 * given. Code keeps the number for callers that need to tell errors apart.
 */
#include "split/backup_error.h"

namespace vpk {

const char* BackupErrorMessage(std::int32_t code) {
    switch (code) {
        case kBackupErrorNone:
            // Code 0 maps to an empty text rather than null, so the result can be shown without a
            // check.
            return "";
        case kBackupErrorReadFile:
            return "Cannot read file";
        case kBackupErrorOverwrite:
            return "Overwriting file failed";
        case kBackupErrorReadArchive:
            return "Cannot read archive";
        case kBackupErrorWriteArchive:
            return "Cannot write to archive";
        case kBackupErrorInvalidArchive:
            return "Invalid archive type";
        case kBackupErrorCompression:
            return "Compression error";
        case kBackupErrorFileIdList:
            return "Cannot create temporary file to save the file IDs";
        case kBackupErrorPieceTooSmall:
            return "Piece size too small to hold any data";
        case kBackupErrorTooManyPieces:
            return "Cannot write to archive: more than 999 pieces";
        case kBackupErrorSourceIsPiece:
            return "A piece would overwrite a file being stored";
        case kBackupErrorSourceShrank:
            return "A file became shorter while it was stored";
        case kBackupErrorOtherPieces:
            return "The destination holds pieces of another file";
        case kBackupErrorTargetIsPiece:
            return "A file to restore would overwrite a piece being read";
        // Any number outside the table, negative ones included, gets this generic text.
        default:
            return "Unknown error";
    }
}

// Example: code 4 with detail "b.002" gives "Cannot write to archive (b.002)"; an empty detail
// gives the bare text.
EBackupFile::EBackupFile(std::int32_t code, const std::string& detail)
    : std::runtime_error(detail.empty() ? std::string(BackupErrorMessage(code))
                                        : std::string(BackupErrorMessage(code)) + " (" + detail + ")"),
      code_(code) {}

}  // namespace vpk
