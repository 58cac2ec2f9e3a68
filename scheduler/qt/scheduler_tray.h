#pragma once
// The scheduler's tray icon: its menu lists the next runs and offers "run now" for each line, and
// "Close the scheduler". It drives the same core as the headless loop, from the Qt event loop.
class QMenu;

namespace vpk {

class Scheduler;
class SchedulerEvents;

// (Re)fills the tray menu: one entry per line with its next run or state, "Run now" under each line
// that runs, and "Close the scheduler". Called each time the menu opens.
void FillSchedulerMenu(QMenu& menu, Scheduler& scheduler);

// Runs the tray until the scheduler is closed and returns the exit status; -1 (before anything was
// shown) when there is no desktop or no tray to put the icon in: the caller then runs headless.
int RunSchedulerTray(int argc, char** argv, Scheduler& scheduler, SchedulerEvents& events);

}  // namespace vpk
