// vpkcli extract ARCHIVE [-d DIR] [-o] [-P [PASSWORD]] [--password-file FILE] [--password-fd N] [NAME…]:
// extracts entries with their folders. A NAME is an entry as listed; one holding '*' or '?' is a pattern (no
// case, as add matches files).
#include <cstdio>

#include "engine/zip_engine.h"
#include "platform/file_system.h"
#include "programs/vpkcli/engine_console.h"
#include "programs/vpkcli/password_source.h"
#include "programs/vpkcli/verb_registry.h"

namespace vpk::cli {
namespace {

constexpr const char* kUsage =
    "ARCHIVE [-d DIR] [-o] [-P [PASSWORD]] [--password-file FILE] [--password-fd N] [NAME...]";

int RunExtract(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    OptionSyntax syntax{"o", "d", "", {}, {}};
    AddPasswordOptions(syntax);
    if (!ParseArguments(args, syntax, parsed, &error)) return UsageError("extract", error, kUsage);
    if (parsed.positional.empty()) return UsageError("extract", "an archive expected", kUsage);

    TZipEngine engine;
    EngineConsole console(engine, "extract");
    if (!OpenExistingArchive(engine, console, "extract", parsed.positional[0])) return console.ExitStatus();

    const std::string folder = ArgumentPath(parsed.Has('d') ? parsed.Last('d') : ".");
    if (!Fs().FolderExists(folder) && !Fs().CreateFolderChain(folder)) {
        std::fprintf(stderr, "vpkcli extract: cannot create the folder %s\n", folder.c_str());
        return kExitFailure;
    }
    engine.SetExtrBaseDir(folder);
    ExtrOpts options{ExtrOptsEnum::ExtrDirNames};
    if (parsed.Has('o')) {
        options.Include(ExtrOptsEnum::ExtrOverWrite);
    } else {
        console.AskBeforeOverwriting();
    }
    engine.SetExtrOptions(options);
    const PasswordChoice password = TakePassword(parsed, "extract", PasswordUse::Reading);
    if (!password.error.empty()) return UsageError("extract", password.error, kUsage);
    if (password.given) {
        engine.SetPassword(password.password);
    } else {
        console.AskPasswords();
    }
    for (std::size_t i = 1; i < parsed.positional.size(); ++i)
        engine.FSpecArgs().push_back(parsed.positional[i]);

    engine.ExtractFiles();
    console.EndProgressLine();
    const CallSummary& call = engine.LastCall();
    std::printf("%d entr%s extracted", call.done, call.done == 1 ? "y" : "ies");
    if (call.skipped > 0)
        std::printf(", %d existing file%s kept", call.skipped, call.skipped == 1 ? "" : "s");
    if (call.failed > 0) std::printf(", %d failed", call.failed);
    if (call.notFound > 0) std::printf(", %d name%s not found", call.notFound, call.notFound == 1 ? "" : "s");
    std::printf("%s\n", call.cancelled ? ", cancelled" : "");
    // Nothing written is no success, even when every file was kept on purpose: a script must know.
    if (call.done == 0 && engine.EntryCount() > 0) console.MarkFailed();
    if (!call.Succeeded()) console.MarkFailed();
    return console.ExitStatus();
}

const VerbRegistration kExtract{"extract", kUsage, "Extract entries (all, or those named) into a folder",
                                RunExtract};

}  // namespace
}  // namespace vpk::cli
