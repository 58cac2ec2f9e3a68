// vpkcli delete ARCHIVE NAME…: removes exactly the entries named (as vpkcli list shows them); a NAME
// holding '*' or '?' is a pattern, matched without regard to case as add matches files.
#include <cstdio>

#include "engine/zip_engine.h"
#include "programs/vpkcli/engine_console.h"
#include "programs/vpkcli/verb_registry.h"

namespace vpk::cli {
namespace {

constexpr const char* kUsage = "ARCHIVE NAME...";

int RunDelete(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, "", "", parsed, &error)) return UsageError("delete", error, kUsage);
    if (parsed.positional.size() < 2)
        return UsageError("delete", "an archive and at least one name expected", kUsage);

    TZipEngine engine;
    EngineConsole console(engine, "delete");
    if (!OpenExistingArchive(engine, console, "delete", parsed.positional[0])) return console.ExitStatus();
    for (std::size_t i = 1; i < parsed.positional.size(); ++i)
        engine.FSpecArgs().push_back(parsed.positional[i]);
    engine.DeleteFiles();
    if (!engine.LastCall().Succeeded()) console.MarkFailed();
    if (engine.SuccessCount() == 0 && !console.Failed()) {
        std::fprintf(stderr, "vpkcli delete: no entry matched\n");
        console.MarkFailed();
    }
    std::printf("%d entr%s deleted, %d left\n", engine.SuccessCount(),
                engine.SuccessCount() == 1 ? "y" : "ies", engine.EntryCount());
    return console.ExitStatus();
}

const VerbRegistration kDelete{"delete", kUsage, "Delete entries from an archive", RunDelete};

}  // namespace
}  // namespace vpk::cli
