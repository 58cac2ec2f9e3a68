/*
 * Collects links and folders during extraction and applies them in Finish. Each link is made under
 * a temporary name in the same folder and renamed onto its path. Folders are then opened without
 * following links and given their modes and times, longest path first. Finish empties both lists,
 * so a second call repeats nothing.
 */
#include "engine/unziplib/deferred_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace vpk::zip {

void DeferredEntries::AddLink(std::string hostPath, std::string target, std::int64_t mtime) {
    links_.push_back({std::move(hostPath), std::move(target), mtime});
}

void DeferredEntries::AddFolder(std::string hostPath, std::int64_t mtime,
                                std::optional<std::uint32_t> permissions) {
    folders_.push_back({std::move(hostPath), mtime, permissions});
}

int DeferredEntries::Finish(const std::function<void(const std::string&, const std::string&)>& failed) {
    static std::atomic<unsigned> counter{0};
    int made = 0;
    for (const Link& link : links_) {
        const auto cut = link.host.rfind('/');
        // Example: "a/b" in process 42 becomes "a/.vpk-42-0.lnk" on the first call. A name without
        // '/' gives npos + 1, which is 0, so the temporary name sits in the current folder.
        const std::string temp = link.host.substr(0, cut + 1) + ".vpk-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + ".lnk";
        struct stat st {};
        if (::lstat(link.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            failed(link.host, "a folder of that name is there");
            continue;
        }
        // Made beside it and renamed over it: an existing file or link is replaced, never followed.
        if (::symlink(link.target.c_str(), temp.c_str()) != 0) {
            failed(link.host, std::strerror(errno));
            continue;
        }
        const timespec times[2] = {{static_cast<time_t>(link.mtime), 0},
                                   {static_cast<time_t>(link.mtime), 0}};
        ::utimensat(AT_FDCWD, temp.c_str(), times, AT_SYMLINK_NOFOLLOW);
        if (::rename(temp.c_str(), link.host.c_str()) != 0) {
            const int error = errno;
            ::unlink(temp.c_str());
            failed(link.host, std::strerror(error));
            continue;
        }
        ++made;
    }
    // Deepest first: a folder's time is set after everything inside it.
    std::stable_sort(folders_.begin(), folders_.end(),
                     [](const Folder& a, const Folder& b) { return a.host.size() > b.host.size(); });
    for (const Folder& folder : folders_) {
        // O_NOFOLLOW leaves a link standing at a folder's path untouched. A folder that cannot be
        // opened is skipped without a report.
        const int fd = ::open(folder.host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (folder.permissions) ::fchmod(fd, *folder.permissions);
        const timespec times[2] = {{static_cast<time_t>(folder.mtime), 0},
                                   {static_cast<time_t>(folder.mtime), 0}};
        ::futimens(fd, times);
        ::close(fd);
    }
    links_.clear();
    folders_.clear();
    return made;
}

}  // namespace vpk::zip
