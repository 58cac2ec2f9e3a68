#include "runner/wizard_command.h"

namespace vpk {

namespace {

// A: the query of a numbered run, else query 1 (a TOUS run or a query file names no query).
std::string QueryNumber(const WizardStartContext& context) {
    return context.mode == RunMode::NumberedQuery ? context.firstArgument : std::string("1");
}

}  // namespace

std::vector<std::string> WizardArgv(WizardCommand command, const WizardStartContext& context) {
    const std::string folder = context.programFolderHost + "/";
    const bool config = context.useConfigPrograms;
    std::vector<std::string> argv;
    switch (command) {
        case WizardCommand::NewQuery:
            argv = {folder + (config ? "configvpk" : "wzdvpk")};
            break;
        case WizardCommand::EditQuery:
            argv = {folder + (config ? "configvpk" : "wzdvpk"), QueryNumber(context)};
            break;
        case WizardCommand::NewQueryFile:
            argv = config ? std::vector<std::string>{folder + "vpk_pro"}
                          : std::vector<std::string>{folder + "wzdvpk", "new.vpk"};
            break;
        case WizardCommand::EditQueryFile:
            argv = {folder + (config ? "vpk_pro" : "wzdvpk")};
            // The query file of a query-file run goes over whole, whatever its name holds.
            if (context.mode == RunMode::QueryFile)
                argv.push_back(context.firstArgument);
            else if (context.mode == RunMode::Interactive)
                argv.push_back("MODVPK");
            break;
    }
    return argv;
}

std::string WizardLogText(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& arg : argv) {
        if (!text.empty()) text += ' ';
        text += arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg;
    }
    return text;
}

}  // namespace vpk
