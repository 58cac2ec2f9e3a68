/*
 * Collects the files that path specifications select for a container, in the order they are found.
 * Add splits off a trailing recursive switch, turns the path into a full folder and a mask, and
 * hands both to AddFolder. When recursive, AddFolder walks the visible sub-folders depth first
 * before it matches the mask in the folder itself. Each match passes through Take, which drops the
 * container and, in incremental mode, files without the archive bit. Take also records the device
 * and inode pairs already taken, so a file reached twice is listed once.
 */
#include "split/file_selection.h"

#include <filesystem>

#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vpk::split {

namespace {

// Strips blanks and tabs at both ends, and an all-blank text gives an empty view. Example: "
// a.txt /s\t" becomes "a.txt /s".
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The host folder with links resolved, so a link back up the tree is not walked again.
std::string CanonicalHostFolder(const std::string& folder) {
    const auto host = Fs().ToHost(folder);
    // A folder with no host form is compared by its virtual spelling, and a host path that cannot
    // be resolved is used unresolved.
    if (!host) return folder;
    std::error_code ec;
    auto canonical = std::filesystem::canonical(*host, ec);
    return ec ? *host : canonical.string();
}

}  // namespace

FileSelection::FileSelection(std::string_view containerName, bool incrementalOnly)
    : container_(Fs().FullPath(containerName)), incrementalOnly_(incrementalOnly) {}

bool FileSelection::SplitRecursiveSwitch(std::string_view specification, std::string* rest) {
    std::string_view text = Trim(specification);
    // Example: in "C:\docs\*.txt /s" the part before "/s" ends in a blank, so the switch counts
    // and *rest is "C:\docs\*.txt". In "a/b/s" the part before, "a/b", holds a '/' and is not set
    // off, so false is returned and the whole text stays the path. In "x/s" the part before holds
    // no '/', so the switch counts.
    const bool endsWithSwitch =
        text.size() >= 2 && text[text.size() - 2] == '/' && (text.back() == 's' || text.back() == 'S');
    if (endsWithSwitch) {
        std::string_view before = text.substr(0, text.size() - 2);
        const bool setOff = !before.empty() && (before.back() == ' ' || before.back() == '\t');
        if (setOff || before.find('/') == std::string_view::npos) {
            *rest = std::string(Trim(before));
            return true;
        }
    }
    *rest = std::string(text);
    return false;
}

void FileSelection::Add(std::string_view specification) {
    std::string path;
    const bool recursive = SplitRecursiveSwitch(specification, &path);
    // An empty path (a blank specification, or "/s" alone) and a path with no full form select
    // nothing.
    if (path.empty()) return;
    const std::string full = Fs().FullPath(path);
    if (full.empty()) return;
    // A full path with no separator has no folder part and selects nothing. The folder keeps its
    // trailing separator so names are appended directly, and a path ending in a separator gets the
    // mask "*.*".
    const auto cut = full.find_last_of("\\/");
    if (cut == std::string::npos) return;
    std::string folder = full.substr(0, cut + 1);
    std::string mask = full.substr(cut + 1);
    if (mask.empty()) mask = "*.*";
    // Holds the canonical folders of the current recursion chain only, not every folder visited.
    std::set<std::string> foldersOnPath;
    AddFolder(folder, mask, recursive, foldersOnPath);
}

void FileSelection::AddFolder(const std::string& folder, const std::string& mask, bool recursive,
                              std::set<std::string>& foldersOnPath) {
    if (recursive) {
        const std::string canonical = CanonicalHostFolder(folder);
        // A folder already on the chain, such as a link back up the tree, ends this branch, its
        // own files included. Because it is erased again after its sub-folders, a folder reached a
        // second time through a side branch is still walked; Take removes the duplicate files.
        if (!foldersOnPath.insert(canonical).second) return;
        FileFinder subfolders(folder + "*.*", kAttrDirectory);
        FindEntry entry;
        while (subfolders.Next(entry)) {
            if ((entry.attributes & kAttrDirectory) == 0) continue;
            // Hidden and system folders, and the "." and ".." entries, are not descended into;
            // sub-folders are joined with a backslash.
            if ((entry.attributes & (kAttrHidden | kAttrSystem)) != 0) continue;
            if (entry.name == "." || entry.name == "..") continue;
            AddFolder(folder + entry.name + "\\", mask, true, foldersOnPath);
        }
        foldersOnPath.erase(canonical);
    }
    // The folder's own files are matched only after all its sub-folders, so sub-folder files come
    // first in files_. Directory entries that fit the mask are skipped.
    FileFinder files(folder + mask, kAttrHidden | kAttrSystem | kAttrReadOnly | kAttrArchive);
    FindEntry entry;
    while (files.Next(entry)) {
        if ((entry.attributes & kAttrDirectory) != 0) continue;
        Take(folder + entry.name, entry.attributes);
    }
}

void FileSelection::Take(const std::string& name, unsigned attributes) {
    // Names are kept as spelled: two files whose names differ only in case are two files. The
    // container is recognised by its host file, whatever spelling reaches it.
    if (SameText(name, container_) && (name == container_ || Fs().SameFile(name, container_))) return;
    if (incrementalOnly_ && (attributes & kAttrArchive) == 0) return;
    // A file reached twice (two specifications, two spellings of a folder, a hard link) is taken once.
    const auto info = Fs().Stat(name);
    // A file whose status cannot be read is not recorded in taken_, so it is kept every time it is
    // reached.
    if (info && !taken_.insert({info->device, info->inode}).second) return;
    files_.push_back(name);
}

}  // namespace vpk::split
