#include "scheduler/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace vpk {

std::string InstanceLockFile(const std::string& programFolderHost) {
    return programFolderHost + "/vpk_run." + std::to_string(::getuid()) + ".lock";
}

InstanceLock::~InstanceLock() {
    Release();
}

bool InstanceLock::Acquire(const std::string& programFolderHost) {
    Release();
    const std::string file = InstanceLockFile(programFolderHost);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // drops the lock; the file stays (removing it would race with a new holder)
    fd_ = -1;
}

pid_t RunningSchedulerPid(const std::string& programFolderHost) {
    const std::string file = InstanceLockFile(programFolderHost);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    pid_t pid = 0;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);  // nobody holds it: no scheduler runs
    } else if (errno == EWOULDBLOCK) {
        // The holder writes its pid right after locking; a reader that comes in between retries.
        for (int attempt = 0; attempt < 50 && pid <= 0; ++attempt) {
            char text[32] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            pid = n > 0 ? static_cast<pid_t>(std::atol(text)) : 0;
            if (pid <= 0) ::usleep(10000);
        }
    }
    ::close(fd);
    return pid;
}

}  // namespace vpk
