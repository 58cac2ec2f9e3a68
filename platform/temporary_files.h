#pragma once
// The temporary files this process has made and not yet renamed or removed (the archive a zip job
// builds, a file being restored, a piece being cut, a settings file being replaced), so that a program
// ended by SIGINT, SIGTERM or SIGHUP removes them before it ends.
//
// Contract:
//  - FileSystem::TempFileName and WriteFileAtomically register what they create; FileSystem::RenameFile
//    and DeleteFile forget a registered name they move or remove. Anything else that makes a temporary
//    file registers it itself.
//  - Any thread may register and forget. The table holds kSlots names; beyond that a name is simply not
//    cleaned up on a signal (it is still removed on every ordinary way out).
//  - InstallTemporaryFileCleanup (once, at the start of main) sets handlers for SIGINT, SIGTERM and
//    SIGHUP that remove the registered files and then end the process by the same signal, so the
//    exit status is the usual one for it.
#include <signal.h>

#include <cstddef>
#include <string_view>

namespace vpk {

inline constexpr int kTemporaryFileSlots = 64;

void RegisterTemporaryFile(std::string_view hostPath);
void ForgetTemporaryFile(std::string_view hostPath);
// Removes every registered file now (what the signal handlers do); async-signal-safe.
void RemoveTemporaryFiles();
void InstallTemporaryFileCleanup();

// While it lives, SIGINT, SIGTERM and SIGHUP wait on the calling thread; the previous mask comes back
// after. Held around "create, then register" so no signal ends the process between the two, and around
// starting helper threads: they inherit the mask and never take those signals, which therefore reach a
// thread that is not halfway through making a temporary file.
class TerminatingSignalsHeld {
  public:
    TerminatingSignalsHeld();
    ~TerminatingSignalsHeld();
    TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
    TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

// In a library loaded by a program: registering and forgetting go to the program's list from now on
// (whose signal handlers are the ones that run). Set by AdoptHostPlatform.
using TemporaryFileHook = void (*)(const char* hostPath, std::size_t length);
void ForwardTemporaryFiles(TemporaryFileHook registerFile, TemporaryFileHook forgetFile);

}  // namespace vpk
