/*
 * Restricts one file to its owner through a single descriptor. Opening with O_CREAT and mode 0600
 * makes a missing file private from the start. fstat and fchmod then act on that same open file
 * rather than on its name again, and any failure is raised only after the descriptor is closed.
 */
#include "platform/file_mode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "platform/platform_error.h"

namespace vpk {

namespace {

[[noreturn]] void Raise(std::string_view path, int error) {
    throw PlatformError("cannot restrict \"" + std::string(path) +
                        "\" to its owner: " + std::strerror(error));
}

}  // namespace

void RestrictToOwner(std::string_view path) {
    const auto host = Fs().ToHost(path);
    if (!host) throw PlatformError("cannot restrict \"" + std::string(path) + "\": the drive is not mapped");
    const int fd = ::open(host->c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) Raise(path, errno);
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if ((st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) != 0) {
        error = errno;
    }
    ::close(fd);
    if (error != 0) Raise(path, error);
}

}  // namespace vpk
