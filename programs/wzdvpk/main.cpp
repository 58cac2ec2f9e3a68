// wzdvpk: the query wizard. Creates, changes or deletes one query per run, page by page: a numbered
// query of vortipak.ini or a query file of the folder "Vpk". Only the first argument counts: none, a
// folder, a query number, "new.vpk", a query file or "MODVPK".
#include <cstdio>
#include <string>

#include "platform/display.h"
#include "platform/program_paths.h"
#include "wizard/qt/wzd_program.h"

int main(int argc, char** argv) {
    for (const auto& problem : vpk::LoadProgramDriveTable())
        std::fprintf(stderr, "wzdvpk: drives.ini: %s\n", problem.c_str());
    if (!vpk::DisplayAvailable()) {
        std::fprintf(stderr, "wzdvpk: the wizard needs a display\n");
        return 2;
    }
    return vpk::wizard::RunWizardWindow(argc, argv, argc > 1 ? argv[1] : "");
}
