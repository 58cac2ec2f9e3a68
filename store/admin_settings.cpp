/*
 * Reads and writes the administrator part of the settings file: the stored password value and one
 * flag per switch. ReadAdminSettings only reads. An AdminSession must first be opened with Open,
 * which records the stored password value; Apply then writes one change under the settings lock
 * and refuses when that value changed since Open. Switches are addressed by their position in
 * kAdminSwitches.
 */
#include "store/admin_settings.h"

#include <filesystem>

#include "platform/file_mode.h"
#include "platform/file_system.h"
#include "platform/profile_file.h"
#include "platform/profile_lock.h"

namespace vpk {

namespace {

// Entries must stay in kAdminSwitches order, because AdminSwitchList is indexed by the same
// positions; the static_assert below checks only the count.
constexpr AdminSwitchInfo kSwitchList[] = {
    {'e', "opening the destination folder in the file manager"},
    {'f', "formatting disks"},
    {'c', "creating and editing queries"},
    {'a', "turning automatic backups on or off"},
    {'d', "clearing the destination history"},
    {'n', "creating a new destination folder"},
    {'z', "setting the permanent archive password"},
    {'r', "splitting files and restoring them"},
    {'l', "the run log commands (an over-long log is then cleared without asking)"},
    {'o', "the options menu and the display options"},
    {'s', "the screen saver (kept off while the backup program runs)"},
};
static_assert(std::size(kSwitchList) == kAdminSwitchCount);

// Accepts upper case only, so a digest written in lower-case hex reads as Unusable.
bool IsUpperHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool HoldsPassword(std::string_view stored) {
    return !stored.empty() && stored != kNoAdminPasswordDigest;
}

}  // namespace

std::span<const AdminSwitchInfo> AdminSwitchList() {
    return kSwitchList;
}

std::optional<std::size_t> AdminSwitchIndex(char key) {
    const auto at = kAdminSwitches.find(key);
    // '\0' is refused outright, whatever the view holds.
    if (key == '\0' || at == std::string_view::npos) return std::nullopt;
    return at;
}

bool IsDigestText(std::string_view text) {
    constexpr std::size_t kWords = 5;
    constexpr std::size_t kDigits = 8;
    // Five words of eight digits plus four blanks make 44 characters. The blanks sit at indices 8,
    // 17, 26 and 35, where (i + 1) is a multiple of 9.
    if (text.size() != kWords * kDigits + kWords - 1) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool blank = (i + 1) % (kDigits + 1) == 0;
        if (blank ? text[i] != ' ' : !IsUpperHexDigit(text[i])) return false;
    }
    return true;
}

AdminSettings ReadAdminSettings(std::string_view settingsFile) {
    AdminSettings settings;
    const std::string stored = profile::ReadString(settingsFile, kAdminSection, kAdminPasswordKey);
    if (HoldsPassword(stored))
        settings.password = IsDigestText(stored) ? AdminPassword::Set : AdminPassword::Unusable;
    for (std::size_t i = 0; i < kAdminSwitchCount; ++i) {
        // A flag that is missing from the file counts as allowed, since the default passed is
        // true.
        settings.allowed[i] =
            profile::ReadFlag(settingsFile, kAdminSection, kAdminSwitches.substr(i, 1), true);
    }
    return settings;
}

void AdminChange::SetAllowed(char key, bool allowedNow) {
    const auto at = AdminSwitchIndex(key);
    if (!at) throw AdminError(std::string("\"") + key + "\" is not an administrator switch");
    allowed[*at] = allowedNow;
}

bool AdminSession::PasswordSet() const {
    return AdminLock(settingsFile_).PasswordSet();
}

bool AdminSession::Open(std::string_view current) {
    AdminLock lock(settingsFile_);
    // A wrong password returns before any member changes, so open_ and openedWith_ keep their
    // earlier values.
    if (lock.PasswordSet() && !lock.Check(current)) return false;
    // The raw stored value is kept so that Apply can detect another writer.
    openedWith_ = profile::ReadString(settingsFile_, kAdminSection, kAdminPasswordKey);
    open_ = true;
    return true;
}

void AdminSession::Apply(const AdminChange& change) {
    if (!open_) throw AdminError("the administrator password has not been given");
    // This starts from the value seen at Open, so with Keep the privacy decision below follows the
    // password already stored.
    std::string newStored = openedWith_;
    if (change.password == AdminChange::Password::Set) {
        // The digest of "" would unlock an empty answer at the prompt; clearing is its own action.
        if (change.newPassword.empty())
            throw AdminError("an empty password cannot be set; clear the password instead");
        newStored = PasswordDigestText(change.newPassword);
    } else if (change.password == AdminChange::Password::Clear) {
        newStored = std::string(kNoAdminPasswordDigest);
    }

    // One lock around the mode and the content: the mode is narrowed first and the replacement keeps
    // it, so the digest is never readable by others, not even for a moment, and no other writer can
    // slip a wider file in between.
    const ProfileLock lock(settingsFile_);
    const bool keepPrivate = HoldsPassword(newStored);
    const auto host = Fs().ToHost(settingsFile_);
    const bool existed = host && Fs().FileExists(settingsFile_);
    if (keepPrivate) RestrictToOwner(settingsFile_);
    try {
        profile::Update(settingsFile_, [&](profile::Changes& changes) {
            // The comparison runs inside the locked update, so a password that someone else
            // changed since Open aborts the whole replacement.
            if (changes.ReadString(kAdminSection, kAdminPasswordKey) != openedWith_) {
                throw AdminError("the administrator password was changed meanwhile; nothing was written");
            }
            if (change.password != AdminChange::Password::Keep) {
                changes.WriteString(kAdminSection, kAdminPasswordKey, newStored);
            }
            for (std::size_t i = 0; i < kAdminSwitchCount; ++i) {
                if (change.allowed[i])
                    changes.WriteFlag(kAdminSection, kAdminSwitches.substr(i, 1), *change.allowed[i]);
            }
        });
    } catch (...) {
        // The empty file made to receive the digest goes again, unless someone has written to it since.
        std::error_code ec;
        // Only a file this call may have created is removed: one that did not exist before and is
        // still empty.
        if (keepPrivate && !existed && host && std::filesystem::file_size(*host, ec) == 0 && !ec) {
            std::filesystem::remove(*host, ec);
        }
        throw;
    }
    // A later Apply in the same session then compares against what was just written.
    openedWith_ = newStored;
}

}  // namespace vpk
