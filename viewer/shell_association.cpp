/*
 * Makes the viewer the desktop's default handler for ZIP archives and can undo that. MakeDefault
 * writes a desktop entry and sets it as the default in the user's mimeapps.list. It also records
 * the class key, the open command and the handler that was the default before in the registry
 * store. Remove restores that recorded handler only while the user's mimeapps.list still names the
 * viewer first. EffectiveDefault reads the user's file first and then the system files in order,
 * and the first non-empty entry wins. IsDefault and CurrentDefaultName both build on
 * EffectiveDefault, so they see the same answer.
 */
#include "viewer/shell_association.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/file.h"
#include "platform/platform_error.h"
#include "platform/profile_file.h"

namespace vpk::viewer {

namespace {

// Section name inside mimeapps.list and defaults.list that holds the MIME type to desktop id
// pairs.
constexpr const char* kDefaults = "Default Applications";
// Both types are written and restored, but only the first one is read to decide which handler is
// the effective default.
constexpr const char* kMimeTypes[] = {"application/zip", "application/x-zip-compressed"};
constexpr const char* kClassKey = "VORTIPAK";
constexpr const char* kPreviousValue = "previous default";

// Accepts a value only when it starts with '/'. An unset, empty or relative value gives the
// fallback, so HOME="home/me" yields "/tmp".
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value == '/' ? std::string(value) : fallback;
}

// The first entry of a "a.desktop;b.desktop;" list.
std::string FirstEntry(const std::string& list) {
    // "a.desktop;b.desktop;" gives "a.desktop", a list without ';' comes back whole, and "" stays
    // "".
    const std::size_t semicolon = list.find(';');
    return semicolon == std::string::npos ? list : list.substr(0, semicolon);
}

}  // namespace

ShellAssociation::ShellAssociation(std::string configHome, std::string dataHome,
                                   std::vector<std::string> systemFiles, RegistryStore& registry)
    : configHome_(std::move(configHome)),
      dataHome_(std::move(dataHome)),
      systemFiles_(std::move(systemFiles)),
      registry_(registry) {}

ShellAssociation ShellAssociation::ForThisUser() {
    const std::string home = EnvOr("HOME", "/tmp");
    std::vector<std::string> system;
    // Six files in all, in lookup order: the data home's list, /etc/xdg, then mimeapps.list before
    // defaults.list in /usr/local and then in /usr.
    system.push_back(EnvOr("XDG_DATA_HOME", home + "/.local/share") + "/applications/mimeapps.list");
    system.push_back("/etc/xdg/mimeapps.list");
    for (const char* folder : {"/usr/local/share/applications/", "/usr/share/applications/"}) {
        system.push_back(std::string(folder) + "mimeapps.list");
        system.push_back(std::string(folder) + "defaults.list");
    }
    return ShellAssociation(EnvOr("XDG_CONFIG_HOME", home + "/.config"),
                            EnvOr("XDG_DATA_HOME", home + "/.local/share"), std::move(system),
                            RegistryStore::Instance());
}

std::string ShellAssociation::MimeAppsFile() const {
    return configHome_ + "/mimeapps.list";
}
std::string ShellAssociation::DesktopFile() const {
    return dataHome_ + "/applications/" + kDesktopId;
}

std::string ShellAssociation::EffectiveDefault() const {
    // The user's own file takes precedence; systemFiles_ are consulted in order only while no
    // handler has been found.
    std::string id = FirstEntry(profile::ReadString(MimeAppsFile(), kDefaults, kMimeTypes[0], ""));
    for (std::size_t i = 0; id.empty() && i < systemFiles_.size(); ++i) {
        id = FirstEntry(profile::ReadString(systemFiles_[i], kDefaults, kMimeTypes[0], ""));
    }
    return id;
}

bool ShellAssociation::IsDefault() const {
    return EffectiveDefault() == kDesktopId;
}

