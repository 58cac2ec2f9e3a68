#pragma once
// The run lock of a program folder: one batch run at a time per installation.
//
// File: "VPKRun.lock" in the program folder, beside vortipak.ini. Every batch run of vortipak (a query
// number, TOUS, a query file) takes an exclusive flock(2) on it before it touches anything shared (the
// staging folder Sas_Zip, the run log, the counter store, the medium it ejects) and keeps it until the
// process ends. The kernel drops the lock with the holder's last descriptor, so a killed or crashed run
// releases it at once; the file's existence or content means nothing and it is never deleted (deleting a
// locked file would let the next two runs lock two different files).
//
// Queueing behind it: open the file (create it when missing) and flock(LOCK_EX); LOCK_EX | LOCK_NB tells
// whether a run is under way now. A scheduler may also just start vortipak: a run that finds the lock
// taken says so on screen and in the run log and waits for it.
#include <functional>
#include <string>
#include <string_view>

namespace vpk {

inline constexpr std::string_view kRunLockFileName = "VPKRun.lock";

class RunLock {
  public:
    RunLock() = default;
    ~RunLock() { Release(); }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock of the program folder (virtual path, trailing "\" or not). When another process
    // holds it, calls waiting() once and blocks until it is free. False (with reason) when the lock file
    // cannot be opened: the caller decides whether to run unlocked.
    bool Acquire(std::string_view programFolder, const std::function<void()>& waiting, std::string& reason);
    void Release();
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace vpk
