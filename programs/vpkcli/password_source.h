#pragma once
// Where an archive verb's password comes from. Every user of the machine can read a process's
// arguments, so a password typed after -P is accepted with a warning; the other ways keep it private:
//   -P                      asked on the terminal (twice when adding), or taken from VPK_PASSWORD
//   --password-file FILE    the first line of the file
//   --password-fd N         the first line read from an open file descriptor (a pipe from a script)
//   VPK_PASSWORD            when set, also the password of extract and test without -P
#include <optional>
#include <string>

#include "programs/vpkcli/engine_console.h"

namespace vpk::cli {

inline constexpr const char* kPasswordVariable = "VPK_PASSWORD";
inline constexpr const char* kPasswordUsage = "[-P [PASSWORD]] [--password-file FILE] [--password-fd N]";

// Adds the password options to a verb's syntax.
void AddPasswordOptions(OptionSyntax& syntax);

enum class PasswordUse { Adding, Reading };

struct PasswordChoice {
    bool given = false;    // the command line (or, reading, the environment) asks for a password
    std::string password;  // when given: not empty
    std::string error;     // not empty: no usable password (the verb ends with it)
};

// The password the arguments ask for. Reading with none given leaves the verb to ask for one when an
// entry needs it.
PasswordChoice TakePassword(const ParsedArguments& parsed, const std::string& verb, PasswordUse use);

}  // namespace vpk::cli
