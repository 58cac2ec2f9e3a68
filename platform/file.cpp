/*
 * Gives file access by virtual path on top of POSIX descriptors. Every entry point first maps the
 * path through Fs().ToHost, and errors are raised as PlatformError carrying the path and the
 * system message. File owns one descriptor, which is -1 when closed, and its moves hand that
 * descriptor over. Its read and write calls loop through TransferAll, so short transfers and EINTR
 * are absorbed. MappedFile maps a whole regular file read-only. ReadWholeFile reports failure by
 * its result and errno, while WriteFileAtomically writes a hidden sibling file and renames it over
 * the target.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/file_system.h"
#include "platform/host_path.h"
#include "platform/platform_error.h"
#include "platform/temporary_files.h"

namespace vpk {

namespace {

// The error number is passed in rather than read here, so a value saved before later calls (close,
// unlink) is the one reported.
std::string Describe(const char* what, std::string_view path, int error) {
    return std::string(what) + " \"" + std::string(path) + "\": " + std::strerror(error);
}

// An unmapped drive becomes an exception, so the callers below never have to handle an empty host
// path.
std::string HostOrRaise(std::string_view path, const char* what) {
    auto host = Fs().ToHost(path);
    if (!host) {
        throw PlatformError(std::string(what) + " \"" + std::string(path) + "\": the drive is not mapped");
    }
    return *host;
}

}  // namespace

// Errors from close are ignored here; only Close reports them.
File::~File() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left at -1, so its destructor closes nothing.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      hostPath_(std::move(other.hostPath_)) {}

File& File::operator=(File&& other) noexcept {
    // Without this check a self-move would close the descriptor and then take back -1.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        hostPath_ = std::move(other.hostPath_);
    }
    return *this;
}

void File::Open(std::string_view path, Mode mode) {
    // Reopening an open File closes the old descriptor first; if that close fails, Close raises
    // before the new path is touched.
    if (fd_ >= 0) Close();
    path_ = std::string(path);
    // path_ is set before the mapping check, so every later Fail message names the virtual path
    // the caller gave.
    hostPath_ = HostOrRaise(path, "cannot open");
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::Read:
            flags |= O_RDONLY;
            break;
        case Mode::Create:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case Mode::CreateNew:
            flags |= O_WRONLY | O_CREAT | O_EXCL;
            break;
        case Mode::ReadWrite:
            flags |= O_RDWR;
            break;
        case Mode::Append:
            flags |= O_WRONLY | O_CREAT | O_APPEND;
            break;
    }
    // A missing file makes stat fail and falls through to open, so Create, CreateNew and Append
    // can still make it; e.g. an existing 0444 file opened with Create raises EACCES.
    if (mode != Mode::Read) {
        // The read-only attribute protects a file even from a process that could override it.
        struct stat st {};
        if (::stat(hostPath_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
            throw PlatformError(Describe("cannot open", path_, EACCES));
        }
    }
    // For a newly created file, 0666 is narrowed by the process umask.
    fd_ = ::open(hostPath_.c_str(), flags, 0666);
    if (fd_ < 0) Fail("cannot open");
    struct stat st {};
    // Opening a directory read-only succeeds, so a directory is caught after opening, and the
    // descriptor is closed before raising EISDIR.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw PlatformError(Describe("cannot open", path_, EISDIR));
    }
}

// errno is read at the moment of the call, so Fail must come right after the failing system call.
void File::Fail(const char* what) const {
    throw PlatformError(Describe(what, path_, errno));
}

void File::Close() {
    if (fd_ < 0) return;
    // fd_ is cleared before close, so a failing close still leaves the object closed and the
    // destructor does not close again.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Fail("cannot close");
}

namespace {

// Repeats a partial read or write until size bytes have moved: interrupted calls are retried, a read
// stops at the end of the file, a write that moves nothing is a full medium. False with errno set.
template <class Step>
bool TransferAll(std::size_t size, bool writing, Step step, std::size_t& done) {
    done = 0;
    // For size 10 with read returning 4, then -1 with EINTR, then 6, done goes 0, 4, 10 and the
    // result is true.
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            // A read of zero bytes is the end of the file, which is a success with done below
            // size.
            if (!writing) break;
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The result falls short of size only at the end of the file; e.g. asking for 100 bytes with 30
// left returns 30.
std::size_t File::Read(void* buffer, std::size_t size) {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    if (!TransferAll(
            size, false, [&](std::size_t d) { return ::read(fd_, out + d, size - d); }, done)) {
        Fail("cannot read");
    }
    return done;
}

// A short count here becomes an error naming the file.
void File::ReadExact(void* buffer, std::size_t size) {
    if (Read(buffer, size) != size) {
        throw PlatformError("cannot read \"" + path_ + "\": unexpected end of file");
    }
}

// pread leaves the descriptor's position untouched; each retry reads at offset plus the bytes
// already done.
std::size_t File::ReadAt(void* buffer, std::size_t size, std::uint64_t offset) {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    const auto step = [&](std::size_t d) {
        return ::pread(fd_, out + d, size - d, static_cast<off_t>(offset + d));
    };
    if (!TransferAll(size, false, step, done)) Fail("cannot read");
    return done;
}

// Either all size bytes are written or PlatformError is raised; no partial count comes back.
void File::Write(const void* buffer, std::size_t size) {
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    if (!TransferAll(
            size, true, [&](std::size_t d) { return ::write(fd_, in + d, size - d); }, done)) {
        Fail("cannot write");
    }
}

void File::WriteAt(const void* buffer, std::size_t size, std::uint64_t offset) {
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    const auto step = [&](std::size_t d) {
        return ::pwrite(fd_, in + d, size - d, static_cast<off_t>(offset + d));
    };
    if (!TransferAll(size, true, step, done)) Fail("cannot write");
}

void File::Seek(std::uint64_t offset) {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) Fail("cannot seek in");
}

// The position is the one Read, Write and Seek move, and ReadAt and WriteAt leave it unchanged.
std::uint64_t File::Tell() const {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) Fail("cannot seek in");
    return static_cast<std::uint64_t>(at);
}

std::uint64_t File::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail("cannot read the size of");
    return static_cast<std::uint64_t>(st.st_size);
}

void File::Truncate(std::uint64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail("cannot truncate");
}

void File::Sync() {
    if (::fsync(fd_) != 0) Fail("cannot sync");
}

// The source's nine permission bits are kept and owner read and write are added; e.g. a 0444
// source gives 0644. A failure on the source is reported with the source's path.
void File::CopyPermissionsFrom(const File& source) {
    struct stat st {};
    if (::fstat(source.fd_, &st) != 0) source.Fail("cannot read the permissions of");
    if (::fchmod(fd_, (st.st_mode & 0777) | S_IRUSR | S_IWUSR) != 0) Fail("cannot set the permissions of");
}

// The descriptor is only needed while mapping; a mapping stays valid after its descriptor is
// closed.
MappedFile::MappedFile(std::string_view path) {
    const std::string host = HostOrRaise(path, "cannot map");
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw PlatformError(Describe("cannot map", path, errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // fstat can succeed on something that is not a regular file, leaving errno zero; EINVAL is
        // used then, or EISDIR for a directory.
        const int e = errno ? errno : EINVAL;
        ::close(fd);
        throw PlatformError(Describe("cannot map", path, S_ISDIR(st.st_mode) ? EISDIR : e));
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    // An empty file gets no mapping, since mmap rejects a zero length; size_ is then 0.
    if (size_ > 0) {
        void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (at == MAP_FAILED) {
            const int e = errno;
            ::close(fd);
            throw PlatformError(Describe("cannot map", path, e));
        }
        data_ = static_cast<const std::uint8_t*>(at);
    }
    ::close(fd);
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

// Failure is reported by a false result with errno rather than an exception; contents is emptied
// on entry and again on a read error, so a false result never leaves partial data.
bool ReadWholeFile(std::string_view path, std::string& contents) {
    contents.clear();
    const auto host = Fs().ToHost(path);
    if (!host) return false;
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    // Reading in 64 KiB chunks until read returns 0 takes the whole content, whatever size stat
    // reports.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            contents.clear();
            errno = e;
            return false;
        }
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

namespace {

// A write that moves nothing is treated as a full medium (ENOSPC), the same rule TransferAll uses.
void WriteAll(int fd, std::string_view contents, std::string_view path) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw PlatformError(Describe("cannot write", path, n < 0 ? errno : ENOSPC));
        done += static_cast<std::size_t>(n);
    }
}

// In place, for a writable file in a folder that takes no new names. Only used when the safe way is
// impossible.
void RewriteInPlace(const std::string& host, std::string_view contents, std::string_view path) {
    // Opened without O_TRUNC: the new bytes overwrite the start, then ftruncate cuts the rest.
    // E.g. an old 100-byte file receiving 40 bytes keeps bytes 0 to 39 new and is cut to 40.
    const int fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw PlatformError(Describe("cannot write", path, errno));
    // On any failure the descriptor is closed before the exception continues.
    try {
        WriteAll(fd, contents, path);
        if (::ftruncate(fd, static_cast<off_t>(contents.size())) != 0 || ::fsync(fd) != 0) {
            throw PlatformError(Describe("cannot write", path, errno));
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) throw PlatformError(Describe("cannot write", path, errno));
}

}  // namespace

void WriteFileAtomically(std::string_view path, std::string_view contents) {
    const std::string host = HostOrRaise(path, "cannot write");
    struct stat old {};
    const bool exists = ::stat(host.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) throw PlatformError(Describe("cannot write", path, EISDIR));
    // An existing file without the owner write bit is refused, even though a rename could replace
    // it, matching File::Open.
    if (exists && !(old.st_mode & S_IWUSR)) throw PlatformError(Describe("cannot write", path, EACCES));
    const std::string folder = host::Parent(host);
    // For host /data/notes.txt the template is /data/.notes.txt.XXXXXX. It sits in the same
    // folder, so the rename stays within one file system.
    std::string temp = folder + "/." + host::BaseName(host) + ".XXXXXX";
    // The guard lives from before mkstemp until the file is registered. It is released first on
    // the failure path, so the fallback runs outside it.
    std::optional<TerminatingSignalsHeld> held(std::in_place);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        held.reset();
        const int e = errno;
        // The in-place fallback applies only when the target exists, the refusal was a permission
        // error and the file itself is still writable, that is, a folder that takes no new names.
        if (exists && (e == EACCES || e == EPERM) && ::access(host.c_str(), W_OK) == 0) {
            RewriteInPlace(host, contents, path);
            return;
        }
        throw PlatformError(Describe("cannot write", path, e));
    }
    // Registered before any data is written; every exit below forgets it, whether it was renamed
    // or unlinked.
    RegisterTemporaryFile(temp);
    held.reset();
    try {
        WriteAll(fd, contents, path);
        // The new file keeps the old one's permissions and owner.
        if (exists) {
            ::fchmod(fd, old.st_mode & 07777);
            // Only root may give a file to another owner; a failing chown is ignored.
            if (::geteuid() == 0) (void)::fchown(fd, old.st_uid, old.st_gid);
        } else {
            // mkstemp creates mode 0600. The umask can only be read by setting it, so it is set
            // and restored, and the new file gets what an ordinary create would give, e.g. 0644
            // under umask 022.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
        // Synced before the rename, so the target name is never switched to data that is not yet
        // on disk.
        if (::fsync(fd) != 0) throw PlatformError(Describe("cannot write", path, errno));
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        ForgetTemporaryFile(temp);
        throw;
    }
    // If close or rename fails, the temporary is removed and the target is left as it was.
    if (::close(fd) != 0 || ::rename(temp.c_str(), host.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        ForgetTemporaryFile(temp);
        throw PlatformError(Describe("cannot write", path, e));
    }
    ForgetTemporaryFile(temp);
    // Syncing the folder makes the rename itself durable; failures here are ignored, because the
    // new contents are already in place.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace vpk
