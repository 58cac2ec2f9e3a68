// vpkcli comment ARCHIVE [TEXT]: shows the archive comment, or stores TEXT as the new one (an empty
// TEXT removes it).
#include <cstdio>

#include "engine/zip_engine.h"
#include "programs/vpkcli/engine_console.h"
#include "programs/vpkcli/verb_registry.h"

namespace vpk::cli {
namespace {

// The usage text printed by every UsageError call of this verb.
constexpr const char* kUsage = "ARCHIVE [TEXT]";

int RunComment(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, "", "", parsed, &error)) return UsageError("comment", error, kUsage);
    // One positional argument shows the comment, two set it; none, or three and more, is a usage
    // error.
    if (parsed.positional.empty() || parsed.positional.size() > 2)
        return UsageError("comment", "an archive and at most one text expected", kUsage);

    TZipEngine engine;
    EngineConsole console(engine, "comment");
    engine.SetCodePage(CodePageOpts::cpAuto);
    if (!OpenExistingArchive(engine, console, "comment", parsed.positional[0])) return console.ExitStatus();
    // With only the archive named, nothing is printed when the archive has no comment, and the
    // exit status still comes from the console.
    if (parsed.positional.size() == 1) {
        const std::string comment = engine.ArchiveComment();
        if (!comment.empty()) std::printf("%s\n", PrintableComment(comment).c_str());
        return console.ExitStatus();
    }
    // An empty TEXT (typed as "") clears the comment rather than storing an empty one.
    if (parsed.positional[1].empty()) {
        engine.ClearArchiveComment();
    } else {
        engine.SetArchiveComment(parsed.positional[1]);
    }
    return console.ExitStatus();
}

const VerbRegistration kComment{"comment", kUsage, "Show or set the archive comment", RunComment};

}  // namespace
}  // namespace vpk::cli
