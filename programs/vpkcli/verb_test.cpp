// vpkcli test ARCHIVE [-P [PASSWORD]] [--password-file FILE] [--password-fd N]: reads every entry and checks
// its CRC.
#include <cstdio>

#include "engine/zip_engine.h"
#include "programs/vpkcli/engine_console.h"
#include "programs/vpkcli/password_source.h"
#include "programs/vpkcli/verb_registry.h"

namespace vpk::cli {
namespace {

// The usage string is used both for registration and for every usage error.
constexpr const char* kUsage = "ARCHIVE [-P [PASSWORD]] [--password-file FILE] [--password-fd N]";

int RunTest(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    OptionSyntax syntax;
    AddPasswordOptions(syntax);
    if (!ParseArguments(args, syntax, parsed, &error)) return UsageError("test", error, kUsage);
    if (parsed.positional.size() != 1) return UsageError("test", "one archive expected", kUsage);

    TZipEngine engine;
    EngineConsole console(engine, "test");
    // When opening fails, the console has already reported it and supplies the exit status.
    if (!OpenExistingArchive(engine, console, "test", parsed.positional[0])) return console.ExitStatus();
    // Test mode makes ExtractFiles check entries instead of writing them.
    engine.SetExtrOptions(ExtrOpts{ExtrOptsEnum::ExtrTest});
    const PasswordChoice password = TakePassword(parsed, "test", PasswordUse::Reading);
    if (!password.error.empty()) return UsageError("test", password.error, kUsage);
    if (password.given) {
        engine.SetPassword(password.password);
    } else {
        // Without a given password, the console asks for one when an entry needs it.
        console.AskPasswords();
    }
    engine.ExtractFiles();
    console.EndProgressLine();
    const int expected = engine.EntryCount();
    const int tested = engine.SuccessCount();
    // Folder entries carry no data; the library counts only what it checked.
    int files = 0;
    for (const auto& entry : engine.Entries()) {
        // A name ending in a backslash is a folder and is not counted; an empty name counts as a
        // file.
        if (entry.name.empty() || entry.name.back() != '\\') ++files;
    }
    // Fewer tested entries than files counts as failure even if nothing was reported, for example
    // 4 tested of 5 files.
    if (tested < files) console.MarkFailed();
    // expected includes folders, so a line such as "4 of 6 entries tested" can still report no
    // errors.
    std::printf("%d of %d entr%s tested%s\n", tested, expected, expected == 1 ? "y" : "ies",
                console.Failed() ? ", errors found" : ", no errors");
    return console.ExitStatus();
}

const VerbRegistration kTest{"test", kUsage, "Test every entry of an archive (full CRC check)", RunTest};

}  // namespace
}  // namespace vpk::cli
