// vpkcli repair FILE [-o OUTPUT]: rebuilds a damaged archive from its surviving local headers.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lang/language.h"
#include "lang/language_choice.h"
#include "platform/program_paths.h"
#include "programs/vpkcli/verb_registry.h"
#include "repair/repaired_archive_name.h"
#include "repair/zip_fix_run.h"

namespace {

// The texts of the repair in the language chosen in the settings, as the windows show them.
std::string RepairText(std::string_view key) {
    // Each call rebuilds the language from scratch. It takes the program folder, reads the saved
    // language name from that folder's vortipak.ini, loads the matching language file and looks
    // the key up.
    const std::string folder = vpk::ProgramFolderVirtual();
    vpk::TLanguage language;
    language.SetFN(vpk::LanguageFileName(folder, vpk::SavedLanguageName(folder + "vortipak.ini")));
    return language.MessageText(key);
}

int RunRepair(const std::vector<std::string>& args) {
    std::string source;
    std::string destination;
    // -o takes the next argument as the output, and the first argument not starting with '-' is
    // the source. A second plain argument, an empty one, any other dash argument, or -o with
    // nothing after it is a usage error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            destination = vpk::cli::ArgumentPath(args[++i]);
        } else if (source.empty() && !args[i].empty() && args[i][0] != '-') {
            source = vpk::cli::ArgumentPath(args[i]);
        } else {
            std::fprintf(stderr, "Usage: vpkcli repair FILE [-o OUTPUT]\n");
            return vpk::cli::kExitUsage;
        }
    }
    if (source.empty()) {
        std::fprintf(stderr, "Usage: vpkcli repair FILE [-o OUTPUT]\n");
        return vpk::cli::kExitUsage;
    }
    // Without -o, the output name is built by RepairedArchiveName from the source and the suffix
    // "SOS.zip".
    if (destination.empty()) destination = vpk::RepairedArchiveName(source, "SOS.zip");

    // The run gets three callbacks: RepairText for its messages, one printing progress lines on
    // stdout, and one printing errors on stderr with the verb's prefix.
    vpk::ZipFixRun run(
        RepairText, [](const std::string& line) { std::printf("%s\n", line.c_str()); },
        [](const std::string& text) { std::fprintf(stderr, "vpkcli repair: %s\n", text.c_str()); });
    // Only Repaired yields success, and it prints the output path on stdout so a script can
    // capture it.
    switch (run.ZipFix(source, destination)) {
        case vpk::ZipFixRun::Outcome::Repaired:
            std::printf("%s\n", destination.c_str());
            return vpk::cli::kExitOk;
        case vpk::ZipFixRun::Outcome::NothingKept:
            std::fprintf(stderr, "vpkcli repair: no entry could be saved; %s was not written\n",
                         destination.c_str());
            return vpk::cli::kExitFailure;
        case vpk::ZipFixRun::Outcome::Stopped:
            std::fprintf(stderr, "vpkcli repair: stopped; %s was not written\n", destination.c_str());
            return vpk::cli::kExitFailure;
        case vpk::ZipFixRun::Outcome::SourceMissing:
            std::fprintf(stderr, "vpkcli repair: %s does not exist\n", source.c_str());
            return vpk::cli::kExitFailure;
        // These two outcomes add no message of their own here.
        case vpk::ZipFixRun::Outcome::NotEnoughSpace:
        case vpk::ZipFixRun::Outcome::Failed:
            return vpk::cli::kExitFailure;
    }
    // Any outcome value not handled by the switch counts as a failure.
    return vpk::cli::kExitFailure;
}

const vpk::cli::VerbRegistration kRepair{"repair", "FILE [-o OUTPUT]",
                                         "Rebuild a damaged archive from its surviving entries (default "
                                         "output: FILE with its extension replaced by SOS.zip)",
                                         RunRepair};

}  // namespace
