#pragma once
// Asking for a secret on the console, for the command-line forms of the programs.
#include <optional>
#include <string>
#include <string_view>

namespace vpk {

// Writes `prompt` to standard error and reads one line from standard input. When standard input is a
// terminal, what is typed is not echoed, and the terminal gets its echo back afterwards, also when the
// process is interrupted meanwhile. From a pipe the line is read as it comes (scripts), with its line
// ending removed. Returns nullopt at the end of the input.
std::optional<std::string> ReadSecretLine(std::string_view prompt);

}  // namespace vpk
