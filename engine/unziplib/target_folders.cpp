/*
 * Maps drive-letter, backslash virtual paths to host paths case-blind, caching one listing per
 * folder so each folder is scanned once. HostPath and Make go through Resolve, which walks up to
 * the drive root recursively, looks each name up in its parent's listing through Spelling, and
 * stores the result with Remember. Make adds each folder it creates to its parent's listing, and
 * Created adds each new file, so later lookups agree with the disk without scanning it again.
 * Confine should come before any lookup, since the link check in Resolve compares against its
 * value. PendingFile writes a file privately and makes it visible only in Commit.
 */
#include "engine/unziplib/target_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_system.h"
#include "platform/host_path.h"
#include "platform/platform_error.h"
#include "platform/text_codec.h"

namespace vpk::zip {
namespace {

// Reads errno as it stands, so call it before anything else that can change errno.
std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

// Both sets are cleared as well as names, so a second listing after EEXIST in Make starts fresh. A
// folder whose listing fails keeps read false and its missing flag unchanged.
void TargetFolders::List(Folder& folder) {
    folder.names.clear();
    folder.caseTwins.clear();
    folder.filesMade.clear();
    DIR* dir = ::opendir(folder.host.c_str());
    folder.read = dir != nullptr;
    if (!dir) return;
    folder.missing = false;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // For "a.txt" and "A.TXT", the key "A.TXT" keeps "A.TXT" (the smaller in byte order), and
        // both spellings go into caseTwins.
        auto [slot, inserted] = folder.names.emplace(UpperCase(name), name);
        if (inserted) continue;
        folder.caseTwins.insert(slot->second);
        folder.caseTwins.insert(name);
        if (name < slot->second) slot->second = name;
    }
    ::closedir(dir);
}

const std::string* TargetFolders::Spelling(const Folder& folder, const std::string& name) {
    // Files made since the listing match only as spelled, so "a.txt" made here never answers for
    // "A.TXT".
    if (const auto made = folder.filesMade.find(name); made != folder.filesMade.end()) return &*made;
    const auto it = folder.names.find(UpperCase(name));
    if (it == folder.names.end()) return nullptr;
    // Names differing only in case: the one spelled as given, as path resolution takes it.
    if (const auto twin = folder.caseTwins.find(name); twin != folder.caseTwins.end()) return &*twin;
    return &it->second;
}

// Element references of an unordered_map survive rehashing, so the pointer kept in byHost_ stays
// valid as more folders are added.
TargetFolders::Folder& TargetFolders::Remember(const std::string& key, Folder folder) {
    auto& stored = folders_[key] = std::move(folder);
    byHost_[stored.host] = &stored;
    return stored;
}

// Example: "C:\a\b" resolves "C:\a" first, then the drive root "C:\". The drive root, and any
// folder whose parent cannot be read, are mapped through Fs().ToHost instead.
TargetFolders::Folder* TargetFolders::Resolve(const std::string& virtualFolder) {
    const std::string key = UpperCase(virtualFolder);
    if (auto it = folders_.find(key); it != folders_.end()) return &it->second;
    const auto cut = virtualFolder.rfind('\\');
    Folder* parent = nullptr;
    if (cut != std::string::npos && cut > 2)
        parent = Resolve(virtualFolder.substr(0, cut));
    else if (cut == 2 && virtualFolder.size() > 3)
        parent = Resolve(virtualFolder.substr(0, 3));
    Folder folder;
    // A parent known missing has no names, so every folder below it is also marked missing without
    // touching the disk.
    if (parent && (parent->read || parent->missing)) {
        // The folders are listed as the host spells them (':' and '\\' included).
        const std::string name = host::HostNameOf(virtualFolder.substr(cut + 1));
        const std::string* spelled = Spelling(*parent, name);
        folder.host = (parent->host == "/" ? "/" : parent->host + "/") + (spelled ? *spelled : name);
        if (!spelled) {
            folder.missing = true;
            // A missing folder is remembered without a listing and without the link check, since
            // nothing is there yet.
            return &Remember(key, std::move(folder));
        }
    } else {
        const auto host = Fs().ToHost(virtualFolder);
        if (!host) return nullptr;
        folder.host = *host;
    }
    // Below the extraction folder a link (or anything but a folder) is never gone through, so no
    // entry can be written outside it, whoever made the link.
    if (key.size() > confinedTo_.size() + 1 && key.starts_with(confinedTo_) &&
        key[confinedTo_.size()] == '\\') {
        struct stat st {};
        // lstat does not follow a link, so a link to a folder counts as not a folder here.
        if (::lstat(folder.host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return nullptr;
    }
    List(folder);
    return &Remember(key, std::move(folder));
}

void TargetFolders::Confine(const std::string& virtualFolder) {
    // Example: "C:\Out\\" becomes "C:\OUT". Resolve then checks "C:\OUT\X" because it is longer
    // than 7 characters, starts with "C:\OUT" and has '\' at index 6.
    confinedTo_ = UpperCase(virtualFolder);
    while (confinedTo_.size() > 3 && confinedTo_.back() == '\\') confinedTo_.pop_back();
    if (confinedTo_.size() == 3) confinedTo_.pop_back();  // "C:\" → "C:", so "C:\x" lies below it
}

std::optional<std::string> TargetFolders::HostPath(const std::string& virtualPath, bool* listed) {
    const auto cut = virtualPath.rfind('\\');
    if (cut == std::string::npos) return std::nullopt;
    // A cut at index 2 means the file sits in the drive root, whose key keeps its backslash
    // ("C:\").
    Folder* folder = Resolve(cut == 2 ? virtualPath.substr(0, 3) : virtualPath.substr(0, cut));
    if (!folder) return std::nullopt;
    const std::string name = host::HostNameOf(virtualPath.substr(cut + 1));
    const std::string* spelled = Spelling(*folder, name);
    // In an unreadable folder that is not known missing, any name may exist, so listed is true and
    // the caller looks at the disk.
    if (listed) *listed = (!folder->read && !folder->missing) || spelled;
    return (folder->host == "/" ? "/" : folder->host + "/") + (spelled ? *spelled : name);
}

std::optional<std::string> TargetFolders::Make(const std::string& virtualFolder) {
    Folder* folder = Resolve(virtualFolder);
    if (!folder) return std::nullopt;
    if (folder->read) return folder->host;
    struct stat st {};
    // A folder that exists but could not be listed is still used when stat sees a directory.
    if (!folder->missing && ::stat(folder->host.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? std::optional(folder->host) : std::nullopt;  // there, unreadable
    const auto cut = virtualFolder.rfind('\\');
    if (cut == std::string::npos || virtualFolder.size() <= 3) return std::nullopt;  // no drive root
    const std::string parentFolder = virtualFolder.substr(0, cut == 2 ? 3 : cut);
    // Parents are made first, so the levels are created top down.
    if (!Make(parentFolder)) return std::nullopt;
    if (::mkdir(folder->host.c_str(), 0777) == 0) {
        folder->read = true;  // new, so empty
        folder->missing = false;
    } else if (errno == EEXIST) {
        List(*folder);  // made meanwhile by someone else
        if (!folder->read) return std::nullopt;
    } else {
        return std::nullopt;
    }
    std::string name;
    // The new folder is added to its parent's listing, so a later Spelling finds it without a
    // rescan.
    if (Folder* parent = Parent(folder->host, &name)) parent->names.emplace(UpperCase(name), name);
    return folder->host;
}

TargetFolders::Folder* TargetFolders::Parent(const std::string& hostPath, std::string* name) {
    const auto cut = hostPath.rfind('/');
    // The top-level "/" has its cut at 0, so it is looked up as "/" rather than as an empty
    // string.
    const auto it = byHost_.find(cut == 0 ? "/" : hostPath.substr(0, cut));
    if (it == byHost_.end()) return nullptr;
    *name = hostPath.substr(cut + 1);
    return it->second;
}

void TargetFolders::Created(const std::string& hostPath) {
    std::string name;
    if (Folder* folder = Parent(hostPath, &name)) folder->filesMade.insert(std::move(name));
}

PendingFile::PendingFile(const std::string& hostTarget, bool replacing) : target_(hostTarget) {
    // Private until its contents and final mode are in place: a key being restored is never readable
    // by others, not even half written. O_EXCL never follows a link at the target's name.
    if (!replacing) {
        // Mode 0600 keeps the file private until Commit applies the final mode. Setting temp_ to
        // the target lets the destructor remove a file that was never committed.
        fd_ = ::open(hostTarget.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            temp_ = hostTarget;
            return;
        }
        // EEXIST means something appeared at the name since it was listed, so the file is written
        // under a temporary name and renamed over it.
        if (errno != EEXIST) throw PlatformError(SystemError("cannot create", hostTarget));
    }
    static std::atomic<unsigned> counter{0};
    const auto cut = hostTarget.rfind('/');
    // The temporary file sits beside the target, so rename stays within one file system.
    const std::string folder = hostTarget.substr(0, cut == std::string::npos ? 0 : cut + 1);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        // The process id and a shared counter keep names distinct between processes and between
        // threads, and O_EXCL retries on a clash up to 100 times.
        temp_ = folder + ".vpk-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        // The message is built before temp_ is cleared, while errno still holds the failure from
        // open.
        const std::string message = SystemError("cannot create a file beside", hostTarget);
        temp_.clear();
        throw PlatformError(message);
    }
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    // temp_ is cleared only by Commit, so an uncommitted file, whether created in place or under a
    // temporary name, is removed.
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void PendingFile::Write(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // write may take only part of the buffer; the loop resumes after what was written and
        // retries when interrupted by a signal.
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw PlatformError(SystemError("cannot write", target_));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void PendingFile::Commit(std::int64_t mtime, std::optional<std::uint32_t> permissions) {
    // Sets both the access and modification times to mtime, in whole seconds.
    const timespec times[2] = {{static_cast<time_t>(mtime), 0}, {static_cast<time_t>(mtime), 0}};
    ::futimens(fd_, times);
    ::fchmod(fd_, permissions ? *permissions : DefaultFileMode());
    const int rc = ::close(fd_);
    // fd_ is reset before any throw, so the destructor neither closes it again nor leaves the
    // temporary name behind.
    fd_ = -1;
    if (rc != 0) throw PlatformError(SystemError("cannot write", target_));
    if (temp_ != target_ && ::rename(temp_.c_str(), target_.c_str()) != 0)
        throw PlatformError(SystemError("cannot replace", target_));
    // Once cleared, the destructor leaves the committed file in place.
    temp_.clear();
}

std::uint32_t DefaultFileMode() {
    // Read once from the kernel's own record: umask() would have to be set to be read, which races
    // with the workers creating files.
    static const std::uint32_t mode = [] {
        // Stays 022 when the status file or its "Umask:" line cannot be read. Example: umask 027
        // gives 0666 & ~027 = 0640.
        std::uint32_t mask = 022;
        if (FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
            std::fclose(status);
        }
        return 0666u & ~mask;
    }();
    return mode;
}

std::optional<std::int64_t> HostFileTime(const std::string& hostPath) {
    // The name itself: a link at the target is replaced, never written through.
    struct stat st {};
    if (::lstat(hostPath.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    // Whole seconds only, matching the precision that Commit sets.
    return st.st_mtim.tv_sec;
}

}  // namespace vpk::zip
