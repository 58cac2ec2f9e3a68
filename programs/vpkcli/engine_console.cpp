/*
 * Gives the archive verbs of vpkcli a shared option parser and a console front for TZipEngine. The
 * constructor hooks the engine's message, progress, skip and CRC callbacks, and AskPasswords and
 * AskBeforeOverwriting add the password and overwrite hooks on request. The destructor clears all
 * six hooks, so the engine is not left holding callbacks that capture a destroyed console.
 * Progress is drawn on one terminal line that is rewritten with '\r', and every other output first
 * calls EndProgressLine so text never starts in the middle of that line. Any serious event sets
 * failed_, which ExitStatus turns into the exit status.
 */
#include "programs/vpkcli/engine_console.h"

#include <unistd.h>

#include <cstdio>

#include "engine/zip_messages.h"
#include "engine/zipshared/zip_names.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "programs/vpkcli/verb_registry.h"

namespace vpk::cli {

// Each option is a single letter after '-'. A flag records an empty value; a valued letter takes
// the rest of its word or the next argument. With flags "r" and valued "l", "-r -l6 x" and "-r -l
// 6 x" both give r:[""], l:["6"], positional ["x"]. Letters are not combined: "-rv" with r only a
// flag is an unknown option.
bool ParseArguments(const std::vector<std::string>& args, const std::string& flags, const std::string& valued,
                    ParsedArguments& out, std::string* error) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-", any word not starting with '-', and every word after "--" are positional.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            out.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const char letter = arg[1];
        if (flags.find(letter) != std::string::npos && arg.size() == 2) {
            out.options[letter].push_back({});
        } else if (valued.find(letter) != std::string::npos) {
            if (arg.size() > 2) {
                out.options[letter].push_back(arg.substr(2));
            } else if (i + 1 < args.size()) {
                // The next argument is taken even when it starts with '-', so "-l -r" gives l the
                // value "-r".
                out.options[letter].push_back(args[++i]);
            } else {
                *error = "option -" + std::string(1, letter) + " needs a value";
                return false;
            }
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

int UsageError(const std::string& verb, const std::string& message, const std::string& usage) {
    std::fprintf(stderr, "vpkcli %s: %s\nUsage: vpkcli %s %s\n", verb.c_str(), message.c_str(), verb.c_str(),
                 usage.c_str());
    return kExitUsage;
}

EngineConsole::EngineConsole(TZipEngine& engine, std::string verb)
    : engine_(engine), verb_(std::move(verb)), terminal_(isatty(STDOUT_FILENO) != 0) {
    engine_.SetUnattended(true);
    engine_.OnMessage = [this](TZipEngine&, int code, const std::string& text) { Message(code, text); };
    engine_.OnProgress = [this](TZipEngine&, ProgressType type, const std::string& name, std::int64_t size) {
        Progress(type, name, size);
    };
    engine_.OnExtractSkipped = [this](TZipEngine&, const std::string& file, UnZipSkipTypes type, int) {
        // Skips for freshen, no-overwrite or a newer file are normal and go to stdout; every other
        // skip type marks failure and goes to stderr.
        const bool harmless = type == kSkipOnFreshen || type == kSkipNoOverwrite || type == kSkipFileNewer;
        if (!harmless) failed_ = true;
        EndProgressLine();
        std::fprintf(harmless ? stdout : stderr, "skipped: %s\n", file.c_str());
    };
    engine_.OnCRC32Error = [this](TZipEngine&, const std::string& file, std::uint32_t found,
                                  std::uint32_t expected, bool& keep) {
        failed_ = true;
        // Every CRC error is answered with keep = false, without asking.
        keep = false;
        EndProgressLine();
        std::fprintf(stderr, "vpkcli %s: CRC error in %s (found %08X, expected %08X)\n", verb_.c_str(),
                     file.c_str(), found, expected);
    };
}

EngineConsole::~EngineConsole() {
    EndProgressLine();
    engine_.OnMessage = nullptr;
    engine_.OnProgress = nullptr;
    engine_.OnExtractSkipped = nullptr;
    engine_.OnCRC32Error = nullptr;
    engine_.OnPasswordError = nullptr;
    engine_.OnExtractOverwrite = nullptr;
}

void EngineConsole::AskPasswords() {
    engine_.SetPasswordReqCount(3);
    engine_.OnPasswordError = [this](TZipEngine&, std::string& password, const std::string& file,
                                     std::uint32_t& repeat) {
        EndProgressLine();
        // A refused or impossible prompt clears the password, so the engine gets an empty answer.
        if (!Dialogs::Current().AskText("vpkcli", "Password for " + file, true, password)) password.clear();
        // repeat is raised to 1 when the engine passes 0; any other value is left as it is.
        if (repeat == 0) repeat = 1;
    };
}

void EngineConsole::AskBeforeOverwriting() {
    engine_.OnExtractOverwrite = [this](TZipEngine&, const std::string& file, bool, bool& overwrite) {
        EndProgressLine();
        DialogRequest request;
        request.caption = "vpkcli";
        request.icon = "?";
        request.lines = {file + " exists.", "Replace it?"};
        request.buttons = {"Yes", "No"};
        // Overwrites only when Ask returns 1; any other result leaves overwrite false.
        overwrite = Dialogs::Current().Ask(request) == 1;
    };
}

int EngineConsole::ExitStatus() const {
    return failed_ ? kExitFailure : kExitOk;
}

void EngineConsole::EndProgressLine() {
    if (!lineOpen_) return;
    std::printf("\n");
    std::fflush(stdout);
    lineOpen_ = false;
}

void EngineConsole::Message(int, const std::string& text) {
    const zipmsg::Severity severity = engine_.MessageSeverity();
    // Informational lines are printed only when stdout is not a terminal, so a log or pipe still
    // gets them.
    if (severity == zipmsg::Severity::Information) {
        // "adding: …", "extracted: …": progress on a terminal already shows it.
        if (!terminal_) std::printf("%s\n", zip::PrintableName(text).c_str());
        return;
    }
    // Severities from EntryFailed upward mark failure; lower ones are printed but leave the exit
    // status at 0.
    if (severity >= zipmsg::Severity::EntryFailed) failed_ = true;
    EndProgressLine();
    std::fprintf(stderr, "vpkcli %s: %s\n", verb_.c_str(), zip::PrintableName(text).c_str());
}

void EngineConsole::Progress(ProgressType type, const std::string& name, std::int64_t size) {
    switch (type) {
        case ProgressType::SizeTotal:
            // done_ restarts with each new total, so a new batch starts at 0%.
            total_ = size;
            done_ = 0;
            return;
        case ProgressType::FileStart:
            current_ = name;
            break;
        case ProgressType::BytesDone:
            done_ += size;
            break;
        case ProgressType::BatchEnd:
            EndProgressLine();
            return;
        case ProgressType::FileTotal:
            return;
    }
    if (!terminal_) return;
    // E.g. total 200 and done 50 gives 25; the result is capped at 100, and a zero total shows 0.
    const int percent = total_ > 0 ? static_cast<int>(std::min<std::int64_t>(100, done_ * 100 / total_)) : 0;
    // A name longer than 60 keeps its last 57 characters behind "...", so an 80-character name is
    // shown as 60 characters.
    std::string shown = current_.size() > 60 ? "..." + current_.substr(current_.size() - 57) : current_;
    // The fixed width of 60 makes a shorter name fully overwrite the longer one drawn before the
    // '\r'.
    std::printf("\r[%3d%%] %-60s", percent, shown.c_str());
    std::fflush(stdout);
    lineOpen_ = true;
}

// Splits at '\n', drops one '\r' at the end of each line, escapes each line with PrintableName,
// and rejoins with '\n'. E.g. "a\r\nb" becomes "a\nb". Because the loop runs while start <= size,
// a comment ending in '\n' yields a last empty line, with no '\n' added after it.
std::string PrintableComment(const std::string& comment) {
    std::string out;
    std::size_t start = 0;
    while (start <= comment.size()) {
        std::size_t end = comment.find('\n', start);
        if (end == std::string::npos) end = comment.size();
        std::string_view line(comment.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out += zip::PrintableName(line);
        // A '\n' is added only where the comment had one.
        if (end < comment.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

bool OpenExistingArchive(TZipEngine& engine, EngineConsole& console, const std::string& verb,
                         const std::string& path) {
    // The command-line path goes through ArgumentPath before it is checked, while the message
    // names the path as it was typed.
    const std::string archive = ArgumentPath(path);
    if (!Fs().FileExists(archive)) {
        std::fprintf(stderr, "vpkcli %s: %s: no such archive\n", verb.c_str(), path.c_str());
        console.MarkFailed();
        return false;
    }
    engine.SetZipFileName(archive);
    // An empty ZipFileName after setting it counts as failure; no message is printed here for this
    // case.
    if (engine.ZipFileName().empty()) {
        console.MarkFailed();
        return false;
    }
    return true;
}

}  // namespace vpk::cli
