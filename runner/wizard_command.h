#pragma once
// The command lines of the four wizard commands: which program (the wizard, or the configuration
// programs when the user prefers them and they are installed) and its arguments, one argv element each.
#include <string>
#include <vector>

#include "runner/run_mode.h"

namespace vpk {

enum class WizardCommand { NewQuery, EditQuery, NewQueryFile, EditQueryFile };

struct WizardStartContext {
    std::string programFolderHost;  // where wzdvpk, configvpk and vpk_pro are
    RunMode mode = RunMode::Interactive;
    std::string firstArgument;       // as the program received it
    bool useConfigPrograms = false;  // "use the wizard" unticked and configvpk installed
};

// The argv to start (host paths). Whether the program is installed is the command table's business.
std::vector<std::string> WizardArgv(WizardCommand command, const WizardStartContext& context);
// The line the run log shows after "020040": the argv joined by blanks.
std::string WizardLogText(const std::vector<std::string>& argv);

}  // namespace vpk
