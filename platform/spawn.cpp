/*
 * Starts child processes with posix_spawnp and waits for them, and ProgramOnPath checks beforehand
 * that a name can be found on PATH. SpawnProgram returns a pid that must reach WaitForProgram or
 * ReapInBackground, or the ended child remains a zombie; RunProgram and RunProgramCapture take
 * both steps themselves. Every child gets /dev/null as standard input, so no child can read the
 * console.
 */
#include "platform/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <thread>

#include "platform/event_pump.h"
#include "platform/temporary_files.h"

extern char** environ;

namespace vpk {

bool ProgramOnPath(const std::string& name) {
    if (name.empty()) return false;
    // A name that contains a slash is a path: it is tested as given, without searching PATH.
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to /usr/bin:/bin, and an empty entry such as the middle one in
    // "a::b" stands for the current folder.
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        // Folders carry the execute bit too, so the regular-file test stops a folder that has the
        // program's name from counting.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

int SpawnProgram(const std::vector<std::string>& argv, bool quiet) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp reports a program it cannot start as a nonzero code, which becomes -1 here.
    return rc == 0 ? static_cast<int>(pid) : -1;
}

int WaitForProgram(int pid, bool pump) {
    if (pid <= 0) return -1;
    int status = 0;
    for (;;) {
        // With pump, waitpid does not block and returns 0 while the child runs, so pending events
        // are handled and the loop sleeps 20 ms (20,000,000 ns) before it asks again.
        const pid_t done = ::waitpid(pid, &status, pump ? WNOHANG : 0);
        if (done == pid) break;
        if (done < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        ProcessPendingEvents();
        const timespec pause{0, 20'000'000};
        ::nanosleep(&pause, nullptr);
    }
    // Only a normal exit gives a status: exit(3) yields 3, and an end by a signal yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::vector<std::string>& argv, bool quiet) {
    const int pid = SpawnProgram(argv, quiet);
    if (pid < 0) return -1;
    return WaitForProgram(pid, false);
}

int RunProgramCapture(const std::vector<std::string>& argv, std::string& output) {
    output.clear();
    if (argv.empty()) return -1;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    // The output is read to its end before the wait, because waiting first could leave the child
    // blocked forever on a full pipe.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeFds[0]);
    return WaitForProgram(pid, false);
}

void ReapInBackground(int pid) {
    if (pid <= 0) return;
    const TerminatingSignalsHeld held;  // the reaper never takes them: the program's threads do
    std::thread([pid] {
        int status = 0;
        // Only an interrupted wait is retried, so the child is collected as soon as it ends.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace vpk
