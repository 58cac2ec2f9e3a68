// vortipak: the backup program. The start plan (runner/start_plan.h) turns the arguments and the
// presence of a display into what runs: a batch run in the console or in the main window, the
// interactive main window, or the viewer and restore windows. In console mode Qt is never loaded: one
// line per step on stdout, errors on stderr, the exit status
// kUsage below lists; a start that runs nothing says why on one line and ends with status 2.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/process.h"
#include "platform/program_paths.h"
#include "platform/temporary_files.h"
#include "runner/console_view.h"
#include "runner/main_window_model.h"
#include "runner/run_state.h"
#include "runner/runner.h"
#include "runner/start_plan.h"
#ifdef VPK_WITH_WINDOWS
#include "runner/qt/form1_window.h"
#include "viewer/qt/viewer_window.h"
#endif

namespace {

constexpr const char* kUsage =
    "usage: vortipak [N | TOUS | FILE.vpk | ARCHIVE.zip | _REST_A] [/min | /ask]\n"
    "  (none)        the main window\n"
    "  N             run query N of vortipak.ini\n"
    "  TOUS          run queries 1 to 150 (those whose source folder exists)\n"
    "  FILE.vpk      run the query file\n"
    "  ARCHIVE.zip   the archive viewer (a self-extracting ARCHIVE.exe too)\n"
    "  _REST_A       the restore window\n"
    "  /min          minimized start (shortcuts, the scheduler): the main window stays hidden\n"
    "                unless the error report shows it; without a display a batch runs in the console\n"
    "  /ask          FILE.vpk only: show what the query saves, where, and the program it starts,\n"
    "                and run it only after Yes (the file manager's \"run this backup\" action)\n"
    "exit status of a batch run:\n"
    "  0  done as the query says\n"
    "  1  failed (nothing or not everything backed up; see the run log VPKLogrun.txt)\n"
    "  2  usage: an argument that names no run mode, or a mode not available here\n"
    "  3  completed with warnings: saved elsewhere than the query says, files skipped (named in\n"
    "     the run log), or queries of TOUS skipped\n"
    "  4  declined: No at the /ask confirmation; nothing was run\n";

}  // namespace

int main(int argc, char** argv) {
    // Ended by Ctrl-C, SIGTERM or a closed session: the temporary files made so far go first.
    vpk::InstallTemporaryFileCleanup();
    vpk::ReturnLargeBlocksToTheSystem();
    for (const auto& problem : vpk::LoadProgramDriveTable()) {
        std::fprintf(stderr, "vortipak: drives.ini: %s\n", problem.c_str());
    }
    // Query files are saved to and run from "Vpk" beside the programs: a fresh installation has it.
    vpk::EnsureQueryFileFolder();
    vpk::StartEnvironment environment;
    environment.display = vpk::DisplayAvailable();
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
#ifdef VPK_WITH_WINDOWS
    environment = vpk::WindowsOfThisBuild(environment.display);
#endif
    const vpk::StartPlan plan = vpk::PlanStart(std::vector<std::string>(argv + 1, argv + argc), environment);
    switch (plan.action) {
        case vpk::StartAction::Refuse:
            std::fprintf(stderr, "vortipak: %s (vortipak --help lists the forms)\n", plan.message.c_str());
            return vpk::kRefusedExit;
        case vpk::StartAction::ConsoleBatch:
            break;
#ifdef VPK_WITH_WINDOWS
        case vpk::StartAction::Viewer:
            return vpk::RunViewerProgram(argc, argv, plan);
#endif
        default:
#ifdef VPK_WITH_WINDOWS
            return vpk::RunVortipakWindow(argc, argv, plan);
#else
            return vpk::kRefusedExit;  // the plan offers no window in a build without them
#endif
    }

    vpk::MainWindowModel window;
    vpk::RunState state;
    vpk::ConsoleView view(stdout, stderr);
    window.AddListener(&view);
    vpk::Runner runner(window, state);
    runner.Start(plan.args, plan.minimized ? vpk::SwShowMinNoActive : vpk::SwShowNormal);
    runner.Dispatch();
    // Without a window nobody watches the countdown: the close timer ends the process at once.
    runner.BtQuitter3DClick();
    return runner.ExitStatus();
}
