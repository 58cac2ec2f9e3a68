#pragma once
// Figures of a host folder tree and of the file system holding it, for the folder chooser.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace vpk {

struct VolumeFigures {
    std::uint32_t serial = 0;       // the file system's id, as a volume serial number
    std::uint64_t clusterSize = 0;  // fragment size: the unit files take on disk
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;  // free to an unprivileged user
    std::uint64_t usedBytes = 0;  // blocks in use × fragment size
};
// nullopt when the file system cannot be asked.
std::optional<VolumeFigures> HostVolumeFigures(const std::string& hostPath);

struct TreeCount {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t bytes = 0;
    std::uint64_t onDisk = 0;  // each file rounded up to whole clusters, an empty file one cluster
    bool complete = false;     // false when stopped or when the folder could not be opened
};
// Counts every file and folder under hostFolder (itself excluded). Symbolic links are counted as the
// small files they are and never followed; folders of another file system (mount points) are counted
// but not entered; unreadable folders are skipped. Stops soon after stop becomes true. May run on any
// thread: it touches nothing but the host folders and its own state.
TreeCount CountHostTree(const std::string& hostFolder, std::uint64_t clusterSize,
                        const std::atomic<bool>& stop);

// Renames a file or folder, never replacing an existing target. False (errno kept) when it fails.
bool RenameNoReplace(const std::string& hostFrom, const std::string& hostTo);

}  // namespace vpk
