// vpk_admin: the administration tool. Without arguments it opens its window when a display is
// available; with arguments (or without a display) it is the console form for servers and scripts.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/path_routines.h"
#include "platform/display.h"
#include "platform/program_paths.h"
#include "platform/terminal.h"
#include "programs/vpk_admin/admin_console.h"
#ifdef VPK_WITH_WINDOWS
#include "store/qt/admin_window.h"
#include "ui/gui_session.h"
#endif

int main(int argc, char** argv) {
    for (const auto& problem : vpk::LoadProgramDriveTable()) {
        std::fprintf(stderr, "vpk_admin: drives.ini: %s\n", problem.c_str());
    }
    std::vector<std::string> args;
    std::string settingsFile = vpk::ProgramFolder() + "vortipak.ini";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--ini") {
            if (i + 1 == argc) {
                std::fprintf(stderr, "vpk_admin: --ini needs a file\n");
                return vpk::kAdminExitUsage;
            }
            // A host path; the settings layer takes absolute host paths as they are.
            settingsFile = std::filesystem::absolute(argv[++i]).lexically_normal().string();
        } else {
            args.push_back(arg);
        }
    }
#ifdef VPK_WITH_WINDOWS
    if (args.empty() && vpk::DisplayAvailable()) {
        vpk::ui::GuiSession session(argc, argv);
        return vpk::RunAdminWindow(settingsFile);
    }
#endif
    return vpk::RunAdminConsole(args, settingsFile, vpk::ReadSecretLine);
}
