#pragma once
// What wakes the scheduler besides time: requests from other processes (SIGHUP reload, SIGTERM/SIGINT
// close, delivered through a signalfd so they never interrupt a write half-way) and changes of the
// settings file (inotify on the program folder: the file is replaced as a whole by its writers).
// Both descriptors can be polled by a plain loop or watched by the tray's event loop.
#include <cstdint>
#include <string>

namespace vpk {

class Scheduler;

class SchedulerEvents {
  public:
    static constexpr std::uint64_t kQuietMs = 2000;  // reload once the file stayed unchanged this long

    SchedulerEvents() = default;
    ~SchedulerEvents();
    SchedulerEvents(const SchedulerEvents&) = delete;
    SchedulerEvents& operator=(const SchedulerEvents&) = delete;

    // Blocks the request signals for this thread (children get them back) and opens both descriptors.
    bool Open(const std::string& programFolderHost, std::string& error);
    int SignalFd() const { return signalFd_; }
    int WatchFd() const { return watchFd_; }

    // Drain the descriptors; call when they are readable (or any time: they never block).
    void ReadSignals();
    void ReadWatch();

    bool QuitRequested() const { return quit_; }
    // True once when a reload is due: a request, or a settings change that has settled.
    bool TakeReload();

  private:
    int signalFd_ = -1, watchFd_ = -1;
    bool quit_ = false, reloadRequested_ = false;
    std::uint64_t changedAtMs_ = 0;
    bool changed_ = false;
};

// The headless loop: ticks the scheduler every second, reloads and quits on request. With `once`, runs
// what is due or missed, waits for those runs and returns. Returns 1 when a run failed, else 0.
int RunSchedulerLoop(Scheduler& scheduler, SchedulerEvents& events, bool once);

}  // namespace vpk
