// vpkcli restore FIRSTPIECE DESTFOLDER [--mode ...] [--full-path]: joins the pieces of a split container
// back into DESTFOLDER. Pieces on a removable drive are asked for one by one; elsewhere they are
// expected beside the first piece.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "programs/vpkcli/verb_registry.h"
#include "split/backup_file.h"
#include "split/piece_name.h"

namespace {

using namespace vpk;

// The mode name must match one of the five names exactly, case included. With no match, *mode is
// left untouched and false is returned.
bool ParseMode(const std::string& text, TRestoreMode* mode) {
    static const struct {
        const char* name;
        TRestoreMode mode;
    } kModes[] = {{"all", TRestoreMode::rmAll},
                  {"nooverwrite", TRestoreMode::rmNoOverwrite},
                  {"newer", TRestoreMode::rmNewer},
                  {"existing", TRestoreMode::rmExisting},
                  {"existingnewer", TRestoreMode::rmExistingNewer}};
    for (const auto& m : kModes) {
        if (text == m.name) {
            *mode = m.mode;
            return true;
        }
    }
    return false;
}

int RunRestore(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    TRestoreMode mode = TRestoreMode::rmAll;
    bool fullPath = false;
    // Options may come anywhere among the positionals. A --mode with nothing after it falls to the
    // "--" branch and is reported as an unknown option. Arguments with a single dash count as
    // positionals.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--mode" && i + 1 < args.size()) {
            if (!ParseMode(args[++i], &mode)) {
                std::fprintf(
                    stderr, "vpkcli restore: --mode is all, nooverwrite, newer, existing or existingnewer\n");
                return cli::kExitUsage;
            }
        } else if (args[i] == "--full-path") {
            fullPath = true;
        } else if (args[i].rfind("--", 0) == 0) {
            std::fprintf(stderr, "vpkcli restore: unknown option %s\n", args[i].c_str());
            return cli::kExitUsage;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: vpkcli restore FIRSTPIECE DESTFOLDER [--mode MODE] [--full-path]\n");
        return cli::kExitUsage;
    }
    // The error messages below show the path as typed, not this converted form.
    const std::string firstPiece = cli::ArgumentPath(positional[0]);
    const std::string dest = cli::ArgumentPath(positional[1]);
    if (!Fs().FileExists(firstPiece)) {
        std::fprintf(stderr, "vpkcli restore: %s is not a file\n", positional[0].c_str());
        return cli::kExitFailure;
    }
    // A piece is asked for on a dialog only when the virtual path begins with a drive letter and a
    // colon and that drive is removable. Otherwise the pieces must already sit beside the first
    // piece.
    const bool removable = firstPiece.size() > 1 && firstPiece[1] == ':' &&
                           Fs().TypeOfDrive(firstPiece[0]) == DriveType::Removable;
    // Progress is drawn only when stderr is a terminal, so a redirected log is not filled with
    // carriage-return updates.
    const bool showProgress = isatty(STDERR_FILENO) != 0;

    TBackupFile backup;
    backup.RestoreMode = mode;
    backup.RestoreFullPath = fullPath;
    std::vector<std::string> restored;
    // The leading "\r" redraws the percentage on the same line.
    backup.OnProgress = [&](TBackupFile&, const std::string&, TPercentage percent, bool&) {
        if (showProgress) std::fprintf(stderr, "\r%3d %%", percent);
    };
    // Only consecutive repeats of a name are dropped, so a file reported several times in a row is
    // listed once. The names are printed after the run, away from the progress line.
    backup.OnFileRestored = [&](TBackupFile&, std::string& name, File&) {
        if (restored.empty() || restored.back() != name) restored.push_back(name);
    };
    // PieceName derives the name of piece number disk from the first piece. On a fixed drive, go
    // stays as passed when the piece exists and becomes false when it is missing. On a removable
    // drive, go is true only when the dialog's Ask returns 1.
    backup.OnNeedDisk = [&](TBackupFile&, std::uint16_t disk, bool& go) {
        const std::string piece = split::PieceName(firstPiece, disk);
        if (!removable) {
            // Nobody can bring a missing piece to a fixed disk: stop instead of asking forever.
            if (!Fs().FileExists(piece)) {
                // When progress is shown, the leading newline ends the progress line before the
                // message.
                std::fprintf(stderr, "%svpk restore: piece %d (%s) is missing\n", showProgress ? "\n" : "",
                             disk, piece.c_str());
                go = false;
            }
            return;
        }
        DialogRequest request;
        request.caption = "vpkcli restore";
        request.lines = {"Insert the disk holding piece " + std::to_string(disk) + " (" + piece +
                         ") and press OK."};
        request.buttons = {"OK", "Cancel"};
        go = Dialogs::Current().Ask(request) == 1;
    };
    // The error message is followed by the sender's ErrorDetail, after a colon, only when that
    // detail is not empty.
    backup.OnError = [&](TBackupFile& sender, std::int32_t, const std::string& message) {
        std::fprintf(stderr, "%svpk restore: %s%s%s\n", showProgress ? "\n" : "", message.c_str(),
                     sender.ErrorDetail().empty() ? "" : ": ", sender.ErrorDetail().c_str());
    };
    // The restored names are printed even when the run fails, so a partial restore is visible. The
    // count line is printed only on success.
    const bool ok = backup.RestoreFiles(firstPiece, dest);
    if (showProgress) std::fprintf(stderr, "\n");
    for (const auto& name : restored) std::printf("%s\n", name.c_str());
    if (!ok) return cli::kExitFailure;
    std::printf("%d of %d file%s restored\n", backup.FilesDone(), backup.FileCount(),
                backup.FileCount() == 1 ? "" : "s");
    return cli::kExitOk;
}

// The usage text lists the five names ParseMode accepts.
const cli::VerbRegistration kRestore{
    "restore", "FIRSTPIECE DESTFOLDER [--mode all|nooverwrite|newer|existing|existingnewer] [--full-path]",
    "Join the pieces of a split file back into DESTFOLDER", RunRestore};

}  // namespace
