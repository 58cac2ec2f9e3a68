// vpkcli: command-line access to the backup system's components, for servers, SSH sessions and scripts.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/program_paths.h"
#include "platform/temporary_files.h"
#include "programs/vpkcli/verb_registry.h"

namespace {

// The verbs are sorted by name on a local copy before printing.
void PrintHelp() {
    std::printf("Usage: vpkcli VERB [ARGUMENTS]\n       vpkcli --help | --version\n\n");
    auto verbs = vpk::cli::Verbs();
    std::sort(verbs.begin(), verbs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    if (verbs.empty()) {
        std::printf("No verbs are available in this build.\n");
    } else {
        std::printf("Verbs:\n");
        for (const auto& verb : verbs) {
            // Each verb takes two lines: its name padded to 8 columns followed by its usage, then
            // its summary indented under the usage.
            std::printf("  %-8s %s\n           %s\n", verb.name.c_str(), verb.usage.c_str(),
                        verb.summary.c_str());
        }
    }
    std::printf(
        "\nPaths are host paths or virtual paths (C:\\...) of the drive table drives.ini.\n"
        "Passwords (add, extract, test): -P alone asks on the terminal, --password-file FILE reads the\n"
        "first line of FILE, --password-fd N the first line from file descriptor N; the environment\n"
        "variable VPK_PASSWORD, when set, answers -P and is the password of extract and test. A password\n"
        "written after -P works but other users of this machine can see it in the process list.\n"
        "Exit status: 0 ok, 1 failure, 2 usage.\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Ended by Ctrl-C, SIGTERM or a closed terminal: the temporary files made so far go first.
    vpk::InstallTemporaryFileCleanup();
    vpk::ReturnLargeBlocksToTheSystem();
    std::vector<std::string> args(argv + 1, argv + argc);
    // No arguments prints the help with the usage status 2, while an explicit help request returns
    // 0.
    if (args.empty()) {
        PrintHelp();
        return vpk::cli::kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp();
        return vpk::cli::kExitOk;
    }
    // --help and --version are answered before the drive table is loaded, so they never report
    // drives.ini problems.
    if (args[0] == "--version") {
        std::printf("vpkcli %s\n", VPK_VERSION);
        return vpk::cli::kExitOk;
    }
    // Problems in the drive table are printed, but the run goes on.
    for (const auto& problem : vpk::LoadProgramDriveTable())
        std::fprintf(stderr, "vpkcli: drives.ini: %s\n", problem.c_str());
    vpk::EnsureQueryFileFolder();
    // The first verb with a matching name runs with the remaining arguments. Any std::exception
    // escaping it becomes "vpkcli VERB: message" and exit status 1.
    for (const auto& verb : vpk::cli::Verbs()) {
        if (verb.name == args[0]) {
            try {
                return verb.run(std::vector<std::string>(args.begin() + 1, args.end()));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "vpkcli %s: %s\n", verb.name.c_str(), e.what());
                return vpk::cli::kExitFailure;
            }
        }
    }
    // Reached only when no registered verb has this name.
    std::fprintf(stderr, "vpkcli: unknown verb \"%s\" (vpkcli --help lists them)\n", args[0].c_str());
    return vpk::cli::kExitUsage;
}
