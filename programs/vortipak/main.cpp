// vortipak: the backup program. The start plan (runner/start_plan.h) turns the arguments and the
// presence of a display into what runs: a batch run in the console or in the main window, the
// interactive main window, or the viewer and restore windows. In console mode Qt is never loaded: one
// line per step on stdout, errors on stderr, exit status 0 after the success report and 1 after the
// error report; a start that runs nothing says why on one line and ends with status 2.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/program_paths.h"
#include "runner/console_view.h"
#include "runner/main_window_model.h"
#include "runner/run_state.h"
#include "runner/runner.h"
#include "runner/start_plan.h"
#ifdef VPK_WITH_WINDOWS
#include "runner/qt/form1_window.h"
#endif

int main(int argc, char** argv) {
    for (const auto& problem : vpk::LoadProgramDriveTable()) {
        std::fprintf(stderr, "vortipak: drives.ini: %s\n", problem.c_str());
    }
    vpk::StartEnvironment environment;
    environment.display = vpk::DisplayAvailable();
#ifdef VPK_WITH_WINDOWS
    environment = vpk::WindowsOfThisBuild(environment.display);
#endif
    const vpk::StartPlan plan = vpk::PlanStart(std::vector<std::string>(argv + 1, argv + argc), environment);
    switch (plan.action) {
        case vpk::StartAction::Refuse:
            std::fprintf(stderr, "vortipak: %s\n", plan.message.c_str());
            return vpk::kRefusedExit;
        case vpk::StartAction::ConsoleBatch:
            break;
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
    return runner.Succeeded() ? 0 : 1;
}
