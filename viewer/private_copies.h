#pragma once
// Copies of archive entries for the desktop: opened read-only with the desktop's handler (double-click
// or Enter) or handed to a file manager by dragging them out. They live in one private folder (mode
// 0700) made for the viewer and removed with everything in it when the viewer closes.
//
// Also the join of numbered volumes: "name.zip.001", ".002" … (a plain byte split) concatenated into
// one archive in that folder.
#include <string>
#include <vector>

#include "engine/zip_engine.h"

namespace vpk::viewer {

class PrivateCopies {
  public:
    // base: the host folder to make the private folder in (empty: the system's temporary folder).
    explicit PrivateCopies(std::string base = {});
    ~PrivateCopies();
    PrivateCopies(const PrivateCopies&) = delete;
    PrivateCopies& operator=(const PrivateCopies&) = delete;

    // The private folder (host path), made on first use; empty when it cannot be made.
    const std::string& Folder();

    // Extracts exactly the given entries (folder names kept) into a fresh sub-folder, read-only copies
    // when asked (to open; a file manager copying dragged files keeps their mode); answers their host
    // paths (empty when nothing was extracted). The engine's extraction settings are put back after it.
    std::vector<std::string> Extract(TZipEngine& engine, const std::vector<int>& entries, bool readOnly);

    // For "x.zip.001" (host path) with its further pieces beside it: the joined archive's host path in
    // the private folder; empty when path is not a first piece or a piece cannot be read.
    std::string JoinVolumes(const std::string& firstPiece);

  private:
    std::string base_;
    std::string folder_;
    int next_ = 0;
};

// Whether a name is the first piece of numbered volumes ("….zip.001", any case).
bool IsFirstVolume(const std::string& name);

}  // namespace vpk::viewer
