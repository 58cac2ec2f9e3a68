/*
 * Finds the first pieces of split sets under a folder and runs one restore of a set through the
 * backup component, turning its progress, disk and file-restored events into callbacks, dialogs
 * and run-log lines. The constructor wires those events once; Restore sets per-run state, calls
 * RestoreFiles and judges the outcome, while NeedDisk is called back from inside that call for
 * each further piece.
 */
#include "split/restore_session.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "split/backup_error.h"
#include "split/piece_name.h"

namespace vpk::split {

namespace {

// A host path (the restore program's) keeps its own separator.
char SeparatorOf(const std::string& folder) {
    return !folder.empty() && folder.front() == '/' ? '/' : '\\';
}

// Walks one folder level and recurses into subfolders, so folder must already end in its
// separator. The relative prefix always uses '\\' whatever the host separator, so a hit two levels
// down reads "a\\b\\x.001".
void SearchFolder(const std::string& folder, const std::string& relative, std::vector<std::string>& found) {
    FileFinder finder(folder + "*.*", kAttrAnyFile);
    for (FindEntry entry; finder.Next(entry);) {
        const std::string path = folder + entry.name;
        if ((entry.attributes & kAttrDirectory) != 0) {
            // A link may point back up the tree: only real folders are searched.
            if (!Fs().IsSymbolicLink(path))
                SearchFolder(path + SeparatorOf(folder), relative + entry.name + "\\", found);
        } else if (WildcardMatch("*.001", entry.name)) {
            found.push_back(relative + entry.name);
        }
    }
}

// True only for a full path with a drive letter and ':' at its start on a removable drive; a path
// starting with '/' gives false.
bool RemovablePath(const std::string& path) {
    const std::string full = Fs().FullPath(path);
    return full.size() > 1 && full[1] == ':' && Fs().TypeOfDrive(full[0]) == DriveType::Removable;
}

}  // namespace

std::vector<std::string> FindFirstPieces(const std::string& folder) {
    std::vector<std::string> found;
    if (folder.empty() || !Fs().FolderExists(folder)) return found;
    SearchFolder(WithSeparator(folder), "", found);
    // Compares case-insensitively byte by byte, so "a.001" sorts before "B.001", although raw byte
    // order would put upper case first.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    return found;
}

// The hooks capture this, so the session must outlive any run of backup_. OnFileRestored
// overwrites lastRestored_ for each file, which leaves the last one.
RestoreSession::RestoreSession(ToolHost host) : host_(std::move(host)) {
    backup_.SetBackupMode(TBackupMode::bmAll);
    backup_.CompressionLevel = TCompressionLevel::clFastest;
    backup_.OnProgress = [this](TBackupFile&, const std::string&, TPercentage percent, bool&) {
        if (onProgress) onProgress(percent);
    };
    backup_.OnNeedDisk = [this](TBackupFile&, std::uint16_t piece, bool& go) { NeedDisk(piece, go); };
    backup_.OnFileRestored = [this](TBackupFile&, std::string& name, File&) { lastRestored_ = name; };
}

bool RestoreSession::Restore(const std::string& firstPiece, const std::string& destFolder, bool runAfter) {
    if (Running() || firstPiece.empty() || !Fs().FileExists(firstPiece)) return false;
    running_ = true;
    // Clears running_ on every exit from Restore, including exceptions the catch below does not
    // take.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};
    // firstPiece_ must be set before RestoreFiles, because NeedDisk derives each further piece
    // name from it. Resetting stopped_ keeps a Stop from an earlier run from ending this one.
    firstPiece_ = firstPiece;
    lastRestored_.clear();
    stopped_ = false;
    backup_.RestoreMode = TRestoreMode::rmAll;
    backup_.RestoreFullPath = false;
    const std::string dest = WithSeparator(destFolder);
    if (!dest.empty() && !Fs().FolderExists(dest)) Fs().CreateFolderChain(dest);
    if (onTitle) onTitle(Text("000025"));
    bool ok = false;
    try {
        ok = backup_.RestoreFiles(firstPiece, dest);
        if (onTitle) onTitle(Text("000026"));
    } catch (const std::exception& e) {
        // An unreadable or damaged set: the component closed its files and can run again.
        if (onTitle) onTitle(Text("000570"));
        host_.log(Text("000570") + ": " + e.what());
        Dialogs::Current().Ask({Button("sError"), "#", {"", Text("000570"), e.what()}, {Button("sOk")}});
    }
    // The component's own result is not enough: a stop, or a file left unfinished, also makes the
    // run fail.
    ok = ok && !stopped_ && backup_.UnfinishedFile().empty();
    host_.log(Text("020047") + Text(ok ? "020000" : "020001"));
    if (!ok && !backup_.UnfinishedFile().empty()) host_.log(backup_.UnfinishedFile());
    // The offer needs a successful run, a restored name and an openFile handler. Only answer 1
    // leads to the open, and the log line follows only when openFile reports success.
    if (ok && runAfter && !lastRestored_.empty() && openFile) {
        const int answer =
            Dialogs::Current().Ask({Button("sInformation"),
                                    "!",
                                    {"[ " + lastRestored_ + " ]", Text("020880"), Text("020881")},
                                    {Button("sOk"), Button("sCancel")}});
        if (answer == 1 && openFile(lastRestored_)) host_.log(Text("020048") + lastRestored_);
    }
    return ok;
}

void RestoreSession::Stop() {
    if (!Running()) return;
    // This is set before backup_.Stop, so a disk request that is already waiting sees it and
    // Restore reports failure.
    stopped_ = true;
    backup_.Stop();
}

void RestoreSession::NeedDisk(std::uint16_t piece, bool& continueRun) {
    const std::string label = "( N\xC2\xB0: " + std::to_string(piece) + " )";
    if (stopped_) {
        continueRun = false;
        return;
    }
    const std::string next = PieceName(firstPiece_, piece);
    // A piece that is already on disk needs no prompt, and continueRun is then left as the
    // component passed it.
    if (Fs().FileExists(next)) return;
    if (!RemovablePath(next)) {
        // Nobody brings a missing piece to a fixed disk: the run ends, naming it.
        const std::string line = Text("020892") + " " + next;
        host_.log(line);
        Dialogs::Current().Ask({Button("sError"), "#", {"", line}, {Button("sOk")}});
        continueRun = false;
        return;
    }
    const int answer = Dialogs::Current().Ask({Button("sInformation"),
                                               "!",
                                               {Text("020805") + " " + label, Text("Msg_OkToContinue")},
                                               {Button("sOk"), Button("sCancel")}});
    if (host_.wait) host_.wait(300);
    // stopped_ is checked again after the dialog and the pause, because Stop may have been called
    // meanwhile.
    if (answer != 1 || stopped_) {
        host_.log(Text("020044") + " " + label);
        continueRun = false;
        return;
    }
    continueRun = true;
}

}  // namespace vpk::split
