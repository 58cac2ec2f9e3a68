/*
 * Decides where a verb's archive password comes from and reads it. TakePassword tries the sources
 * in a fixed order, and only the first one present is used: --password-file, then --password-fd,
 * then a value written after -P (with a warning), then -P alone or, for reading, the variable
 * named by kPasswordVariable. Failures are not returned; they are left in PasswordChoice.error. An
 * empty password, or one longer than the library buffer allows, is turned into an error at the
 * end. AddPasswordOptions must be applied to the OptionSyntax before parsing for these options to
 * be recognized.
 */
#include "programs/vpkcli/password_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/zipshared/library_interface.h"
#include "platform/dialogs.h"

namespace vpk::cli {
namespace {

// The first line, without its line end (a file written by an editor ends with one).
std::string FirstLine(std::string text) {
    // Cuts at the first '\r' or '\n', so "secret\r\n" gives "secret" and a file saved with CRLF
    // line ends still works.
    const auto end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    return text;
}

bool ReadFromDescriptor(const std::string& number, std::string& password, std::string& error) {
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(number.c_str(), &end, 10);
    // The whole text must be a decimal number from 0 to 65535; "", "3x" and "-1" are refused.
    if (number.empty() || *end != '\0' || errno != 0 || fd < 0 || fd > 65535) {
        error = "--password-fd needs a file descriptor number";
        return false;
    }
    std::string text;
    char c = 0;
    for (;;) {
        // Reads one byte at a time and stops at '\n' or at end of input, so nothing after the
        // first line is taken from the descriptor; EINTR is retried.
        const ssize_t got = ::read(static_cast<int>(fd), &c, 1);  // byte by byte: nothing past the line
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = "cannot read the password from file descriptor " + number;
            return false;
        }
        if (got == 0 || c == '\n') break;
        text += c;
    }
    // FirstLine still removes a '\r' left before the '\n'.
    password = FirstLine(text);
    return true;
}

bool ReadFromFile(const std::string& path, std::string& password, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // An empty file makes getline fail with eof set, which is accepted here; the empty password is
    // then refused in TakePassword.
    if (!in || (!std::getline(in, line) && !in.eof())) {
        error = "cannot read the password file " + path;
        return false;
    }
    password = FirstLine(line);
    return true;
}

bool AskOnTerminal(const std::string& verb, PasswordUse use, std::string& password) {
    // For reading the password is asked once; otherwise it goes through AskNewPassword with a
    // confirmation prompt.
    if (use == PasswordUse::Reading)
        return Dialogs::Current().AskText("vpkcli " + verb, "Password:", true, password);
    PasswordRequest request;
    request.caption = "vpkcli " + verb;
    request.prompt = "Password:";
    request.confirmPrompt = "Password again:";
    request.mismatch = "The two entries differ; type the password again.";
    request.buttons = {"OK", "Cancel"};
    return Dialogs::Current().AskNewPassword(request, password);
}

}  // namespace

void AddPasswordOptions(OptionSyntax& syntax) {
    syntax.valued += 'P';
    // -P may also stand alone, which TakePassword sees as an empty last value.
    syntax.valueOptional += 'P';
    syntax.longValued.push_back("password-file");
    syntax.longValued.push_back("password-fd");
}

PasswordChoice TakePassword(const ParsedArguments& parsed, const std::string& verb, PasswordUse use) {
    PasswordChoice choice;
    const char* variable = std::getenv(kPasswordVariable);
    const bool fromVariable = variable != nullptr && *variable != '\0';
    if (parsed.Has("password-file")) {
        choice.given = true;
        ReadFromFile(parsed.Last("password-file"), choice.password, choice.error);
    } else if (parsed.Has("password-fd")) {
        choice.given = true;
        ReadFromDescriptor(parsed.Last("password-fd"), choice.password, choice.error);
    } else if (parsed.Has('P') && !parsed.Last('P').empty()) {
        choice.given = true;
        choice.password = parsed.Last('P');
        std::fprintf(stderr,
                     "vpkcli %s: warning: a password on the command line can be seen by other users of this "
                     "machine; use -P alone, --password-file, --password-fd or %s\n",
                     verb.c_str(), kPasswordVariable);
    } else if (parsed.Has('P') || (use == PasswordUse::Reading && fromVariable)) {
        choice.given = true;
        if (fromVariable) {
            choice.password = variable;
        } else if (!AskOnTerminal(verb, use, choice.password)) {
            choice.error = "no password given (no terminal to ask on; see --help)";
        }
    }
    // These checks apply only when no earlier error is set, e.g. a password file whose first line
    // is empty.
    if (choice.given && choice.error.empty() && choice.password.empty())
        choice.error = "the password is empty";
    // Cut silently, it would no longer open the archive anywhere else.
    if (choice.given && choice.error.empty() && choice.password.size() > kPasswordBufferSize - 1)
        choice.error = "the password is longer than " + std::to_string(kPasswordBufferSize - 1) + " bytes";
    return choice;
}

}  // namespace vpk::cli
