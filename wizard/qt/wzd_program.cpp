/*
 * Starts the Qt session and reads the administrator lock from the program folder's settings file.
 * If the lock does not allow 'c', it shows one message in the language named under
 * "general"/"lang" (French by default) and returns 1. Otherwise it shows the wizard window and
 * handles events until the window reports it has closed, then returns 0.
 */
#include "wizard/qt/wzd_program.h"

#include <QApplication>

#include "lang/language.h"
#include "model/profile_section.h"
#include "platform/dialogs.h"
#include "platform/program_paths.h"
#include "store/admin_lock.h"
#include "ui/gui_session.h"
#include "wizard/qt/wzd_form_window.h"

namespace vpk::wizard {

int RunWizardWindow(int& argc, char** argv, const std::string& argument) {
    ui::GuiSession session(argc, argv);
    const std::string folder = ProgramFolderVirtual();
    const std::string settings = folder + "vortipak.ini";
    // The administrator may forbid changing queries.
    if (!AdminLock(settings).Allows('c')) {
        TLanguage lg;
        lg.SetFN(LanguageFileName(folder, ProfileSection(settings, "general").Text("lang", "French")));
        Dialogs::Current().Ask({"VORTIPAK",
                                "#",
                                {lg.MessageText("022030")},
                                {lg.ButtonText("sOk")},
                                DialogForm::TwoCentredLines});
        return 1;
    }
    TWzdForm window(folder, argument);
    window.show();
    while (!window.Closed()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return 0;
}

}  // namespace vpk::wizard
