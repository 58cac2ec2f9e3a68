#pragma once
// What the backup program does with its command line and its surroundings: one plan, made before any
// window or Qt exists, that main() and the window code both follow.
//
// The first argument chooses the mode (run_mode.h) once host paths are made virtual; a second argument
// "/min" (any case) is a minimized start, as shortcuts and the scheduler ask. Batch modes run in the main
// window when there is a display (hidden while minimized, until an error report shows it) and in the
// console without one. The interactive mode, the viewer and the restore window need a display; without
// one, or when this build lacks their window, the program says so on one line and ends with exit
// status 2, as it does for an argument that names no mode.
#include <string>
#include <string_view>
#include <vector>

#include "runner/run_mode.h"

namespace vpk {

enum class StartAction {
    ConsoleBatch,  // a batch run without Qt: progress on stdout, errors on stderr, exit 0 or 1
    WindowBatch,   // a batch run in the main window
    Interactive,   // the main window, waiting for the user's commands
    Viewer,        // the archive viewer on the first argument
    Restore,       // the restore window
    Refuse,        // nothing runs: Message on stderr, exit status kRefusedExit
};

inline constexpr int kRefusedExit = 2;

// What the process has around it.
struct StartEnvironment {
    bool display = false;     // a window can be shown
    bool mainWindow = false;  // this build has the main window
    bool viewer = false;      // ... the archive viewer
    bool restore = false;     // ... the restore window
};

struct StartPlan {
    StartAction action = StartAction::Refuse;
    RunMode mode = RunMode::Unrecognised;  // what the first argument asks for
    std::vector<std::string> args;         // as the runner reads them: host paths in their virtual form
    bool minimized = false;
    std::string message;  // why nothing runs, for Refuse
};

StartPlan PlanStart(const std::vector<std::string>& args, const StartEnvironment& environment);

// A host path as a file manager or our own launchers pass it ("/home/ann/x.zip",
// "file:///home/ann/x%20y.zip", "saves/x.zip" from a shell) in its virtual form through the drive table
// ("C:\\x.zip"); any other argument ("7", "TOUS", "C:\\Vpk\\job.vpk", "job.vpk", the switches
// "/min" and "/ask") as it is.
std::string VirtualArgument(std::string_view argument);

}  // namespace vpk
