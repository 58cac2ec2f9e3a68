/*
 * Starts systemd-inhibit with an idle block around cat, whose standard input is a pipe; the object
 * keeps only the pipe's write end and the helper's pid. Closing that end in the destructor gives
 * cat end of file, so cat exits and the block ends, and the helper is then reaped on a background
 * thread.
 */
#include "platform/screen_saver_inhibitor.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/spawn.h"

extern char** environ;

namespace vpk {

ScreenSaverInhibitor::ScreenSaverInhibitor() {
    if (!ProgramOnPath("systemd-inhibit")) return;
    int ends[2];
    // Both ends are close-on-exec, so the helper never inherits the write end; dup2 onto
    // descriptor 0 clears the flag only for the copy of the read end.
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    // The helper reads the pipe until this process closes its end or ends: the inhibitor lasts as long.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"systemd-inhibit", "--what=idle", "--who=VORTIPAK", "--why=Backup",
                          "--mode=block",    "cat",         nullptr};
    pid_t pid = -1;
    const int error =
        ::posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    // On failure pid_ stays -1, so Holding() reports false.
    if (error != 0) {
        ::close(ends[1]);
        return;
    }
    pid_ = pid;
    pipe_ = ends[1];
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    if (pipe_ >= 0) ::close(pipe_);
    if (pid_ > 0) ReapInBackground(pid_);
}

}  // namespace vpk
