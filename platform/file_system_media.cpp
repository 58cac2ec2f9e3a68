// Drives and media: types, disk present, space, volume labels, files in use, eject.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_system.h"
#include "platform/host_path.h"
#include "platform/spawn.h"

namespace vpk {

namespace {

// The extended attribute on a drive's host root that holds its volume label. SetVolumeLabel writes
// it, and VolumeLabel reads it before falling back to the label of the mounted block device.
constexpr const char* kLabelAttribute = "user.vpk.label";

// stat follows links, so a root that is a link to a folder counts as a folder. A missing or
// unreadable path gives false. This is the test for whether a disk is present.
bool IsFolder(const std::string& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The device a mount point is mounted from ("/dev/sdb1"), empty when the folder is no mount point of a
// block device (then the medium is simulated).
std::string MountedDevice(const std::string& hostRoot) {
    char real[PATH_MAX];
    // realpath resolves links and relative parts, so the result can be compared with the absolute
    // mount points in mountinfo. A root that cannot be resolved has no device.
    if (!::realpath(hostRoot.c_str(), real)) return {};
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        // id parent major:minor root mountpoint options [optional…] - fstype source superoptions
        std::istringstream fields(line);
        std::string id, parent, devno, root, mountPoint, field;
        fields >> id >> parent >> devno >> root >> mountPoint;
        if (mountPoint != real) continue;
        // Skips the optional fields, whose number varies, up to the "-" separator. The two fields
        // after it are the file system type and the mount source.
        while (fields >> field && field != "-") {
        }
        std::string type, source;
        fields >> type >> source;
        // Only a source under /dev/ counts as a block device. A mount of tmpfs, overlay and the
        // like gives no device, so the loop moves on and ends with an empty result.
        if (source.rfind("/dev/", 0) == 0) return source;
    }
    return {};
}

// /dev/disk/by-label names escape blanks and other bytes as \xNN.
std::string UnescapeLabel(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit(name[i + 2]) &&
            std::isxdigit(name[i + 3])) {
            // The two hex digits after "\x" become one byte, and i skips the three escape
            // characters. For example "MY\x20DISK" becomes "MY DISK".
            out += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string FileSystemLabel(const std::string& device) {
    char real[PATH_MAX];
    if (!::realpath(device.c_str(), real)) return {};
    std::error_code ec;
    // With the error code, a missing /dev/disk/by-label folder ends the loop without throwing and
    // the label is empty. Each entry is a link; the entry whose resolved target equals the
    // resolved device names this device.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/disk/by-label", ec)) {
        char target[PATH_MAX];
        if (::realpath(entry.path().c_str(), target) && std::string_view(target) == real) {
            return UnescapeLabel(entry.path().filename().string());
        }
    }
    return {};
}

// Sums the sizes of regular files under a root, to be set against a drive's configured capacity.
// is_regular_file follows links to files. Unreadable folders are skipped, and an iteration error
// ends the walk with the total so far.
std::int64_t BytesUsedUnder(const std::string& hostRoot) {
    std::int64_t used = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             hostRoot, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code sizeEc;
        if (it->is_regular_file(sizeEc)) {
            const auto size = it->file_size(sizeEc);
            if (!sizeEc) used += static_cast<std::int64_t>(size);
        }
    }
    return used;
}

}  // namespace

DriveType FileSystem::TypeOfDrive(char letter) const {
    const DriveMapping* drive = drives_.Find(letter);
    return drive ? drive->type : DriveType::NoRootDir;
}

std::uint32_t FileSystem::LogicalDrives() const {
    std::uint32_t bits = 0;
    // With mappings for A, C and D the result is 1|4|8 = 0xD.
    for (const auto& drive : drives_.Mappings()) bits |= 1u << (drive.letter - 'A');
    return bits;
}

// A mapped drive without its root folder reads as having no disk. This is how a simulated drive
// looks after Eject has moved its root aside.
bool FileSystem::DiskPresent(char letter) const {
    const DriveMapping* drive = drives_.Find(letter);
    return drive && IsFolder(drive->hostRoot);
}

std::int64_t FileSystem::FreeBytes(std::string_view path) const {
    const std::string full = FullPath(path);
    const auto host = ToHost(path);
    // The drive letter comes from FullPath and the host path from ToHost. If either fails
    // (unmapped drive, invalid path), the result is -1.
    if (full.empty() || !host) return -1;
    const DriveMapping* drive = drives_.Find(full[0]);
    if (!drive || !IsFolder(drive->hostRoot)) return -1;
    // The path itself need not exist yet: ask the medium through its nearest existing folder.
    std::string probe = *host;
    // Climbs to the nearest existing folder, stopping at "/" or at the length of the drive root.
    // Example: with root "/mnt/a" and path "/mnt/a/x/y", where only the root exists, the probe
    // goes to "/mnt/a/x" and then "/mnt/a".
    while (!IsFolder(probe) && probe != "/" && probe.size() > drive->hostRoot.size())
        probe = host::Parent(probe);
    struct statvfs vfs {};
    if (::statvfs(probe.c_str(), &vfs) != 0) return -1;
    // f_bavail counts the blocks free to unprivileged users. It is multiplied in unsigned 64-bit
    // before the signed cast.
    auto free = static_cast<std::int64_t>(static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize);
    // With a capacity set, free space is the smaller of the host's free space and capacity minus
    // the bytes already under the root, clamped at 0. Example: capacity 1,474,560 with 1,000,000
    // bytes of files and a large host disk gives 474,560. Each call walks the whole drive tree.
    if (drive->capacity) {
        const std::int64_t left =
            static_cast<std::int64_t>(*drive->capacity) - BytesUsedUnder(drive->hostRoot);
        free = std::max<std::int64_t>(0, std::min(free, left));
    }
    return free;
}

