/*
 * Starts one backup run with posix_spawn and collects its exit status with non-blocking waitpid
 * calls. The pid_ field links Start and Poll: it is set on a successful start and cleared once the
 * end has been reported.
 */
#include "scheduler/run_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace vpk {

ProcessLauncher::ProcessLauncher(std::string outputFile, std::string workFolder)
    : outputFile_(std::move(outputFile)), workFolder_(std::move(workFolder)) {}

ProcessLauncher::~ProcessLauncher() {
    // The scheduler is going away while a backup runs: the run goes on by itself, reaped by init.
}

bool ProcessLauncher::Start(const std::vector<std::string>& argv, std::string& error) {
    if (argv.empty()) {
        error = "nothing to start";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // stdout is appended to the output file, and the dup2 below points stderr at that same open
    // file, so both streams interleave in one log.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!workFolder_.empty()) posix_spawn_file_actions_addchdir_np(&actions, workFolder_.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Signals the scheduler blocks or handles for itself must not carry over: the child starts
    // with nothing blocked and every signal at its default action.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno, hence strerror(rc). On
    // failure pid_ is left as it was.
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        error = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    pid_ = pid;
    return true;
}

std::optional<int> ProcessLauncher::Poll() {
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    // EINTR is treated like "still running", so the next Poll tries again. Any other waitpid
    // failure ends the run with -1.
    if (done == 0 || (done < 0 && errno == EINTR)) return std::nullopt;
    pid_ = -1;
    if (done < 0) return -1;
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        // posix_spawn reports an exec failure of the child as status 127.
        return code;
    }
    return -1;
}

}  // namespace vpk
