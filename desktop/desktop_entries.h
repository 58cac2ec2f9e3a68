#pragma once
// Desktop integration over the freedesktop conventions: the launchers of the queries (rebuilt at every
// interactive start), and the file manager's actions (the ".vpk" type opening the wizard, the folder
// "Open With" entry).
//
// Every file written here carries the marker X-Vpk-Shortcut=<installation>:<id>, where the installation
// is a hash of the program folder and the id a stable name ("query-7", "vpk-<hash of the relative
// path>", "all", "restore", "config", "queryfiles", "vpk-open", "vpk-run", "folder"). File names come
// from those ids, never from the user's texts, which go only into Name=. A rebuild removes only files
// whose marker names this installation and an id it no longer writes; a user's own launchers and other
// installations' stay. A folder is removed only when we made it (it holds our stamp) and nothing else
// is left in it.
#include <string>
#include <vector>

namespace vpk::desktop {

// Where the desktop keeps things (host folders); FromEnvironment follows XDG_DATA_HOME,
// XDG_CONFIG_HOME and the user's desktop folder, as the desktop does.
struct DesktopPlaces {
    std::string dataHome;    // ~/.local/share
    std::string configHome;  // ~/.config
    std::string desktop;     // ~/Desktop (xdg-user-dir DESKTOP)
    static DesktopPlaces FromEnvironment();
    std::string Applications() const { return dataHome + "/applications"; }
};

struct DesktopResult {
    std::vector<std::string> written;  // host paths
    std::vector<std::string> removed;
    std::vector<std::string> failed;  // could not be written (the next one was still written)
};

// The query launchers of the program folder (host path of the folder holding vortipak and
// vortipak.ini): "TOUTES les Requêtes.", the multi-disk restore, the configuration, the query files
// launcher, one per numbered query and one per query file under Vpk/, by the settings of
// "general" and "icoidx", in the "Sauvegardes" submenu (its .menu and .directory files) and, when asked,
// in a folder on the desktop (executable and trusted). Stale launchers of this installation go.
DesktopResult RebuildDesktopEntries(const std::string& programHost, const DesktopPlaces& places);

// The file manager's actions: on writes the ".vpk" type (its MIME definition, icon and our default
// handler, the wizard), the folder "Open With" entry starting the wizard on a folder (never a default
// for folders), and, when runActionKey names a message of the language files, the "run this backup"
// action (`vortipak <file> /ask`: only for a program that confirms such runs). Names come from every
// language file (Name[xx]=). Off removes all of it and only it. The MIME database is updated when
// update-mime-database is there.
DesktopResult SetFileManagerActions(const std::string& programHost, const DesktopPlaces& places, bool on,
                                    const std::string& runActionKey = {});
// Whether the actions are installed for this program folder (the tick of the menu item).
bool FileManagerActionsInstalled(const std::string& programHost, const DesktopPlaces& places);

// The installation id of a program folder: 8 hexadecimal digits.
std::string InstallationId(const std::string& programHost);

}  // namespace vpk::desktop
