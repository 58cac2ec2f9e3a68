/*
 * Keeps registry keys and values in registry.ini of the program folder. Each key is a section
 * named after its hive and its cleaned path, and each value is a key of that section, with "@" for
 * the unnamed value. ValidKey and ValidName screen every name before a read or write, and each
 * change goes through EditProfileFile. Values under the machine Run and RunOnce keys are mirrored
 * as marked desktop entries in the autostart folder.
 */
#include "platform/registry_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"
#include "platform/process.h"
#include "platform/profile_edit.h"
#include "platform/program_paths.h"
#include "platform/text_codec.h"

namespace vpk {

namespace {

// The unnamed ("default") value of a key, as .reg files write it.
constexpr std::string_view kDefaultValueName = "@";
constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::string_view kRunOnceKey = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr std::string_view kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// Written into each mirror; DeleteValue removes a desktop file only when it holds this name
// followed by '='.
constexpr std::string_view kMirrorMark = "X-Vpk-Registry-Value";

const char* HiveName(Hive hive) {
    switch (hive) {
        case Hive::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case Hive::CurrentUser:
            return "HKEY_CURRENT_USER";
        case Hive::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
    }
    return "HKEY_CURRENT_USER";
}

// "\\Software\\\\Vpk\\" → "Software\\Vpk": the form kept in section names.
std::string CleanKey(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '/') c = '\\';
        // '/' counts as '\', and a separator at the start or after another separator is dropped:
        // "/Software//Vpk/" gives Software\Vpk.
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

std::string SectionOf(Hive hive, std::string_view key) {
    const std::string clean = CleanKey(key);
    return clean.empty() ? HiveName(hive) : std::string(HiveName(hive)) + "\\" + clean;
}

bool ValidKey(std::string_view key) {
    return key.find_first_of("[]\r\n") == std::string_view::npos;
}

std::string ValueKey(std::string_view name) {
    return name.empty() ? std::string(kDefaultValueName) : std::string(name);
}

// An empty name is the unnamed value and is accepted. Refused are a name of only blanks, one
// holding '=' or a line break, and one whose first non-blank is '[' or ';'. "@" itself is refused
// too, so a named value cannot clash with the unnamed one.
bool ValidName(std::string_view name) {
    const std::size_t first = name.find_first_not_of(" \t");
    if (name.empty()) return true;
    return first != std::string_view::npos && name.find_first_of("=\r\n") == std::string_view::npos &&
           name[first] != '[' && name[first] != ';' && name != kDefaultValueName;
}

bool IsRunKey(Hive hive, std::string_view key) {
    const std::string clean = CleanKey(key);
    return hive == Hive::LocalMachine && (SameText(clean, kRunKey) || SameText(clean, kRunOnceKey));
}

std::string Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string XdgFolder(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    return value && *value == '/' ? value : fallback;
}

// The desktop folder of xdg-user-dirs: XDG_DESKTOP_DIR="$HOME/Desktop" in user-dirs.dirs.
std::string DesktopHost() {
    std::ifstream dirs(XdgFolder("XDG_CONFIG_HOME", Home() + "/.config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string prefix = "XDG_DESKTOP_DIR=\"";
        // Only lines of the exact form XDG_DESKTOP_DIR="..." are used, and the value is what lies
        // between the quotes. A value still not absolute after the $HOME replacement is skipped.
        // With no usable line, or no file, the result is $HOME/Desktop.
        if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
        if (!value.empty() && value.front() == '/') return value;
    }
    return Home() + "/Desktop";
}

std::string ApplicationsHost() {
    return XdgFolder("XDG_DATA_HOME", Home() + "/.local/share") + "/applications";
}

// A file name for the mirror of a Run value: no '/' and no leading dot.
std::string DesktopFileName(std::string_view name) {
    std::string out;
    for (char c : name) out += (c == '/' || c == '\0') ? '_' : c;
    // Example: ".hidden" gives "_.hidden.desktop", "a/b" gives "a_b.desktop", and an empty name
    // gives "_.desktop".
    if (out.empty() || out.front() == '.') out.insert(out.begin(), '_');
    return out + ".desktop";
}

}  // namespace

// Exec quoting of the desktop-entry format: arguments with reserved characters go in double quotes
// with '"', '`', '$' and '\\' escaped; then every '\\' is doubled for the string value.
std::string ExecLine(const std::vector<std::string>& argv) {
    std::string exec;
    for (const auto& arg : argv) {
        if (!exec.empty()) exec += ' ';
        // A non-empty argument free of reserved characters goes in as it is; an empty one becomes
        // a pair of double quotes.
        if (!arg.empty() && arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`=%") == std::string::npos) {
            exec += arg;
            continue;
        }
        exec += '"';
        for (char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') exec += '\\';
            exec += c == '%' ? std::string("%%") : std::string(1, c);
        }
        exec += '"';
    }
    std::string escaped;
    // Example: the argument C:\x is quoted as "C:\\x", and this step makes it "C:\\\\x", so one
    // backslash ends as four.
    for (char c : exec) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

RegistryStore& RegistryStore::Instance() {
    // Made once with no file; file_ is set before every return, so that empty path is never used.
    static RegistryStore store("");
    // The program folder can move (tests, tools): follow it.
    store.file_ = ProgramFolderHost() + "/registry.ini";
    return store;
}

RegistryStore::RegistryStore(std::string file) : file_(std::move(file)) {}

bool RegistryStore::CreateKey(Hive hive, std::string_view key) {
    if (!ValidKey(key)) return false;
    try {
        // An existing key still counts as success; only a PlatformError from the edit gives false.
        EditProfileFile(file_, [&](ProfileDocument& doc) { return doc.AddSection(SectionOf(hive, key)); });
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

bool RegistryStore::KeyExists(Hive hive, std::string_view key) const {
    if (!ValidKey(key)) return false;
    const std::string section = SectionOf(hive, key);
    for (const auto& s : ReadProfileFile(file_).Sections()) {
        // A key exists when its own section or any section below it exists, so a key holding only
        // subkeys counts. The '\' test keeps a section ending in "\Vp" from matching one ending in
        // "\Vpk".
        if (SameText(s, section) || (s.size() > section.size() && s[section.size()] == '\\' &&
                                     SameText(std::string_view(s).substr(0, section.size()), section))) {
            return true;
        }
    }
    return false;
}

std::string RegistryStore::ReadString(Hive hive, std::string_view key, std::string_view name,
                                      std::string_view defaultValue) const {
    std::string value;
    if (ValidKey(key) && ValidName(name) &&
        ReadProfileValue(file_, SectionOf(hive, key), ValueKey(name), value)) {
        return value;
    }
    // Only when no value is stored, or the key or name is refused, do these two names fall back to
    // the XDG folders, in virtual form.
    if (hive == Hive::CurrentUser && SameText(CleanKey(key), kShellFoldersKey)) {
        if (SameText(name, "Start Menu")) return Fs().ToVirtual(ApplicationsHost());
        if (SameText(name, "Desktop")) return Fs().ToVirtual(DesktopHost());
    }
    return std::string(defaultValue);
}

bool RegistryStore::ValueExists(Hive hive, std::string_view key, std::string_view name) const {
    std::string value;
    return ValidKey(key) && ValidName(name) &&
           ReadProfileValue(file_, SectionOf(hive, key), ValueKey(name), value);
}

bool RegistryStore::WriteString(Hive hive, std::string_view key, std::string_view name,
                                std::string_view value) {
    if (!ValidKey(key) || !ValidName(name) || value.find_first_of("\r\n") != std::string_view::npos)
        return false;
    try {
        EditProfileFile(file_, [&](ProfileDocument& doc) {
            doc.SetValue(SectionOf(hive, key), ValueKey(name), value);
            return true;
        });
    } catch (const PlatformError&) {
        return false;
    }
    // Only named values are mirrored. The profile value is written first and stays written even
    // when the mirror then fails and false is returned.
    if (IsRunKey(hive, key) && !name.empty()) {
        const std::string folder = autostart_.empty()
                                       ? XdgFolder("XDG_CONFIG_HOME", Home() + "/.config") + "/autostart"
                                       : autostart_;
        if (!Fs().CreateFolderChain(folder)) return false;
        // The entry carries the mark with the value name, which DeleteValue looks for. Exec holds
        // the value's command line after MapCommandLine, quoted by ExecLine.
        std::string entry = "[Desktop Entry]\nType=Application\nName=" + std::string(name) +
                            "\nExec=" + ExecLine(MapCommandLine(value)) + "\n" + std::string(kMirrorMark) +
                            "=" + std::string(name) + "\n";
        try {
            WriteFileAtomically(folder + "/" + DesktopFileName(name), entry);
        } catch (const PlatformError&) {
            return false;
        }
    }
    return true;
}

bool RegistryStore::DeleteValue(Hive hive, std::string_view key, std::string_view name) {
    if (!ValidKey(key) || !ValidName(name)) return false;
    bool found = false;
    try {
        EditProfileFile(file_, [&](ProfileDocument& doc) {
            found = doc.DeleteKey(SectionOf(hive, key), ValueKey(name));
            return found;
        });
    } catch (const PlatformError&) {
        return false;
    }
    if (IsRunKey(hive, key) && !name.empty()) {
        const std::string folder = autostart_.empty()
                                       ? XdgFolder("XDG_CONFIG_HOME", Home() + "/.config") + "/autostart"
                                       : autostart_;
        const std::string desktop = folder + "/" + DesktopFileName(name);
        std::string text;
        // Only a mirror we wrote is removed, never a desktop file of the user's with the same name.
        if (ReadWholeFile(desktop, text) && text.find(std::string(kMirrorMark) + "=") != std::string::npos) {
            ::unlink(desktop.c_str());
            // Removing a mirror also counts as finding the value, even when the profile held none.
            found = true;
        }
    }
    return found;
}

bool RegistryStore::DeleteKey(Hive hive, std::string_view key) {
    // A key that cleans to nothing, the hive itself, cannot be deleted.
    if (!ValidKey(key) || CleanKey(key).empty()) return false;
    const std::string section = SectionOf(hive, key);
    if (IsRunKey(hive, key)) {
        // Values are deleted one by one first so their autostart mirrors go too; the sections
        // themselves are erased below.
        for (const auto& name : ValueNames(hive, key)) DeleteValue(hive, key, name);
    }
    bool found = false;
    try {
        EditProfileFile(file_, [&](ProfileDocument& doc) {
            for (const auto& s : doc.Sections()) {
                if (SameText(s, section) ||
                    (s.size() > section.size() && s[section.size()] == '\\' &&
                     SameText(std::string_view(s).substr(0, section.size()), section))) {
                    // EraseSection is called before found is tested, so every matching section is
                    // erased, not just the first.
                    found = doc.EraseSection(s) || found;
                }
            }
            return found;
        });
    } catch (const PlatformError&) {
        return false;
    }
    return found;
}

std::vector<std::string> RegistryStore::ValueNames(Hive hive, std::string_view key) const {
    std::vector<std::string> names;
    if (!ValidKey(key)) return names;
    for (auto& name : ReadProfileFile(file_).Keys(SectionOf(hive, key))) {
        // The "@" key comes back as the empty name, the form callers pass for the unnamed value.
        names.push_back(name == kDefaultValueName ? std::string() : std::move(name));
    }
    return names;
}

std::vector<std::string> RegistryStore::SubKeys(Hive hive, std::string_view key) const {
    std::vector<std::string> keys;
    if (!ValidKey(key)) return keys;
    const std::string prefix = SectionOf(hive, key) + "\\";
    for (const auto& s : ReadProfileFile(file_).Sections()) {
        if (s.size() <= prefix.size() || !SameText(std::string_view(s).substr(0, prefix.size()), prefix))
            continue;
        // The child is the first path part after the prefix. With prefix
        // HKEY_CURRENT_USER\Software\, the section HKEY_CURRENT_USER\Software\Vpk\Queries gives
        // Vpk; when find gives npos, substr runs to the end.
        const std::string child = s.substr(prefix.size(), s.find('\\', prefix.size()) - prefix.size());
        bool seen = false;
        for (const auto& k : keys) seen = seen || SameText(k, child);
        // Several deeper sections can give the same child. It is listed once, in its first
        // spelling, with names compared without regard to case.
        if (!seen && !child.empty()) keys.push_back(child);
    }
    return keys;
}

}  // namespace vpk
