#pragma once
// The folder chooser without its window: the figures about a drive or a folder, and the small folder
// manager (create, rename, delete to the trash, the "!_" top-of-listing rename) with its rules.
//
// Drive roots, the program folder and every folder holding it are never renamed or deleted: "C:" is
// the user's home folder and "Z:" the host's "/" on this system.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/folder_count.h"

namespace vpk::wizard {

enum class FolderRefusal {
    None,       // done
    BadName,    // empty, blank, ".", ".." or holding one of / \ : * ? " < > |
    Exists,     // a file or folder of that name is beside it
    Unchanged,  // the new name is the old one ("!_" on a folder not directly under a root)
    Protected,  // a drive root, the program folder or one of its parents
    Missing,    // the folder is not there
    Failed,     // the file system refused (errno kept)
};

// A plain folder name.
bool ValidFolderName(std::string_view name);
// "C:\", "C:", "C:\\" and anything whose host folder is the root of a drive.
bool IsDriveRoot(std::string_view folder);
// Never renamed or deleted: drive roots, the program folder and the folders holding it.
bool IsProtectedFolder(std::string_view folder, std::string_view programFolder);
// The "!_" rule: the name the folder takes (its last part), "!_" put in front or taken away; only a
// folder directly under a drive root changes name.
std::string TopOfListingName(std::string_view folder);

// The share text: r = 100 × part / whole rounded and held within 0..100; "100 − r %" when r < 100,
// else "<1%"; empty when whole is 0.
std::string ShareText(std::uint64_t whole, std::uint64_t part);
// Digits in groups of three with the separator between them.
std::string Grouped(std::uint64_t value, std::string_view separator = " ");

using MessageLookup = std::function<std::string(std::string_view key)>;
// The six information lines: a whole drive (010081…010086) or a folder (010082, 010083, 010087,
// 010088, 010089, 010086).
std::array<std::string, 6> DriveLines(const VolumeFigures& volume, const TreeCount& count,
                                      const MessageLookup& msg);
std::array<std::string, 6> FolderLines(const VolumeFigures& volume, const TreeCount& count,
                                       const MessageLookup& msg);
// The lines before any figure is known: the texts of 010081…010086.
std::array<std::string, 6> BlankLines(const MessageLookup& msg);

// The folder manager, over virtual paths (a final '\' is allowed everywhere).
class FolderManager {
  public:
    explicit FolderManager(std::string programFolder) : programFolder_(std::move(programFolder)) {}
    // Whether the folder is one never renamed or deleted.
    bool Protects(std::string_view folder) const { return IsProtectedFolder(folder, programFolder_); }
    // InsDir: parent + '\' + name. *created gets the new folder's path.
    FolderRefusal Create(std::string_view parent, std::string_view name, std::string* created = nullptr);
    // The rename rule; a change of case only is a rename like any other. *renamed gets the new path.
    FolderRefusal Rename(std::string_view folder, std::string_view newName, std::string* renamed = nullptr);
    // Up1: the "!_" rename.
    FolderRefusal ToggleTop(std::string_view folder, std::string* renamed = nullptr);
    // Deldir: to the trash. None also when it was not there to begin with.
    FolderRefusal Delete(std::string_view folder);

  private:
    std::string programFolder_;
};

}  // namespace vpk::wizard
