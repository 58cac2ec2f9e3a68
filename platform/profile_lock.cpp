#include "platform/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/file_system.h"

namespace vpk {

namespace {

struct Held {
    int fd = -1;
    int depth = 0;
};

// A child made by fork inherits the parent's table but not its lock (the descriptor is shared with
// the parent): it starts afresh.
void ForgetLocksOfParent(std::map<std::string, Held>& held) {
    thread_local pid_t owner = ::getpid();
    if (owner == ::getpid()) return;
    for (auto& entry : held) ::close(entry.second.fd);
    held.clear();
    owner = ::getpid();
}

// flock belongs to an open file description: a second open of the lock file by the thread that holds
// it would wait for itself, so nested locks of one thread share the first one.
std::map<std::string, Held>& HeldByThisThread() {
    thread_local std::map<std::string, Held> held;
    return held;
}

}  // namespace

std::string ProfileLock::LockFileOf(std::string_view file) {
    const auto host = Fs().ToHost(file);
    return host ? *host + ".lock" : std::string();
}

ProfileLock::ProfileLock(std::string_view file) {
    const std::string path = LockFileOf(file);
    if (path.empty()) return;
    auto& held = HeldByThisThread();
    ForgetLocksOfParent(held);
    if (auto it = held.find(path); it != held.end()) {
        ++it->second.depth;
        key_ = path;
        return;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return;
    }
    held[path] = Held{fd, 1};
    key_ = path;
}

ProfileLock::~ProfileLock() {
    if (key_.empty()) return;
    auto& held = HeldByThisThread();
    auto it = held.find(key_);
    if (it == held.end() || --it->second.depth > 0) return;
    // Closing the descriptor releases the lock.
    ::close(it->second.fd);
    held.erase(it);
}

}  // namespace vpk
