/*
 * Applies the automate and tray switches. It writes both to the settings file, sets or removes the
 * VPK_RUN autostart value in the LocalMachine hive, and then makes a running scheduler reload or
 * quit, or starts a new one. The autostart step and the scheduler step each report their own
 * success in the outcome.
 */
#include "scheduler/scheduler_switch.h"

#include <signal.h>

#include <exception>

#include "model/global_settings.h"
#include "model/setting_keys.h"
#include "model/system_routines.h"
#include "platform/registry_store.h"
#include "runner/program_launcher.h"
#include "scheduler/instance_lock.h"

namespace vpk {

namespace {

constexpr std::string_view kRunValue = "VPK_RUN";

}  // namespace

bool SchedulerWanted(bool automate, bool tray) {
    return automate || tray;
}

std::string SchedulerProgram(const std::string& programFolderHost) {
    return programFolderHost + "/vpk_run";
}

SchedulerSwitchOutcome ApplySchedulerSwitches(const SchedulerSwitchRequest& request, RegistryStore& store,
                                              ProgramLauncher& launcher) {
    SchedulerSwitchOutcome outcome;
    const GlobalSettings settings(request.settingsFile);
    settings.Write(settings::general::kAutomate, request.automate);
    settings.Write(settings::general::kTray, request.tray);
    outcome.settingsWritten = true;

    const bool wanted = SchedulerWanted(request.automate, request.tray);
    const std::string program = SchedulerProgram(request.programFolderHost);
    // When the scheduler is not wanted, a value that is already absent counts as done.
    outcome.autostartDone = wanted ? store.WriteString(Hive::LocalMachine, kRunKey, kRunValue, program)
                                   : (!store.ValueExists(Hive::LocalMachine, kRunKey, kRunValue) ||
                                      store.DeleteValue(Hive::LocalMachine, kRunKey, kRunValue));

    const pid_t running = RunningSchedulerPid(request.programFolderHost);
    if (wanted) {
        // A running scheduler reads its settings again (the tray may have changed).
        outcome.schedulerDone =
            running > 0 ? ::kill(running, SIGHUP) == 0 : launcher.Start({program}, false) >= 0;
    } else {
        // When no scheduler is running (pid 0 or less), there is nothing to stop and the step
        // counts as done.
        outcome.schedulerDone = running <= 0 || ::kill(running, SIGTERM) == 0;
    }
    return outcome;
}

}  // namespace vpk
