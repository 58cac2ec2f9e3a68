// SETUP.EXE: the restore helper the split window puts beside the first piece of a split set. Run from
// that disk on a machine without this system, it finds the set beside itself (or takes a first piece),
// asks on the terminal for the folder to restore into (or takes --dir), asks for each next piece that
// is not at hand, and restores with the restore window's rule: every file replaced, each written under
// a temporary name and renamed over its target once whole.
//
// Exit status: 0 restored, 1 failed, 2 declined (the user said no, or the input ended).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "split/backup_file.h"
#include "split/piece_name.h"
#include "split/restore_session.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kDeclined = 2;

constexpr const char* kUsage =
    "usage: SETUP.EXE [--dir FOLDER] [FIRSTPIECE]\n"
    "Restores the split file whose pieces (name.001, name.002, ...) lie beside this program, or the set\n"
    "of FIRSTPIECE, into FOLDER (asked when not given). A piece that is not at hand is asked for: insert\n"
    "the disk holding it and press Enter.\n"
    "exit status: 0 restored, 1 failed, 2 declined\n";

// One line of the user's input; nullopt at its end.
std::optional<std::string> Ask(const std::string& prompt) {
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    std::string line;
    for (int c = std::fgetc(stdin); c != '\n'; c = std::fgetc(stdin)) {
        if (c == EOF) {
            if (line.empty()) return std::nullopt;
            break;
        }
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string ProgramFolder() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return ".";
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Absolute(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::vector<char> buffer(4096);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return path;
    return std::string(buffer.data()) + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dest;
    std::string firstPiece;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kDone;
        }
        if (arg == "--dir" && i + 1 < argc) {
            dest = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && firstPiece.empty()) {
            firstPiece = Absolute(arg);
        } else {
            std::fputs(kUsage, stderr);
            return kFailed;
        }
    }

    if (firstPiece.empty()) {
        const std::string folder = ProgramFolder();
        std::vector<std::string> found;
        for (const auto& name : vpk::split::FindFirstPieces(folder)) {
            if (name.find('\\') == std::string::npos) found.push_back(folder + "/" + name);
        }
        if (found.empty()) {
            std::fprintf(stderr, "SETUP.EXE: no first piece (a name ending in .001) beside %s\n",
                         folder.c_str());
            return kFailed;
        }
        firstPiece = found.front();
        if (found.size() > 1) {
            for (std::size_t i = 0; i < found.size(); ++i)
                std::fprintf(stderr, "  %zu  %s\n", i + 1, found[i].c_str());
            const auto answer = Ask("Which set shall be restored (number)? ");
            if (!answer || answer->empty()) return kDeclined;
            const std::size_t chosen = std::strtoul(answer->c_str(), nullptr, 10);
            if (chosen < 1 || chosen > found.size()) return kDeclined;
            firstPiece = found[chosen - 1];
        }
    }
    if (!vpk::Fs().FileExists(firstPiece)) {
        std::fprintf(stderr, "SETUP.EXE: %s is not a file\n", firstPiece.c_str());
        return kFailed;
    }
    std::fprintf(stderr, "Split file: %s\n", firstPiece.c_str());
    if (dest.empty()) {
        const auto answer = Ask("Restore into which folder (empty: stop)? ");
        if (!answer || answer->empty()) return kDeclined;
        dest = *answer;
    }
    dest = Absolute(dest);
    if (dest.back() != '/') dest += '/';
    if (!vpk::Fs().FolderExists(dest) && !vpk::Fs().CreateFolderChain(dest)) {
        std::fprintf(stderr, "SETUP.EXE: cannot create the folder %s\n", dest.c_str());
        return kFailed;
    }

    vpk::TBackupFile backup;
    backup.RestoreMode = vpk::TRestoreMode::rmAll;
    backup.RestoreFullPath = false;
    bool declined = false;
    std::string restored;
    backup.OnFileRestored = [&](vpk::TBackupFile&, std::string& name, vpk::File&) { restored = name; };
    backup.OnNeedDisk = [&](vpk::TBackupFile&, std::uint16_t piece, bool& go) {
        const std::string next = vpk::split::PieceName(firstPiece, piece);
        // Asked until the piece is there or the user gives up: a disk may be slow to appear.
        while (!vpk::Fs().FileExists(next)) {
            const auto answer = Ask("Insert the disk holding piece " + std::to_string(piece) + " (" + next +
                                    ") and press Enter, or type q to stop: ");
            if (!answer || *answer == "q" || *answer == "Q") {
                declined = true;
                go = false;
                return;
            }
        }
        go = true;
    };
    backup.OnError = [](vpk::TBackupFile& sender, std::int32_t, const std::string& message) {
        std::fprintf(stderr, "SETUP.EXE: %s%s%s\n", message.c_str(), sender.ErrorDetail().empty() ? "" : ": ",
                     sender.ErrorDetail().c_str());
    };
    bool ok = false;
    try {
        ok = backup.RestoreFiles(firstPiece, dest);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "SETUP.EXE: %s\n", e.what());
        return kFailed;
    }
    if (!backup.UnfinishedFile().empty())
        std::fprintf(stderr, "SETUP.EXE: %s was not restored; what stood there is kept\n",
                     backup.UnfinishedFile().c_str());
    if (declined) return kDeclined;
    if (!ok) return kFailed;
    std::printf("%s restored\n", restored.c_str());
    return kDone;
}
