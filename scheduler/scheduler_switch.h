#pragma once
// The two switches that concern the scheduler (automatic backups, and the scheduler staying at log-on
// for its tray) follow one rule: the autostart entry exists and the scheduler runs when either is on.
// The scheduler's presence is its lock for this program folder and user.
#include <string>

namespace vpk {

class ProgramLauncher;
class RegistryStore;

struct SchedulerSwitchRequest {
    std::string settingsFile;       // vortipak.ini (virtual)
    std::string programFolderHost;  // where vpk_run is
    bool automate = false;
    bool tray = false;
};

struct SchedulerSwitchOutcome {
    bool settingsWritten = false;
    bool autostartDone = false;  // the entry is as wanted
    bool schedulerDone = false;  // the scheduler runs (or stopped) as wanted
    bool Ok() const { return settingsWritten && autostartDone && schedulerDone; }
};

bool SchedulerWanted(bool automate, bool tray);
std::string SchedulerProgram(const std::string& programFolderHost);
// Writes both settings, then makes the autostart entry and the scheduler follow them. Nothing is
// confirmed by this function: the caller confirms only what the outcome says succeeded.
SchedulerSwitchOutcome ApplySchedulerSwitches(const SchedulerSwitchRequest& request, RegistryStore& store,
                                              ProgramLauncher& launcher);

}  // namespace vpk
