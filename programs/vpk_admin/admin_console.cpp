/*
 * Carries out one console action of the administration tool. The first argument picks the action
 * and is checked for stray words. --show only prints; every other action is built into an
 * AdminChange that an AdminSession writes. All checks that need no password, such as usage, switch
 * syntax and repeated switches, run before the session asks for the current password. A new
 * password is asked only after the current one is accepted. Apply is the one step that writes, and
 * its AdminError or PlatformError becomes exit status 1.
 */
#include "programs/vpk_admin/admin_console.h"

#include <cstdio>

#include "platform/platform_error.h"
#include "store/admin_settings.h"

namespace vpk {

namespace {

// Printed at the end of --show and also at the end of the usage text.
constexpr const char* kConvenienceLock =
    "This is a convenience lock: anyone who can write the settings file can undo it.";

int Show(const std::string& settingsFile) {
    // Show reads the settings without opening a session, so it never asks for a password, even
    // when one is set.
    const AdminSettings settings = ReadAdminSettings(settingsFile);
    std::printf("Settings file: %s\n", settingsFile.c_str());
    switch (settings.password) {
        case AdminPassword::None:
            std::printf("Administrator password: none\n");
            break;
        case AdminPassword::Set:
            std::printf("Administrator password: set\n");
            break;
        case AdminPassword::Unusable:
            std::printf(
                "Administrator password: set, but not as a digest text, so no password matches it;\n"
                "  remove key \"passw\" of section [admini] by hand to start again\n");
            break;
    }
    std::printf("Switches (1 allows, 0 locks):\n");
    // The switches are listed in AdminSwitchList order, and settings.allowed uses the same index
    // i; info.locks is copied into a std::string to get NUL-terminated text for %s.
    for (std::size_t i = 0; i < kAdminSwitchCount; ++i) {
        const auto& info = AdminSwitchList()[i];
        std::printf("  %c=%d  %s\n", info.key, settings.allowed[i] ? 1 : 0, std::string(info.locks).c_str());
    }
    std::printf("%s\n", kConvenienceLock);
    return kAdminExitOk;
}

// Parses "e=0 f=1 ..." completely before anything is asked or written.
bool ParseSwitches(const std::vector<std::string>& words, AdminChange& change) {
    // An empty --set is a usage error (exit 2), not a write that changes nothing.
    if (words.empty()) {
        std::fprintf(stderr, "vpk_admin --set: give at least one SWITCH=0|1 (switches: %s)\n",
                     std::string(kAdminSwitches).c_str());
        return false;
    }
    std::string seen;
    for (const auto& word : words) {
        // A word must be exactly three characters, letter '=' digit, e.g. "f=0"; "f=10", "f= 0"
        // and "F" all fail here.
        const bool wellFormed = word.size() == 3 && word[1] == '=' && (word[2] == '0' || word[2] == '1');
        // The letter must also be one AdminSwitchIndex accepts, so a well-formed "z=1" with an
        // unknown letter gets the same message.
        if (!wellFormed || !AdminSwitchIndex(word[0])) {
            std::fprintf(stderr, "vpk_admin --set: \"%s\" is not SWITCH=0|1 with a switch among %s\n",
                         word.c_str(), std::string(kAdminSwitches).c_str());
            return false;
        }
        // seen holds the letters taken so far, so "f=0 f=1" is refused instead of letting the
        // later word win.
        if (seen.find(word[0]) != std::string::npos) {
            std::fprintf(stderr, "vpk_admin --set: switch %c is given twice\n", word[0]);
            return false;
        }
        seen.push_back(word[0]);
        // Only change is filled here; nothing reaches the settings file until Apply.
        change.SetAllowed(word[0], word[2] == '1');
    }
    return true;
}

// Opens the session, asking for the current password when one is set.
bool OpenSession(AdminSession& session, const SecretReader& readSecret) {
    // Without a password the session is opened with an empty answer, and no prompt appears.
    if (!session.PasswordSet()) return session.Open({});
    const auto current = readSecret("Current administrator password: ");
    // nullopt means the input ended (e.g. an empty pipe); this is treated as a refusal with exit
    // 1.
    if (!current) {
        std::fprintf(stderr, "vpk_admin: no password given; nothing changed\n");
        return false;
    }
    if (!session.Open(*current)) {
        std::fprintf(stderr, "vpk_admin: wrong administrator password; nothing changed\n");
        return false;
    }
    return true;
}

// Asks for the new password twice.
bool AskNewPassword(const SecretReader& readSecret, std::string& password) {
    const auto first = readSecret("New administrator password: ");
    // The second prompt is shown only when the first one got an answer.
    const auto second = first ? readSecret("Type it again: ") : std::nullopt;
    if (!first || !second) {
        std::fprintf(stderr, "vpk_admin: no password given; nothing changed\n");
        return false;
    }
    if (*first != *second) {
        std::fprintf(stderr, "vpk_admin: the two entries differ; nothing changed\n");
        return false;
    }
    // Checked after the comparison, so two empty entries that match still land here and are
    // refused.
    if (first->empty()) {
        std::fprintf(stderr,
                     "vpk_admin: an empty password is refused (it would open to an empty answer); "
                     "use --clear-password to remove the password\n");
        return false;
    }
    // The out parameter is written only when every check passed.
    password = *first;
    return true;
}

}  // namespace

void PrintAdminUsage(std::FILE* out) {
    std::fprintf(
        out,
        "Usage: vpk_admin                        the administration window\n"
        "       vpk_admin --show                 the password state and the switches\n"
        "       vpk_admin --set SWITCH=0|1 ...   lock (0) or allow (1) commands, e.g. --set f=0 r=0\n"
        "       vpk_admin --password             set or change the administrator password\n"
        "       vpk_admin --clear-password       remove the administrator password\n"
        "Options: --ini FILE (another settings file than vortipak.ini beside the program).\n"
        "The current password is asked first when one is set. Passwords are read from the\n"
        "terminal without echo (or from standard input when it is a pipe), never from the\n"
        "command line.\n%s\n"
        "Exit status: 0 done, 1 refused or failed (nothing changed), 2 usage.\n",
        kConvenienceLock);
}

int RunAdminConsole(const std::vector<std::string>& args, const std::string& settingsFile,
                    const SecretReader& readSecret) {
    // No arguments prints the usage on stderr with status 2; an explicit --help or -h prints it on
    // stdout with status 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        PrintAdminUsage(args.empty() ? stderr : stdout);
        return args.empty() ? kAdminExitUsage : kAdminExitOk;
    }
    const std::string& action = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const bool known =
        action == "--show" || action == "--set" || action == "--password" || action == "--clear-password";
    // Tested before the general check, so a word after --password gets the message about passwords
    // instead of "unexpected".
    if ((action == "--password" || action == "--clear-password") && !rest.empty()) {
        std::fprintf(stderr, "vpk_admin: passwords are asked for, never taken from the command line\n");
        return kAdminExitUsage;
    }
    // Only --set takes more words. For an unknown action the action itself is named. For a known
    // one rest is non-empty here, so rest[0] is the first extra word.
    if (!known || (action != "--set" && !rest.empty())) {
        std::fprintf(stderr, "vpk_admin: unexpected \"%s\" (vpk_admin --help shows the usage)\n",
                     (known ? rest[0] : action).c_str());
        return kAdminExitUsage;
    }
    if (action == "--show") return Show(settingsFile);

