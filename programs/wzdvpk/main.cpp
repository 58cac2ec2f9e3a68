// wzdvpk: the query wizard. Creates, changes or deletes one query per run, page by page: a numbered
// query of vortipak.ini or a query file of the folder "Vpk". Only the first argument counts: none, a
// folder, a query number, "new.vpk", a query file or "MODVPK".
#include <QApplication>
#include <cstdio>
#include <string>

#include "lang/language.h"
#include "model/profile_section.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/program_paths.h"
#include "store/admin_lock.h"
#include "ui/gui_session.h"
#include "wizard/qt/wzd_form_window.h"

int main(int argc, char** argv) {
    for (const auto& problem : vpk::LoadProgramDriveTable())
        std::fprintf(stderr, "wzdvpk: drives.ini: %s\n", problem.c_str());
    if (!vpk::DisplayAvailable()) {
        std::fprintf(stderr, "wzdvpk: the wizard needs a display\n");
        return 2;
    }
    const std::string argument = argc > 1 ? argv[1] : "";
    vpk::ui::GuiSession session(argc, argv);
    const std::string folder = vpk::ProgramFolderVirtual();
    const std::string settings = folder + "vortipak.ini";
    // The administrator may forbid changing queries.
    if (!vpk::AdminLock(settings).Allows('c')) {
        vpk::TLanguage lg;
        lg.SetFN(
            vpk::LanguageFileName(folder, vpk::ProfileSection(settings, "general").Text("lang", "French")));
        vpk::Dialogs::Current().Ask({"VORTIPAK", "#", {lg.MessageText("022030")}, {lg.ButtonText("sOk")}});
        return 1;
    }
    vpk::wizard::TWzdForm window(folder, argument);
    window.show();
    while (!window.Closed()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return 0;
}
