/*
 * Gathers host figures for the folder chooser: the size of the file system holding a path, from
 * one statvfs call, and a count of files, folders and bytes under a folder. It also provides a
 * rename that refuses to replace its target. The tree walk keeps a stack of open folder
 * descriptors, each opened relative to its parent, so no paths are built. It checks the shared
 * stop flag between entries and between folders, so a caller on another thread can end it early.
 */
#include "platform/folder_count.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vpk {

std::optional<VolumeFigures> HostVolumeFigures(const std::string& hostPath) {
    struct statvfs vfs {};
    if (::statvfs(hostPath.c_str(), &vfs) != 0) return std::nullopt;
    VolumeFigures v;
    // f_fsid is truncated to 32 bits to serve as a serial number.
    v.serial = static_cast<std::uint32_t>(vfs.f_fsid);
    v.clusterSize = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    v.totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * v.clusterSize;
    v.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * v.clusterSize;
    // Used bytes count blocks that are not free even to root, so used plus free can fall short of
    // total by the reserved blocks.
    v.usedBytes = static_cast<std::uint64_t>(vfs.f_blocks - vfs.f_bfree) * v.clusterSize;
    return v;
}

TreeCount CountHostTree(const std::string& hostFolder, std::uint64_t clusterSize,
                        const std::atomic<bool>& stop) {
    TreeCount count;
    const int top = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return count;
    struct stat topStat {};
    if (::fstat(top, &topStat) != 0) {
        ::close(top);
        return count;
    }
    // Folders on a device other than this one are counted but not entered.
    const dev_t device = topStat.st_dev;
    const std::uint64_t cluster = clusterSize ? clusterSize : 1;
    // Folders still to list, as open descriptors: each is entered through its parent's descriptor, so
    // a folder swapped for a link meanwhile is refused by O_NOFOLLOW instead of being followed.
    std::vector<int> pending{top};
    while (!pending.empty()) {
        const int fd = pending.back();
        pending.pop_back();
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        while (const dirent* e = ::readdir(dir)) {
            if (stop.load(std::memory_order_relaxed)) break;
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            struct stat st {};
            if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                ++count.folders;
                if (st.st_dev != device) continue;
                const int sub =
                    ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0) pending.push_back(sub);
                continue;
            }
            const auto size = static_cast<std::uint64_t>(st.st_size);
            ++count.files;
            count.bytes += size;
            // Example with 4096-byte clusters: a 5000-byte file takes 8192, a 4096-byte file 4096
            // and an empty file 4096. A cluster size of 0 becomes 1, so onDisk then equals bytes
            // plus one for each empty file.
            count.onDisk += size == 0 ? cluster : (size + cluster - 1) / cluster * cluster;
        }
        ::closedir(dir);
        // When stopped, the descriptors of folders not yet visited are closed here, and complete
        // stays false.
        if (stop.load(std::memory_order_relaxed)) {
            for (int left : pending) ::close(left);
            return count;
        }
    }
    count.complete = true;
    return count;
}

bool RenameNoReplace(const std::string& hostFrom, const std::string& hostTo) {
    if (::renameat2(AT_FDCWD, hostFrom.c_str(), AT_FDCWD, hostTo.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL or ENOSYS mean the flag is not supported, so the code falls back. Any other error,
    // such as EEXIST or ENOENT, is final and returned with errno kept.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: the target is checked just before a plain rename.
    struct stat st {};
    if (::lstat(hostTo.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(hostFrom.c_str(), hostTo.c_str()) == 0;
}

}  // namespace vpk
