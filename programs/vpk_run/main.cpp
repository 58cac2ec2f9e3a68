// vpk_run: the scheduler of the program folder it lives in. It runs the schedule lines of vortipak.ini
// (one backup at a time), catches up the runs it missed, and reports every failure.
//
//   vpk_run           stay resident (tray icon with "tray" on and a desktop; headless otherwise); when
//                     one already runs for this folder and user, ask it to reload and exit
//   vpk_run --list    each line with its next run, last run and outcome, or why it cannot run
//   vpk_run --once    run what is due or missed, wait for those runs, exit (for cron or a systemd timer)
//   vpk_run --quit    close the running scheduler
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/program_paths.h"
#include "scheduler/instance_lock.h"
#include "scheduler/notifier.h"
#include "scheduler/run_launcher.h"
#include "scheduler/scheduler.h"
#include "scheduler/scheduler_events.h"
#ifdef VPK_WITH_TRAY
#include "scheduler/qt/scheduler_tray.h"
#endif

namespace {

constexpr const char* kUsage =
    "usage: vpk_run [--list | --once | --quit]\n"
    "  (no option)  run the schedule of this program folder and stay resident\n"
    "  --list       show each scheduled query: next run, last run and outcome; lines that cannot run\n"
    "  --once       run what is due or was missed, then exit (exit status 1 when a run failed)\n"
    "  --quit       close the running scheduler of this program folder\n";

constexpr std::int64_t kOnceOnTimeWindowSeconds = 3600;

int Quit(const std::string& folder) {
    const pid_t pid = vpk::RunningSchedulerPid(folder);
    if (pid <= 0) {
        std::printf("vpk_run: no scheduler runs for %s\n", folder.c_str());
        return 0;
    }
    if (::kill(pid, SIGTERM) != 0) {
        std::fprintf(stderr, "vpk_run: cannot close the scheduler (pid %d): %s\n", pid, std::strerror(errno));
        return 1;
    }
    for (int i = 0; i < 100 && vpk::RunningSchedulerPid(folder) > 0; ++i) ::usleep(50000);
    if (vpk::RunningSchedulerPid(folder) > 0) {
        std::fprintf(stderr, "vpk_run: the scheduler (pid %d) has not closed yet\n", pid);
        return 1;
    }
    std::printf("vpk_run: scheduler (pid %d) closed\n", pid);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string option = argc > 1 ? argv[1] : "";
    if (argc > 2 || (!option.empty() && option != "--list" && option != "--once" && option != "--quit")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    for (const auto& problem : vpk::LoadProgramDriveTable()) {
        std::fprintf(stderr, "vpk_run: drives.ini: %s\n", problem.c_str());
    }
    const std::string folder = vpk::ProgramFolderHost();
    if (option == "--quit") return Quit(folder);

    const vpk::SchedulerPaths paths = vpk::SchedulerPaths::ForProgramFolder(folder);
    vpk::ProcessLauncher launcher(paths.logFile, paths.programFolder);
    vpk::DesktopNotifier notifier;
    vpk::Scheduler scheduler(paths, launcher, notifier);

    if (option == "--list") {
        scheduler.Reload(false);
        const pid_t pid = vpk::RunningSchedulerPid(folder);
        if (pid > 0) {
            std::printf("scheduler running (pid %d)\n", pid);
        } else {
            std::printf("scheduler not running\n");
        }
        std::fputs(scheduler.Listing().c_str(), stdout);
        return 0;
    }

    vpk::InstanceLock lock;
    if (!lock.Acquire(folder)) {
        const pid_t pid = vpk::RunningSchedulerPid(folder);
        if (pid <= 0) {
            std::fprintf(stderr, "vpk_run: cannot lock %s\n", vpk::InstanceLockFile(folder).c_str());
            return 1;
        }
        if (option == "--once") {
            std::fprintf(stderr, "vpk_run: the scheduler (pid %d) already runs the schedule of this folder\n",
                         pid);
            return 0;
        }
        ::kill(pid, SIGHUP);
        std::printf("vpk_run: asked the running scheduler (pid %d) to read the schedule again\n", pid);
        return 0;
    }

    vpk::SchedulerEvents events;
    std::string error;
    if (!events.Open(folder, error)) {
        std::fprintf(stderr, "vpk_run: %s\n", error.c_str());
        return 1;
    }
    scheduler.Reload();
    if (option == "--once") {
        // Started by cron or a timer every few minutes: a due time since the previous check is on time
        // unless that check is more than an hour old.
        scheduler.SetOnTimeWindow(kOnceOnTimeWindowSeconds);
        return vpk::RunSchedulerLoop(scheduler, events, true);
    }
    if (!scheduler.Table().automate && !scheduler.Table().tray) {
        std::printf("vpk_run: automation and tray are off: nothing to run\n");
        return 0;
    }
#ifdef VPK_WITH_TRAY
    if (scheduler.Table().tray) {
        const int status = vpk::RunSchedulerTray(argc, argv, scheduler, events);
        if (status >= 0) return status;
        // No tray or no desktop: run headless.
    }
#endif
    return vpk::RunSchedulerLoop(scheduler, events, false);
}