std::int64_t FileSystem::TotalBytes(std::string_view path) const {
    const std::string full = FullPath(path);
    if (full.empty()) return -1;
    const DriveMapping* drive = drives_.Find(full[0]);
    if (!drive || !IsFolder(drive->hostRoot)) return -1;
    struct statvfs vfs {};
    if (::statvfs(drive->hostRoot.c_str(), &vfs) != 0) return -1;
    const auto total =
        static_cast<std::int64_t>(static_cast<unsigned long long>(vfs.f_blocks) * vfs.f_frsize);
    // The host file system's size is capped by the configured capacity when one is set. The path
    // matters only for its drive letter.
    return drive->capacity ? std::min(total, static_cast<std::int64_t>(*drive->capacity)) : total;
}

std::optional<std::string> FileSystem::VolumeLabel(char letter) const {
    const DriveMapping* drive = drives_.Find(letter);
    if (!drive || !IsFolder(drive->hostRoot)) return std::nullopt;
    char buffer[256];
    // A stored label longer than the 256-byte buffer makes getxattr fail with ERANGE, and the
    // function then returns nullopt.
    const ssize_t n = ::getxattr(drive->hostRoot.c_str(), kLabelAttribute, buffer, sizeof buffer);
    if (n >= 0) return std::string(buffer, static_cast<std::size_t>(n));
    // Only "no attribute" and "no xattr support" fall back to the device's label. Any other error
    // gives nullopt. A simulated drive without the attribute gets an empty label, not nullopt.
    if (errno != ENODATA && errno != ENOTSUP) return std::nullopt;
    const std::string device = MountedDevice(drive->hostRoot);
    return device.empty() ? std::string() : FileSystemLabel(device);
}

bool FileSystem::SetVolumeLabel(char letter, std::string_view label) {
    const DriveMapping* drive = drives_.Find(letter);
    if (!drive || !IsFolder(drive->hostRoot)) return false;
    // An empty label removes the attribute, and a label that is already absent still counts as
    // success.
    if (label.empty()) {
        return ::removexattr(drive->hostRoot.c_str(), kLabelAttribute) == 0 || errno == ENODATA;
    }
    return ::setxattr(drive->hostRoot.c_str(), kLabelAttribute, label.data(), label.size(), 0) == 0;
}

bool FileSystem::IsFileInUse(std::string_view path) const {
    const auto host = ToHost(path);
    if (!host) return false;
    // A link is stored as a link, so only the name itself matters: never opened through (it may lead
    // to a device).
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    bool inUse = false;
    // A record lock (fcntl) held by another process on any part of the file.
    struct flock probe {};
    // The zeroed struct gives l_start 0 and l_len 0, which covers the whole file. F_GETLK reports
    // only locks that conflict, and a process's own locks never conflict with it.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) inUse = true;
    // A whole-file lock (flock): taking it would block.
    if (!inUse) {
        // A granted exclusive flock is released at once. EWOULDBLOCK means another holder has a
        // shared or exclusive flock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::flock(fd, LOCK_UN);
        } else if (errno == EWOULDBLOCK) {
            inUse = true;
        }
    }
    ::close(fd);
    return inUse;
}

bool FileSystem::Eject(char letter) {
    const DriveMapping* drive = drives_.Find(letter);
    // Only removable and CD-ROM drives can be ejected. A drive whose root is already gone has
    // nothing to eject.
    if (!drive || (drive->type != DriveType::Removable && drive->type != DriveType::CdRom)) return false;
    if (!IsFolder(drive->hostRoot)) return false;
    const std::string device = MountedDevice(drive->hostRoot);
    if (!device.empty()) {
        // eject is tried first, and udisksctl is used only when eject is missing or fails. After a
        // successful unmount, the result of power-off is ignored.
        if (ProgramOnPath("eject") && RunProgram({"eject", device}) == 0) return true;
        if (ProgramOnPath("udisksctl") && RunProgram({"udisksctl", "unmount", "-b", device}) == 0) {
            RunProgram({"udisksctl", "power-off", "-b", device});
            return true;
        }
        return false;
    }
    // A simulated medium is taken out by moving its root aside; the first free "<root>.ejected[N]".
    for (int n = 0; n < 1000; ++n) {
        const std::string aside = drive->hostRoot + ".ejected" + (n ? std::to_string(n) : "");
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        return ::rename(drive->hostRoot.c_str(), aside.c_str()) == 0;
    }
    return false;
}

}  // namespace vpk
