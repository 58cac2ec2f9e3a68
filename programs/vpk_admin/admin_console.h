#pragma once
// The console form of the administration tool, for servers and scripts:
//   vpk_admin --show | --set SWITCH=0|1 ... | --password | --clear-password  [--ini FILE]
// Passwords are read from the terminal without echo (or from standard input when it is a pipe), never
// from the command line, where other users could see them in the process list.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vpk {

inline constexpr int kAdminExitOk = 0;
inline constexpr int kAdminExitFailure = 1;
inline constexpr int kAdminExitUsage = 2;

// Asks for a secret with a prompt; nullopt at the end of the input.
using SecretReader = std::function<std::optional<std::string>(std::string_view prompt)>;

void PrintAdminUsage(std::FILE* out);

// Runs one console action on `settingsFile` (args without the program name; "--ini FILE" is taken out
// by the caller). Returns the exit status.
int RunAdminConsole(const std::vector<std::string>& args, const std::string& settingsFile,
                    const SecretReader& readSecret);

}  // namespace vpk
