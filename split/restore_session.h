#pragma once
// What the restore window does, without the window: the search for first pieces, the restore with
// its disk requests, the offer to open the restored file and the run-log lines.
#include <functional>
#include <string>
#include <vector>

#include "split/backup_file.h"
#include "split/cut_session.h"

namespace vpk::split {

// The first pieces ("*.001") in folder and its subfolders, as names relative to folder
// ("sub\\big.001"), sorted. Links to folders are not followed; a missing folder gives none.
std::vector<std::string> FindFirstPieces(const std::string& folder);

class RestoreSession {
  public:
    explicit RestoreSession(ToolHost host);

    // Restores the set of firstPiece into destFolder: true only when every file came back whole.
    // With runAfter, a complete restore offers to open the restored file with openFile.
    bool Restore(const std::string& firstPiece, const std::string& destFolder, bool runAfter);
    bool Running() const { return backup_.IsBusy() || running_; }
    void Stop();
    // The full name of the last file restored.
    const std::string& LastRestored() const { return lastRestored_; }

    std::function<void(int percent)> onProgress;
    std::function<void(const std::string& title)> onTitle;
    // Opens a restored file as a document (the desktop's handler); false when it could not.
    std::function<bool(const std::string& file)> openFile;

  private:
    std::string Text(std::string_view key) const { return host_.text(key); }
    std::string Button(std::string_view key) const { return host_.button(key); }
    void NeedDisk(std::uint16_t piece, bool& continueRun);

    ToolHost host_;
    TBackupFile backup_;
    std::string firstPiece_;
    std::string lastRestored_;
    bool running_ = false;
    bool stopped_ = false;
};

}  // namespace vpk::split