    AdminChange change;
    // Switch syntax is checked before the session is opened, so a typo never leads to a password
    // prompt.
    if (action == "--set" && !ParseSwitches(rest, change)) return kAdminExitUsage;
    AdminSession session(settingsFile);
    if (!OpenSession(session, readSecret)) return kAdminExitFailure;
    // A password change needs the current password first (OpenSession above) and then the new one
    // twice.
    if (action == "--password") {
        change.password = AdminChange::Password::Set;
        if (!AskNewPassword(readSecret, change.newPassword)) return kAdminExitFailure;
    } else if (action == "--clear-password") {
        change.password = AdminChange::Password::Clear;
    }
    // Both catch branches return 1, and the success messages below are printed only after Apply
    // returns normally.
    try {
        session.Apply(change);
    } catch (const AdminError& e) {
        std::fprintf(stderr, "vpk_admin: %s\n", e.what());
        return kAdminExitFailure;
    } catch (const PlatformError& e) {
        std::fprintf(stderr, "vpk_admin: %s; nothing changed\n", e.what());
        return kAdminExitFailure;
    }
    // The switch words are echoed as typed; ParseSwitches has already validated each one.
    if (action == "--set") {
        std::printf("Written:");
        for (const auto& word : rest) std::printf(" %s", word.c_str());
        std::printf("\n");
    } else {
        std::printf(action == "--password" ? "The administrator password is set.\n"
                                           : "The administrator password is removed.\n");
    }
    return kAdminExitOk;
}

}  // namespace vpk
