#pragma once
// What the administration tool reads and writes: section "admini" of the settings file, that is the
// administrator password as its digest text and the eleven switches. Nothing else of the file is
// touched.
//
// This is a convenience lock, not a security boundary: anyone who can write the settings file can
// remove the password and the switches. What it does guarantee: an empty answer never unlocks (clearing
// writes the fixed no-password text, and an empty new password is refused), a wrong current password
// changes nothing, every change is one all-or-nothing replacement of the file under the settings lock,
// and while a digest is set the file is readable by its owner only.
#include <array>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/admin_lock.h"

namespace vpk {

inline constexpr std::size_t kAdminSwitchCount = kAdminSwitches.size();

// One switch and, in a line, what it locks when "0".
struct AdminSwitchInfo {
    char key;
    std::string_view locks;
};
// The switches in the order of kAdminSwitches.
std::span<const AdminSwitchInfo> AdminSwitchList();
// Position of `key` in kAdminSwitches, or nullopt when it is not a switch.
std::optional<std::size_t> AdminSwitchIndex(char key);

enum class AdminPassword {
    None,      // "passw" empty or the no-password text
    Set,       // a digest text
    Unusable,  // something else (a hand edit): no password matches it
};

// True for five groups of eight upper-case hexadecimal digits joined by single blanks.
bool IsDigestText(std::string_view text);

struct AdminSettings {
    AdminPassword password = AdminPassword::None;
    std::array<bool, kAdminSwitchCount> allowed{};  // kAdminSwitches order; true = "1" or missing
};
AdminSettings ReadAdminSettings(std::string_view settingsFile);

// What one administrator action changes; every switch left empty and a kept password stay as they are.
struct AdminChange {
    enum class Password { Keep, Set, Clear };
    Password password = Password::Keep;
    std::string newPassword;  // with Set: UTF-8, never empty
    std::array<std::optional<bool>, kAdminSwitchCount> allowed;

    void SetAllowed(char key, bool allowedNow);
};

// A refusal of the administration tool; nothing has been written when it is raised.
class AdminError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One sitting of the administrator: it is opened with the current password (or without one when none
// is set), then applies changes.
class AdminSession {
  public:
    explicit AdminSession(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}

    // True when the settings hold a password (or a value that is not one): Open then needs it.
    bool PasswordSet() const;
    // With no password set, opens whatever is given. Otherwise opens only when the digest of `current`
    // equals the stored one; a wrong password leaves the session closed and the file as it was.
    bool Open(std::string_view current);
    bool IsOpen() const { return open_; }

    // Writes `change` as one replacement of the settings file under the settings lock. Raises
    // AdminError when the session is not open, when the new password is empty, or when the stored
    // password changed since Open (another administrator got there first); PlatformError when the file
    // cannot be written or kept private. In every such case the file is left as it was.
    void Apply(const AdminChange& change);

  private:
    std::string settingsFile_;
    std::string openedWith_;  // "passw" as it was when the session opened
    bool open_ = false;
};

}  // namespace vpk
