#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/file_system.h"
#include "platform/host_path.h"
#include "platform/text_codec.h"

namespace vpk {

FileFinder::FileFinder(std::string_view spec, std::uint32_t attributeMask) {
    const std::size_t cut = spec.find_last_of("\\/");
    std::string folder;
    std::string_view pattern;
    if (cut != std::string_view::npos) {
        folder = std::string(spec.substr(0, cut + 1));
        pattern = spec.substr(cut + 1);
    } else if (spec.size() >= 2 && spec[1] == ':') {
        folder = std::string(spec.substr(0, 2));
        pattern = spec.substr(2);
    } else {
        folder = Fs().CurrentFolder();
        pattern = spec;
    }
    const auto host = Fs().ToHost(folder);
    if (host) folderFound_ = ListHostFolder(*host, pattern, attributeMask, entries_);
}

bool ListHostFolder(const std::string& hostFolder, std::string_view pattern, std::uint32_t attributeMask,
                    std::vector<FindEntry>& entries) {
    DIR* dir = ::opendir(hostFolder.c_str());
    if (!dir) return false;
    // Entries whose hidden, system or directory bit the mask does not ask for are left out.
    const std::uint32_t excluded =
        ~attributeMask & (kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolume);
    const std::string prefix = hostFolder == "/" ? "/" : hostFolder + "/";
    const std::size_t first = entries.size();
    while (dirent* e = ::readdir(dir)) {
        // Listed (and matched) by its virtual spelling: a host name holding ':' or '\\' is reachable.
        const std::string name = host::VirtualNameOf(e->d_name);
        if (name == "." || name == ".." || pattern.empty() || !WildcardMatch(pattern, name)) continue;
        // Looked up from the open folder, not walked again from the root for every name.
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const std::uint32_t hostMode = st.st_mode;
        // A link is described by what it points to (a dangling one by itself).
        if (S_ISLNK(st.st_mode)) {
            struct stat target {};
            if (::fstatat(::dirfd(dir), e->d_name, &target, 0) == 0) st = target;
        }
        FindEntry entry;
        entry.hostMode = hostMode;
        entry.attributes = host::AttributesOf(prefix + e->d_name, st);
        if (entry.attributes & excluded) continue;
        entry.name = name;
        entry.hostName = e->d_name;
        entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
        entry.mtime = st.st_mtim.tv_sec;
        entry.dosDateTime = DosDateTimeFromUnix(entry.mtime);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // The host lists in no particular order; a stable, case-blind order keeps runs repeatable.
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
              [](const FindEntry& a, const FindEntry& b) {
                  const int c = CompareText(a.name, b.name);
                  return c != 0 ? c < 0 : a.name < b.name;
              });
    return true;
}

bool FileFinder::Next(FindEntry& entry) {
    if (next_ >= entries_.size()) return false;
    entry = std::move(entries_[next_++]);  // each entry is handed out once
    return true;
}

}  // namespace vpk
