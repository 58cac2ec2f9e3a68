/*
 * Names the kind of a special file from its host mode and turns a symbolic link into an entry of
 * its own. DescribeLink checks with lstat that the path is still a link, reads its target with
 * readlink, and stores that target text as the file's data, with the link's own mode and time and
 * the folder mark cleared.
 */
#include "engine/ziplib/host_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/file_system.h"

namespace vpk::zip {

const char* SpecialFileKind(std::uint32_t hostMode) {
    if (S_ISFIFO(hostMode)) return "a named pipe";
    if (S_ISSOCK(hostMode)) return "a socket";
    if (S_ISCHR(hostMode)) return "a character device";
    if (S_ISBLK(hostMode)) return "a block device";
    return nullptr;
}

bool DescribeLink(SourceFile& file) {
    struct stat st {};
    if (::lstat(file.hostPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    // A link's st_size is its target length; 255 is used when it reports none, and the extra byte
    // tells a target that fits from one cut short.
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    for (;;) {
        const ssize_t n = ::readlink(file.hostPath.c_str(), target.data(), target.size());
        if (n < 0) return false;
        // A result shorter than the buffer means the whole target was read.
        if (static_cast<std::size_t>(n) < target.size()) {
            file.linkTarget.assign(target.data(), static_cast<std::size_t>(n));
            break;
        }
        target.resize(target.size() * 2);  // changed meanwhile to a longer target
    }
    file.mode = st.st_mode;
    file.mtime = st.st_mtim.tv_sec;
    file.dosDateTime = DosDateTimeFromUnix(file.mtime);
    file.size = file.linkTarget.size();
    file.attributes &= ~kAttrDirectory;
    return true;
}

}  // namespace vpk::zip
