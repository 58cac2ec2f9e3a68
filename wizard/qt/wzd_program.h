#pragma once
// The wizard program's session: the Qt application, the check of the administrator's "c" switch, the
// window and its event loop until the window has closed. Returns the program's exit status.
#include <string>

namespace vpk::wizard {

int RunWizardWindow(int& argc, char** argv, const std::string& argument);

}  // namespace vpk::wizard
