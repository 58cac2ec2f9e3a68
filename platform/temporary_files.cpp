/*
 * Keeps a fixed table of the host paths of temporary files, each slot guarded by an atomic state,
 * so that a signal handler can unlink them without locking or allocating. Register claims a free
 * slot, Forget releases the matching slot, and RemoveTemporaryFiles unlinks every held path. Once
 * hooks are set, registering and forgetting go to the host program's hooks instead of this table.
 */
#include "platform/temporary_files.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace vpk {

namespace {

// A slot is free (0), being filled or emptied (1), or holds a name (2). The signal handler only reads
// slots that hold a name, so it never sees half a path, and it neither locks nor allocates.
enum : int { kFree = 0, kBusy = 1, kHeld = 2 };
// Paths of kMaxPath bytes or more are not registered, because the slot also needs room for the
// terminating NUL.
constexpr std::size_t kMaxPath = 4096;

struct Slot {
    std::atomic<int> state{kFree};
    char path[kMaxPath];
};

Slot slots[kTemporaryFileSlots];
std::atomic<TemporaryFileHook> forwardRegister{nullptr};
std::atomic<TemporaryFileHook> forwardForget{nullptr};

// The handler is installed without SA_NODEFER, so the raised signal stays blocked until the
// handler returns; it is then delivered with its default action and ends the process.
void OnTerminatingSignal(int signal) {
    RemoveTemporaryFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void RegisterTemporaryFile(std::string_view hostPath) {
    if (hostPath.empty() || hostPath.size() >= kMaxPath) return;
    if (const TemporaryFileHook hook = forwardRegister.load()) return hook(hostPath.data(), hostPath.size());
    for (auto& slot : slots) {
        int expected = kFree;
        // Only the thread whose swap from free to busy succeeds may write the slot. When all
        // kTemporaryFileSlots slots are taken, the name is dropped without notice.
        if (!slot.state.compare_exchange_strong(expected, kBusy)) continue;
        std::memcpy(slot.path, hostPath.data(), hostPath.size());
        slot.path[hostPath.size()] = '\0';
        slot.state.store(kHeld);
        return;
    }
}

void ForgetTemporaryFile(std::string_view hostPath) {
    if (const TemporaryFileHook hook = forwardForget.load()) return hook(hostPath.data(), hostPath.size());
    for (auto& slot : slots) {
        // The comparison is against the slot's NUL-terminated text. Only the first matching slot
        // is freed, so a path registered twice needs two calls.
        if (slot.state.load() != kHeld || hostPath != slot.path) continue;
        int expected = kHeld;
        // If another thread freed this slot between the check and the swap, the swap fails and
        // nothing more happens.
        if (slot.state.compare_exchange_strong(expected, kBusy)) slot.state.store(kFree);
        return;
    }
}

void RemoveTemporaryFiles() {
    for (auto& slot : slots) {
        // Unlinking leaves the slots held; the table itself is not changed.
        if (slot.state.load() == kHeld) ::unlink(slot.path);
    }
}

void ForwardTemporaryFiles(TemporaryFileHook registerFile, TemporaryFileHook forgetFile) {
    forwardRegister.store(registerFile);
    forwardForget.store(forgetFile);
}

void InstallTemporaryFileCleanup() {
    struct sigaction action {};
    action.sa_handler = OnTerminatingSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the caller's parent set to be ignored stays ignored (nohup).
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

TerminatingSignalsHeld::TerminatingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

TerminatingSignalsHeld::~TerminatingSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace vpk
