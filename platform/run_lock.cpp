/*
 * Runs one batch at a time per installation by holding an advisory flock(2) on a lock file in the
 * program folder. Acquire turns the virtual folder into a host path, opens or creates the file and
 * tries a non-blocking exclusive lock. When another process holds the lock, it calls the callback
 * and then blocks until the lock is free. The descriptor kept in fd_ is the lock itself: Release
 * and the destructor close it, and the kernel frees the lock with it.
 */
#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"

namespace vpk {

bool RunLock::Acquire(std::string_view programFolder, const std::function<void()>& waiting,
                      std::string& reason) {
    // Releasing first means a second Acquire on a held lock closes the old descriptor instead of
    // keeping two open.
    Release();
    std::string folder(programFolder);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    const auto host = Fs().ToHost(folder + std::string(kRunLockFileName));
    if (!host) {
        reason = "no host path for " + folder;
        return false;
    }
    // O_CLOEXEC keeps spawned programs from inheriting the descriptor, which would keep the lock
    // held after this process ends.
    const int fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = *host + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            reason = *host + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (waiting) waiting();
        int result;
        // A signal that interrupts the blocking wait restarts it; any other error gives up.
        while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (result != 0) {
            reason = *host + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    fd_ = fd;
    return true;
}

void RunLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // drops the flock
    fd_ = -1;
}

}  // namespace vpk