std::string ShellAssociation::CurrentDefaultName() const {
    const std::string id = EffectiveDefault();
    // An empty id and the viewer's own id are returned without any lookup.
    if (id.empty() || id == kDesktopId) return id.empty() ? std::string() : id;
    for (const std::string& folder :
         {dataHome_ + "/applications/", std::string("/usr/local/share/applications/"),
          std::string("/usr/share/applications/")}) {
        // The entry's Name= from the first folder that has a readable one; when none does, the
        // bare desktop id is returned below.
        const std::string name = profile::ReadString(folder + id, "Desktop Entry", "Name", "");
        if (!name.empty()) return name;
    }
    return id;
}

bool ShellAssociation::MakeDefault(const std::string& programPath, const std::string& entryName,
                                   std::string& problem) {
    // When the viewer is already the default, nothing is written, so the remembered previous
    // handler is not replaced by the viewer itself.
    if (IsDefault()) return true;
    std::string name = entryName;
    // Only leading spaces are stripped. The same name becomes Name= in the entry and part of the
    // registry command key path.
    name.erase(0, name.find_first_not_of(' '));
    try {
        // The desktop entry, written beside its place and renamed over it.
        std::string text = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=\"" + programPath +
                           "\" %f\nMimeType=application/zip;application/x-zip-compressed;\nNoDisplay=true\n"
                           "Terminal=false\n";
        std::error_code ignored;
        // Errors here are discarded; only exceptions thrown by the later steps set problem and
        // return false.
        std::filesystem::create_directories(dataHome_ + "/applications", ignored);
        std::filesystem::create_directories(configHome_, ignored);
        WriteFileAtomically(DesktopFile(), text);
        // The handler the user had, to give it back later.
        const std::string previous = profile::ReadString(MimeAppsFile(), kDefaults, kMimeTypes[0], "");
        profile::Update(MimeAppsFile(), [&](profile::Changes& c) {
            for (const char* type : kMimeTypes) c.WriteString(kDefaults, type, kDesktopId);
        });
        // Stored even when empty; an empty previous value makes Remove delete the keys instead of
        // restoring them.
        registry_.WriteString(Hive::ClassesRoot, kClassKey, kPreviousValue, previous);
        registry_.WriteString(Hive::ClassesRoot, ".zip", "", kClassKey);
        registry_.WriteString(Hive::ClassesRoot, std::string(kClassKey) + "\\shell\\" + name + "\\command",
                              "", "\"" + programPath + "\" \"%1\"");
    } catch (const std::exception& e) {
        problem = e.what();
        return false;
    }
    return true;
}

void ShellAssociation::Remove() {
    // Only the user's file is checked, because Remove never touches the read-only system files.
    if (FirstEntry(profile::ReadString(MimeAppsFile(), kDefaults, kMimeTypes[0], "")) != kDesktopId) return;
    const std::string previous = registry_.ReadString(Hive::ClassesRoot, kClassKey, kPreviousValue, "");
    try {
        profile::Update(MimeAppsFile(), [&](profile::Changes& c) {
            for (const char* type : kMimeTypes) {
                // A type that another program has claimed since then is left untouched.
                if (FirstEntry(c.ReadString(kDefaults, type, "")) != kDesktopId) continue;
                // With no usable previous handler, the key is deleted so that EffectiveDefault
                // falls through to the system files.
                if (previous.empty() || FirstEntry(previous) == kDesktopId)
                    c.DeleteKey(kDefaults, type);
                else
                    c.WriteString(kDefaults, type, previous);
            }
        });
    } catch (const std::exception&) {
        return;  // the file could not be written: the viewer stays the default, and the check says so
    }
    // The .zip value is cleared only if it still points at the viewer's class key.
    if (registry_.ReadString(Hive::ClassesRoot, ".zip", "", "") == kClassKey)
        registry_.DeleteValue(Hive::ClassesRoot, ".zip", "");
    registry_.DeleteKey(Hive::ClassesRoot, kClassKey);
    // The desktop entry goes last; the result of std::remove is ignored.
    std::remove(DesktopFile().c_str());
}

}  // namespace vpk::viewer
