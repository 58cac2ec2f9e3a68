#pragma once
// "Open ZIP archives with VORTIPAK": the viewer as the user's default handler for ZIP archives. The
// association is kept in the registry store (.zip -> VORTIPAK, its icon and open command) and mirrored
// into the desktop's conventions: a desktop entry for the viewer in the user's applications folder, set
// as the default for application/zip and application/x-zip-compressed in the user's mimeapps.list.
//
// Ticking remembers the handler that was the default before; unticking restores it, and only while the
// viewer's entry is still the default: another program's association is never removed. The check mark
// always shows the effective default (IsDefault).
#include <string>
#include <vector>

#include "platform/registry_store.h"

namespace vpk::viewer {

class ShellAssociation {
  public:
    static constexpr const char* kDesktopId = "vortipak-viewer.desktop";

    // configHome: where mimeapps.list is ($XDG_CONFIG_HOME); dataHome: where applications/ is
    // ($XDG_DATA_HOME); systemFiles: further mimeapps.list / defaults.list files, read only, in order.
    ShellAssociation(std::string configHome, std::string dataHome, std::vector<std::string> systemFiles,
                     RegistryStore& registry);
    // The current user's folders and the program folder's registry store.
    static ShellAssociation ForThisUser();

    bool IsDefault() const;
    // The desktop entry that opens ZIP archives now (its name when it can be read), empty when none.
    std::string CurrentDefaultName() const;
    // Makes the viewer the default; false with the reason when a file could not be written.
    bool MakeDefault(const std::string& programPath, const std::string& entryName, std::string& problem);
    // Gives the default back to the handler that had it (or to none); nothing when the viewer is not
    // the default any more.
    void Remove();

  private:
    std::string MimeAppsFile() const;
    std::string DesktopFile() const;
    std::string EffectiveDefault() const;  // desktop id for application/zip

    std::string configHome_;
    std::string dataHome_;
    std::vector<std::string> systemFiles_;
    RegistryStore& registry_;
};

}  // namespace vpk::viewer
