#pragma once
// What the archive verbs of vpkcli share: option parsing and a console front for TZipEngine that prints
// its messages, shows progress on a terminal, answers its questions through the Dialogs interface,
// and tells whether anything failed (the exit status).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/zip_engine.h"

namespace vpk::cli {

struct ParsedArguments {
    std::vector<std::string> positional;
    std::map<char, std::vector<std::string>> options;  // flag letter → values ("" for a plain flag)
    std::map<std::string, std::vector<std::string>> longOptions;  // "name" of --name → values
    bool Has(char flag) const { return options.count(flag) != 0; }
    const std::string& Last(char flag) const { return options.at(flag).back(); }
    bool Has(const std::string& name) const { return longOptions.count(name) != 0; }
    const std::string& Last(const std::string& name) const { return longOptions.at(name).back(); }
};

struct OptionSyntax {
    std::string flags;                   // letters without a value
    std::string valued;                  // letters taking one, as the next argument or glued ("-l6")
    std::string valueOptional;           // of those, the ones that may stand alone: last, or before an option
    std::vector<std::string> longFlags;  // --name
    std::vector<std::string> longValued;  // --name VALUE or --name=VALUE
};

// Parses "-r -l 6 -x '*.tmp' file …". "--" ends the options. False with *error set on an unknown
// option or a missing value.
bool ParseArguments(const std::vector<std::string>& args, const OptionSyntax& syntax, ParsedArguments& out,
                    std::string* error);
bool ParseArguments(const std::vector<std::string>& args, const std::string& flags, const std::string& valued,
                    ParsedArguments& out, std::string* error);

// Prints "vpkcli VERB: message" on stderr and returns the usage exit status.
int UsageError(const std::string& verb, const std::string& message, const std::string& usage);

class EngineConsole {
  public:
    // Binds the engine's events. The engine is made unattended: no message boxes, since every message
    // is printed here.
    EngineConsole(TZipEngine& engine, std::string verb);
    ~EngineConsole();
    EngineConsole(const EngineConsole&) = delete;
    EngineConsole& operator=(const EngineConsole&) = delete;

    // Passwords asked by the libraries are asked on the terminal (none without one).
    void AskPasswords();
    // Existing files met while extracting are asked about on the terminal (kept without one).
    void AskBeforeOverwriting();

    bool Failed() const { return failed_; }
    void MarkFailed() { failed_ = true; }
    int ExitStatus() const;
    void EndProgressLine();

  private:
    void Message(int errCode, const std::string& text);
    void Progress(ProgressType type, const std::string& name, std::int64_t size);

    TZipEngine& engine_;
    std::string verb_;
    bool terminal_ = false;
    bool failed_ = false;
    bool lineOpen_ = false;
    std::int64_t total_ = 0, done_ = 0;
    std::string current_;
};

// A comment for the terminal: its lines as they are, every other control character escaped.
std::string PrintableComment(const std::string& comment);

// Makes `path` (a command-line path) the engine's current archive. False, with the reason printed,
// when the file is missing or its directory cannot be read.
bool OpenExistingArchive(TZipEngine& engine, EngineConsole& console, const std::string& verb,
                         const std::string& path);

}  // namespace vpk::cli
