// vpkcli test ARCHIVE [-P PASSWORD]: reads every entry and checks its CRC.
#include <cstdio>

#include "engine/zip_engine.h"
#include "programs/vpkcli/engine_console.h"
#include "programs/vpkcli/verb_registry.h"

namespace vpk::cli {
namespace {

constexpr const char* kUsage = "ARCHIVE [-P PASSWORD]";

int RunTest(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, "", "P", parsed, &error)) return UsageError("test", error, kUsage);
    if (parsed.positional.size() != 1) return UsageError("test", "one archive expected", kUsage);

    TZipEngine engine;
    EngineConsole console(engine, "test");
    if (!OpenExistingArchive(engine, console, "test", parsed.positional[0])) return console.ExitStatus();
    engine.SetExtrOptions(ExtrOpts{ExtrOptsEnum::ExtrTest});
    if (parsed.Has('P')) {
        engine.SetPassword(parsed.Last('P'));
    } else {
        console.AskPasswords();
    }
    engine.ExtractFiles();
    console.EndProgressLine();
    const int expected = engine.EntryCount();
    const int tested = engine.SuccessCount();
    // Folder entries carry no data; the library counts only what it checked.
    int files = 0;
    for (const auto& entry : engine.Entries()) {
        if (entry.name.empty() || entry.name.back() != '\\') ++files;
    }
    if (tested < files) console.MarkFailed();
    std::printf("%d of %d entr%s tested%s\n", tested, expected, expected == 1 ? "y" : "ies",
                console.Failed() ? ", errors found" : ", no errors");
    return console.ExitStatus();
}

const VerbRegistration kTest{"test", kUsage, "Test every entry of an archive (full CRC check)", RunTest};

}  // namespace
}  // namespace vpk::cli
