#include "scheduler/notifier.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/spawn.h"

namespace vpk {

bool DesktopNotifier::SessionPresent() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus && *bus) return true;
    // Without the variable, the session bus of a logged-in user sits at its well-known place.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && ::access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

bool DesktopNotifier::Notify(const std::string& summary, const std::string& body) {
    if (!SessionPresent() || !ProgramOnPath("notify-send")) return false;
    // "--" so a text starting with "-" is never taken for an option.
    // Not waited for: a desktop that answers slowly must not hold the runs up.
    const int pid = SpawnProgram({"notify-send", "--app-name=vpk_run", "--urgency=critical",
                                  "--icon=dialog-error", "--", summary, body},
                                 true);
    if (pid <= 0) return false;
    ReapInBackground(pid);
    return true;
}

}  // namespace vpk
