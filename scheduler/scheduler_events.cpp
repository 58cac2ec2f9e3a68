/*
 * Turns signals and settings-file changes into flags the loop reads. Open blocks SIGHUP, SIGTERM
 * and SIGINT and opens a signalfd and an inotify descriptor. The Read methods drain both without
 * blocking, and TakeReload gives a reload only after a request or a settled change.
 * RunSchedulerLoop polls both descriptors with a one-second timeout and ticks the scheduler after
 * each wake-up.
 */
#include "scheduler/scheduler_events.h"

#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "scheduler/scheduler.h"

namespace vpk {

SchedulerEvents::~SchedulerEvents() {
    if (signalFd_ >= 0) ::close(signalFd_);
    if (watchFd_ >= 0) ::close(watchFd_);
}

bool SchedulerEvents::Open(const std::string& programFolderHost, std::string& error) {
    sigset_t requests;
    sigemptyset(&requests);
    sigaddset(&requests, SIGHUP);
    sigaddset(&requests, SIGTERM);
    sigaddset(&requests, SIGINT);
    // The signals must be blocked before signalfd is opened; otherwise their default action,
    // ending the process, happens instead of queuing them on the descriptor.
    if (pthread_sigmask(SIG_BLOCK, &requests, nullptr) != 0) {
        error = "cannot block the request signals";
        return false;
    }
    signalFd_ = ::signalfd(-1, &requests, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ < 0) {
        error = std::string("signalfd: ") + std::strerror(errno);
        return false;
    }
    watchFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder is watched rather than the file, because writers replace the file. On failure,
    // the descriptors opened so far stay open for the destructor to close.
    if (watchFd_ < 0 ||
        ::inotify_add_watch(watchFd_, programFolderHost.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM) < 0) {
        error = "cannot watch " + programFolderHost + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void SchedulerEvents::ReadSignals() {
    signalfd_siginfo info{};
    // Reads until the nonblocking descriptor is empty. SIGTERM and SIGINT both end the loop.
    while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGHUP) {
            reloadRequested_ = true;
        } else {
            quit_ = true;
        }
    }
}

void SchedulerEvents::ReadWatch() {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(watchFd_, buffer, sizeof buffer);
        if (n <= 0) return;
        // Each event is a header followed by len bytes of name, so the next event starts
        // sizeof(inotify_event) + len bytes further on.
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // The settings file is found without regard to case, like every profile file.
            if (event->len > 0 && ::strcasecmp(event->name, "vortipak.ini") == 0) {
                changed_ = true;
                changedAtMs_ = Clock::Current().TickMs();
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

bool SchedulerEvents::TakeReload() {
    // Each change restarts the quiet period: a write at 5000 ms gives a reload at the first call
    // from 7000 ms on. A SIGHUP reloads at once.
    if (reloadRequested_ || (changed_ && Clock::Current().TickMs() - changedAtMs_ >= kQuietMs)) {
        reloadRequested_ = false;
        changed_ = false;
        return true;
    }
    return false;
}

int RunSchedulerLoop(Scheduler& scheduler, SchedulerEvents& events, bool once) {
    scheduler.Tick();
    while (!events.QuitRequested()) {
        // With once, the loop ends as soon as nothing is running or queued, and settings changes
        // are ignored.
        if (once && !scheduler.Busy()) break;
        pollfd fds[2] = {{events.SignalFd(), POLLIN, 0}, {events.WatchFd(), POLLIN, 0}};
        // A one-second beat: due times are minutes, and a wake-up from sleep is seen within a second.
        ::poll(fds, 2, 1000);
        events.ReadSignals();
        events.ReadWatch();
        if (!once && events.TakeReload()) {
            scheduler.Reload();
            // Automation and tray both off: nothing left to do here.
            if (!scheduler.Table().automate && !scheduler.Table().tray) break;
        }
        scheduler.Tick();
    }
    // Saves once more so the last check survives the exit.
    scheduler.SaveState();
    return scheduler.AnyFailed() ? 1 : 0;
}

}  // namespace vpk
