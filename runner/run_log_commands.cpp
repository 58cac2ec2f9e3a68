/*
 * Runs the run-log commands through the runner's log path and texts and the model's memo lines.
 * Each command turns the virtual log path into a host path and hands it to the program launcher.
 */
#include "runner/run_log_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "model/system_routines.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"
#include "runner/program_launcher.h"
#include "runner/run_log_file.h"
#include "runner/runner.h"

namespace vpk {

// An empty string when the virtual path has no host form; the callers treat that as "cannot open".
std::string RunLogCommands::HostLogFile() const {
    return Fs().ToHost(runner_.Paths().runLog).value_or(std::string());
}

bool RunLogCommands::ViewLog() {
    WriteRunLog(runner_.Paths().runLog, model_.LogLines());
    return OpenLogFile();
}

bool RunLogCommands::OpenLogFile() {
    const std::string host = HostLogFile();
    return !host.empty() && ProgramLauncher::Current().OpenAsText(host);
}

bool RunLogCommands::ResetLog() {
    const int answer = Dialogs::Current().Ask({runner_.Button("sConfirm"),
                                               "?",
                                               {"", runner_.Text("020941")},
                                               {runner_.Button("sYes"), runner_.Button("sNo")}});
    // Only the answer 1 goes on; any other answer leaves the file and the memo untouched.
    if (answer != 1) return false;
    const std::string host = HostLogFile();
    // One click must not wipe the history for good: the previous log stays as "<log>.1".
    if (!host.empty() && std::rename(host.c_str(), (host + ".1").c_str()) != 0 && errno != ENOENT)
        throw PlatformError("Cannot keep the run log as " + host + ".1: " + std::strerror(errno));
    // The memo is emptied, then the system line is logged and written, so the new file starts with
    // that line.
    model_.SetLogLines({});
    runner_.Log(SystemInfoText());
    WriteRunLog(runner_.Paths().runLog, model_.LogLines());
    return true;
}

}  // namespace vpk
