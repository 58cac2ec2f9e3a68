#pragma once
// The settings lock: an exclusive lock on a profile file, held through a lock file beside it
// ("vortipak.ini" is locked through "vortipak.ini.lock"). Every read-modify-write of a profile file
// holds it, so writers in other processes (the main window, the wizard, the scheduler's runs, the
// administration tool, vpkcli) never undo each other's changes.
//
// Contract:
//  - The constructor blocks until the lock is held; the destructor releases it.
//  - Re-entrant on one thread: a lock already held by this thread for the same file is shared, so a
//    profile call made while a caller holds the lock does not wait on itself. Other threads and other
//    processes wait.
//  - The lock file is created when missing and never removed (removing it would let two writers hold
//    two different files). Where it cannot be created (a read-only folder or medium) no lock is taken:
//    no write can succeed there either, and reads need none.
//  - A lock file on a network share gives only what the server's flock gives.
#include <string>
#include <string_view>

namespace vpk {

class ProfileLock {
  public:
    explicit ProfileLock(std::string_view file);
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    // The host path of the lock file of a profile file ("" when the drive is not mapped).
    static std::string LockFileOf(std::string_view file);

  private:
    std::string key_;  // the lock file's host path; empty when no lock is held
};

}  // namespace vpk
