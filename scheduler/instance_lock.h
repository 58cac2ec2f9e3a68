#pragma once
// One scheduler per program folder and user: an exclusive lock (flock) on a file of the program folder
// holding the pid of its holder. Others read the pid to send it requests: SIGHUP reloads the settings,
// SIGTERM closes it. The lock goes with the process, so a crash never leaves a stale instance behind.
#include <sys/types.h>
#include <string>

namespace vpk {

std::string InstanceLockFile(const std::string& programFolderHost);  // per user: the uid is in the name

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // True when this process now holds the lock (and the file holds its pid).
    bool Acquire(const std::string& programFolderHost);
    void Release();
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// The pid of the running scheduler of this program folder and user; 0 when none holds the lock.
pid_t RunningSchedulerPid(const std::string& programFolderHost);

}  // namespace vpk
