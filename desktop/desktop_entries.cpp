/*
 * Writes and prunes freedesktop launcher files, menu and directory files, a MIME type definition
 * and mimeapps.list defaults for one program folder. RebuildDesktopEntries reads vortipak.ini and
 * the query files under Vpk/, builds Launcher lists and turns each launcher into desktop-entry
 * text through Entry. It writes that text through Writer, collects every planned path in a keep
 * set, then sweeps the candidate folders with Writer::RemoveStale for marked files that were not
 * kept. SetFileManagerActions writes or removes the wizard's actions and edits mimeapps.list
 * through MimeAppsWith. Both return the Writer's DesktopResult; the marker line that Entry writes
 * last is what MarkerOf reads back to decide what a sweep may delete.
 */
#include "desktop/desktop_entries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/profile_document.h"
#include "platform/registry_store.h"
#include "platform/spawn.h"
#include "platform/text_codec.h"

namespace vpk::desktop {

namespace fs = std::filesystem;

namespace {

// MarkerOf finds this key only at the start of a line that follows a newline, so it can never be
// the first line of a file; Entry always puts it after the [Desktop Entry] header.
constexpr const char* kMarkerKey = "X-Vpk-Shortcut=";
// An empty file of this name marks a folder made by MakeFolder; RemoveFolderIfOurs deletes a
// folder only when this file is the only entry left in it.
constexpr const char* kStamp = ".vortipak-folder";  // in the folders we made
constexpr const char* kMimeType = "application/x-vortipak-query";
constexpr const char* kCategories = "Utility;Archiving;X-Vortipak;";

// Only absolute values count. An unset, empty or relative variable gives an empty string, which
// callers treat as unset and replace with their default, as the XDG base-directory rules ask for
// relative values.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v == '/' ? std::string(v) : std::string();
}

// 64-bit FNV-1a: each byte is xored into the hash, which is then multiplied by the FNV prime,
// wrapping modulo 2^64. The same text always gives the same hash, so ids and file names built from
// it stay stable across rebuilds.
std::uint64_t Fnv(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Folds the high 32 bits onto the low ones and prints the result as exactly 8 lowercase hex
// digits, zero-padded; for example 0x0000000100000002 becomes 0x00000003, printed "00000003".
std::string Hex8(std::uint64_t value) {
    char out[9];
    std::snprintf(out, sizeof out, "%08x", static_cast<unsigned>(value ^ (value >> 32)));
    return out;
}

// A string value of the desktop-entry format: one line, '\' escaped.
std::string EntryText(std::string_view text) {
    // Only backslash, newline, tab and carriage return are escaped; every other character,
    // non-ASCII UTF-8 bytes included, passes unchanged.
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Read-only view of an ini-style file. A missing or unreadable file leaves an empty
// ProfileDocument, so every lookup returns its fallback.
struct Document {
    ProfileDocument doc;
    explicit Document(const std::string& path) {
        std::string text;
        if (ReadWholeFile(path, text)) doc = ProfileDocument(text);
    }
    std::string Text(std::string_view section, std::string_view key, std::string_view fallback = {}) const {
        std::string value;
        return doc.FindValue(section, key, value) ? value : std::string(fallback);
    }
    // strtol with base 0 also accepts "0x1" or "010". Any value whose leading part parses to
    // nonzero is true, so "1" and "2" are true, while "yes" parses as 0 and is false. An absent or
    // empty value gives the fallback.
    bool Flag(std::string_view section, std::string_view key, bool fallback) const {
        std::string value;
        if (!doc.FindValue(section, key, value) || value.empty()) return fallback;
        return std::strtol(value.c_str(), nullptr, 0) != 0;
    }
    // Unlike Flag, the whole value must parse: "12" gives 12 and "12a" gives the fallback. Base 0
    // makes "010" octal, so it gives 8, and "0x10" gives 16.
    long Number(std::string_view section, std::string_view key, long fallback) const {
        std::string value;
        if (!doc.FindValue(section, key, value) || value.empty()) return fallback;
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 0);
        return end && *end == '\0' ? n : fallback;
    }
};

// One file we mean to have, under its folder.
struct Planned {
    // Host path of the file; Writer::Write creates its parent folder first.
    std::string path;
    std::string contents;
    bool executable = false;
};

// Returns the text after the key up to the end of its line, such as "<installation>:query-7". An
// unreadable file, or one without the key, gives an empty string. When the marker ends the file
// without a newline, find returns npos and substr takes the rest of the text.
std::string MarkerOf(const std::string& path) {
    std::string text;
    if (!ReadWholeFile(path, text)) return {};
    const std::size_t at = text.find(std::string("\n") + kMarkerKey);
    if (at == std::string::npos) return {};
    const std::size_t start = at + 1 + std::string(kMarkerKey).size();
    return text.substr(start, text.find('\n', start) - start);
}

// Carries out the plan and records each outcome in result. No failure stops it, so one unwritable
// file still leaves the others written.
struct Writer {
    DesktopResult result;

    // An existing folder is left as it is and gets no stamp, so only folders this code created can
    // later be removed by RemoveFolderIfOurs. create_directories may make several levels, but only
    // the deepest one gets the stamp.
    void MakeFolder(const std::string& folder) {
        std::error_code ec;
        if (fs::is_directory(folder, ec)) return;
        fs::create_directories(folder, ec);
        if (!ec) WriteStamp(folder);
    }
    static void WriteStamp(const std::string& folder) {
        if (FILE* f = std::fopen((folder + "/" + kStamp).c_str(), "w")) std::fclose(f);
    }
    // Any exception from the folder creation or the atomic write puts the path in failed instead
    // of written. The chmod follows the write so the mode lands on the file now at that path; its
    // result is not checked.
    void Write(const Planned& p) {
        try {
            MakeFolder(fs::path(p.path).parent_path().string());
            WriteFileAtomically(p.path, p.contents);
            ::chmod(p.path.c_str(), p.executable ? 0755 : 0644);
            result.written.push_back(p.path);
        } catch (const std::exception&) {
            result.failed.push_back(p.path);
        }
    }
    // Our files of this installation in the folder (not below) whose path is not kept.
    void RemoveStale(const std::string& folder, const std::string& installation,
                     const std::set<std::string>& keep) {
        // A folder that does not exist is not an error: there is simply nothing to sweep.
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return;
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            const std::string path = e.path().string();
            // Menu files are not swept here. Their marker sits inside an XML comment rather than
            // at a line start, so MarkerOf would not find it, and RebuildDesktopEntries removes
            // the .menu file by its path instead.
            if (e.path().extension() != ".desktop" && e.path().extension() != ".directory") continue;
            if (!e.is_regular_file(ec) || keep.count(path)) continue;
            // The prefix test includes the colon, so it keeps other installations' files: marker
            // "abcd1234:all" matches only installation "abcd1234". Files without a marker, such as
            // a user's own launchers, give an empty string and are skipped.
            if (MarkerOf(path).rfind(installation + ":", 0) != 0) continue;
            if (fs::remove(path, ec)) result.removed.push_back(path);
        }
        // This runs after the sweep, so a folder that the sweep emptied down to its stamp goes in
        // the same pass.
        RemoveFolderIfOurs(folder);
    }
    static void RemoveFolderIfOurs(const std::string& folder) {
        std::error_code ec;
        // A folder without the stamp stays, and one with the stamp stays as soon as any other
        // entry is found, ours or not.
        bool onlyStamp = fs::exists(folder + "/" + kStamp, ec);
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().filename() != kStamp) onlyStamp = false;
        if (!onlyStamp) return;
        fs::remove(folder + "/" + kStamp, ec);
        fs::remove(folder, ec);
    }
};

// nameLines are already complete Name= lines (one plain line, possibly followed by Name[xx]=
// lines) and are inserted as given; extra is likewise appended verbatim and must end with a
// newline.
std::string Entry(const std::string& installation, const std::string& id, const std::string& nameLines,
                  const std::string& comment, const std::vector<std::string>& argv, const std::string& icon,
                  const std::string& extra = {}) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n" + nameLines;
    if (!comment.empty()) text += "Comment=" + EntryText(comment) + "\n";
    // Field codes ("%f": the file or folder the file manager hands over) stay as they are.
    std::string exec;
    // Each argument is quoted by ExecLine on its own and the results are joined with spaces. "%f"
    // is left unquoted so the desktop substitutes it instead of passing a quoted literal.
    for (const std::string& arg : argv)
        exec += (exec.empty() ? "" : " ") + (arg == "%f" ? arg : ExecLine({arg}));
    text += "Exec=" + exec + "\n";
    if (!icon.empty()) text += "Icon=" + EntryText(icon) + "\n";
    text += "Terminal=false\n" + extra;
    // Entries hidden from menus (NoDisplay=true, as the file manager actions are) get no
    // Categories, so no menu category lists them.
    if (extra.find("NoDisplay=true") == std::string::npos)
        text += std::string("Categories=") + kCategories + "\n";
    // The marker is always the last line, "<installation>:<id>", and MarkerOf reads it back during
    // sweeps.
    text += std::string(kMarkerKey) + installation + ":" + id + "\n";
    return text;
}

class IconSet {
  public:
    // All icons come from the "icones" folder inside the program's host folder.
    explicit IconSet(std::string programHost) : folder_(std::move(programHost) + "/icones") {}
    // Icon n of the shipped set, else the generic one.
    std::string Index(long n) const {
        // Example: n 7 gives "<folder>/7.png" when that file exists; otherwise generic.png is
        // returned, without checking that it exists.
        const std::string file = folder_ + "/" + std::to_string(n) + ".png";
        std::error_code ec;
        return fs::exists(file, ec) ? file : folder_ + "/generic.png";
    }
    // A query's own icon: a picture the desktop shows as it is (other kinds, such as programs or
    // libraries, have no icon it could read), else n of the set.
    std::string Own(const std::string& hostFile, long n) const {
        std::error_code ec;
        // The extension test ignores case, so "logo.Png" qualifies. An empty path, a missing file,
        // a folder or any other extension falls back to Index(n).
        const std::string ext = UpperCase(fs::path(hostFile).extension().string());
        if (!hostFile.empty() && fs::is_regular_file(hostFile, ec) &&
            (ext == ".PNG" || ext == ".SVG" || ext == ".XPM"))
            return hostFile;
        return Index(n);
    }

  private:
    std::string folder_;
};

// A launcher name: ".lnk" left over from the Windows names goes.
std::string LauncherName(std::string name) {
    // The test ignores case: "Backup.LNK" and "Backup.lnk" both become "Backup", and a name of
    // exactly ".lnk" becomes empty.
    if (name.size() >= 4 && UpperCase(name.substr(name.size() - 4)) == ".LNK") name.resize(name.size() - 4);
    return name;
}

std::string HostOf(const std::string& path) {
    // Empty and absolute paths are taken as host paths; anything else is mapped from the program's
    // virtual paths. A path with no host counterpart gives an empty string, which IconSet::Own
    // treats as no icon.
    if (path.empty() || path[0] == '/') return path;
    return Fs().ToHost(path).value_or(std::string());
}

// A folder we may fill with launchers: never one of the desktop's own roots.
bool UsableGroupFolder(const std::string& folder, const DesktopPlaces& places) {
    // weakly_canonical resolves ".", ".." and symlinks in the existing part of a path, so a
    // trailing slash or another spelling of the same folder still compares equal. An unset HOME is
    // replaced by "/", which is already in the list.
    std::error_code ec;
    const auto norm = [&](const std::string& p) { return fs::weakly_canonical(p, ec).string(); };
    const std::string f = norm(folder);
    const char* home = std::getenv("HOME");
    for (const std::string& root : {std::string("/"), std::string(home ? home : "/"), places.Applications(),
                                    places.desktop, places.dataHome})
        if (f == norm(root)) return false;
    return true;
}

// Settings hold Windows-style relative folders: "Sauvegardes\\" becomes base + "/Sauvegardes".
// When trimming leaves nothing, base itself is returned, and UsableGroupFolder then refuses it
// because both the applications folder and the desktop are among its roots.
std::string SubFolder(const std::string& base, std::string relative) {
    for (char& c : relative)
        if (c == '\\') c = '/';
    while (!relative.empty() && relative.back() == '/') relative.pop_back();
    while (!relative.empty() && relative.front() == '/') relative.erase(relative.begin());
    // Any "..", even inside a name such as "a..b", refuses the folder, so a setting cannot lead
    // outside base; callers treat the empty string as no folder.
    if (relative.find("..") != std::string::npos) return {};
    return relative.empty() ? base : base + "/" + relative;
}

// The sub-folders of a folder where launchers of ours may lie (a group renamed since).
std::vector<std::string> FolderAndChildren(const std::string& folder) {
    // Only one level down is searched, so launchers in grandchildren of folder are never swept.
    // The folder itself comes first even when it does not exist, and RemoveStale then does nothing
    // for it.
    std::vector<std::string> out{folder};
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.is_directory(ec)) out.push_back(e.path().string());
    return out;
}

}  // namespace

DesktopPlaces DesktopPlaces::FromEnvironment() {
    const std::string home = Env("HOME").empty() ? "/" : Env("HOME");
    DesktopPlaces p;
    // An empty Env result means unset or relative, so the default under home is used.
    p.dataHome = Env("XDG_DATA_HOME").empty() ? home + "/.local/share" : Env("XDG_DATA_HOME");
    p.configHome = Env("XDG_CONFIG_HOME").empty() ? home + "/.config" : Env("XDG_CONFIG_HOME");
    p.desktop = home + "/Desktop";
    // The user's own name for it, as xdg-user-dirs keeps it.
    std::string dirs;
    if (ReadWholeFile(p.configHome + "/user-dirs.dirs", dirs)) {
        // Only the first XDG_DESKTOP_DIR line is used, and only in its double-quoted form. The
        // value starts after the 17 characters of XDG_DESKTOP_DIR=" and ends at the next quote.
        const std::size_t at = dirs.find("XDG_DESKTOP_DIR=\"");
        if (at != std::string::npos) {
            const std::size_t start = at + 17;
            std::string value = dirs.substr(start, dirs.find('"', start) - start);
            // "$HOME/Bureau" becomes home + "/Bureau". A value that is still not absolute after
            // this, such as one using another variable, leaves the default ~/Desktop.
            if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
            if (!value.empty() && value[0] == '/') p.desktop = value;
        }
    }
    return p;
}

// The program folder's host path is hashed exactly as given, so the same folder spelled
// differently (with a trailing slash, or through a symlink) gets another id.
std::string InstallationId(const std::string& programHost) {
    return Hex8(Fnv(programHost));
}

DesktopResult RebuildDesktopEntries(const std::string& programHost, const DesktopPlaces& places) {
    const std::string installation = InstallationId(programHost);
    const std::string ini = programHost + "/vortipak.ini";
    const Document settings(ini);
    const std::string program = programHost + "/vortipak";
    const IconSet icons(programHost);
    // Looks up keys such as "all" or "vpk" in the [icoidx] section, giving the default when the
    // key is absent or not a whole number.
    auto icoidx = [&](const char* key, long fallback) { return settings.Number("icoidx", key, fallback); };
    // File name of a launcher: "vortipak-<installation>-<id>.desktop". Ids are fixed or hashed, so
    // user texts never reach file names.
    auto fileName = [&](const std::string& id) { return "vortipak-" + installation + "-" + id + ".desktop"; };

    // The launchers of the group, by id: name, arguments, comment, icon.
    struct Launcher {
        std::string id, name, comment, icon;
        std::vector<std::string> argv;
    };
    // group goes into the submenu and the optional desktop folder; startMenu goes straight into
    // the applications folder.
    std::vector<Launcher> group, startMenu;
    if (settings.Flag("general", "blnkall", true))
        group.push_back(
            {"all", "TOUTES les Requêtes.", "", icons.Index(icoidx("all", 2)), {program, "TOUS"}});
    if (settings.Flag("general", "lnkresta", true))
        group.push_back({"restore",
                         LauncherName(settings.Text("general", "lnkspan", "Restauration multi-DSK")),
                         "",
                         icons.Index(icoidx("span", 7)),
                         {program, "_REST_A"}});
    if (settings.Flag("general", "blnkcfg", true))
        startMenu.push_back({"config",
                             LauncherName(settings.Text("general", "lnkcfg", "VORTIPAK Config")),
                             "",
                             icons.Index(icoidx("sys", 3)),
                             {program}});
    if (settings.Flag("general", "blnkpro", false))
        startMenu.push_back({"queryfiles",
                             LauncherName(settings.Text("general", "lnkpro", "Fichiers Requêtes VPK")),
                             "",
                             icons.Index(icoidx("pro", 5)),
                             {program, "@#.zip"}});
    // Numbered queries live in sections "1" to "151". A section counts only when its data key is
    // non-empty, so gaps in the numbering are skipped, and each query keeps its number in its id:
    // section 7 gives "query-7".
    for (int n = 1; n <= 151; ++n) {
        const std::string section = std::to_string(n);
        if (settings.Text(section, "data").empty()) continue;
        std::string name = LauncherName(settings.Text(section, "arch"));
        // A name that is empty or only spaces becomes "NoName".
        if (name.find_first_not_of(' ') == std::string::npos) name = "NoName";
        long index = settings.Number(section, "icoIndex", 9999);
        // 9999 stands for an icoIndex that is absent or unreadable; such a query gets icon 1 when
        // its sfx flag is set, else icon 0.
        if (index == 9999) index = settings.Flag(section, "sfx", false) ? 1 : 0;
        const std::string icon = icons.Own(HostOf(settings.Text(section, "iconame")), index);
        group.push_back({"query-" + section, name, settings.Text(section, "note"), icon, {program, section}});
    }
    // Query files, in Vpk/ and below: named after the file, told apart by their place.
    const std::string vpkFolder = programHost + "/Vpk";
    std::error_code ec;
    if (fs::is_directory(vpkFolder, ec)) {
        std::vector<fs::path> files;
        // The walk stops at its first error, but the files found up to then are still used. The
        // extension test ignores case.
        for (auto it = fs::recursive_directory_iterator(vpkFolder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && UpperCase(it->path().extension().string()) == ".VPK")
                files.push_back(it->path());
        // Sorting keeps the launcher order, and with it the menu's Include order, the same from
        // one rebuild to the next, whatever order the file system lists the files in.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const Document query(file.string());
            long index = query.Number("divers", "icoIndex", 9999);
            if (index == 9999) index = icoidx("vpk", 72);
            // The id hashes the path relative to Vpk/, so two files with the same stem in
            // different subfolders get distinct launchers even though they share a display name.
            const std::string relative = fs::relative(file, vpkFolder, ec).string();
            group.push_back({"vpk-" + Hex8(Fnv(relative)),
                             file.stem().string(),
                             "",
                             icons.Own(HostOf(query.Text("divers", "iconame")), index),
                             {program, file.string()}});
        }
    }

    Writer w;
    std::set<std::string> keep;
    // Each path goes into keep before it is written, so when a write fails, any older file at the
    // same path is kept out of the sweep.
    auto plan = [&](const std::string& folder, const std::vector<Launcher>& launchers, bool executable) {
        for (const Launcher& l : launchers) {
            Planned p{
                folder + "/" + fileName(l.id),
                Entry(installation, l.id, "Name=" + EntryText(l.name) + "\n", l.comment, l.argv, l.icon),
                executable};
            keep.insert(p.path);
            w.Write(p);
        }
    };
    // The group in the applications menu, and its submenu.
    const std::string applications = places.Applications();
    const std::string groupFolder =
        SubFolder(applications, settings.Text("general", "lnkstart", "Sauvegardes\\"));
    // The group is written only when it is enabled, SubFolder accepted the setting and the folder
    // is not a desktop root. Otherwise none of its files enter keep, and the sweep below removes
    // earlier ones, the menu file included.
    const bool startGroup = settings.Flag("general", "bstartsav", true) && !groupFolder.empty() &&
                            UsableGroupFolder(groupFolder, places);
    if (startGroup) {
        plan(groupFolder, group, false);
        const std::string directory =
            places.dataHome + "/desktop-directories/vortipak-" + installation + ".directory";
        const std::string menu =
            places.configHome + "/menus/applications-merged/vortipak-" + installation + ".menu";
        // The submenu's title is the last component of the group folder, such as "Sauvegardes",
        // and its marker id is "directory".
        Planned dir{directory, "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" +
                                   EntryText(fs::path(groupFolder).filename().string()) +
                                   "\nIcon=" + icons.Index(icoidx("all", 2)) + "\n" + kMarkerKey +
                                   installation + ":directory\n"};
        keep.insert(dir.path);
        w.Write(dir);
        std::string include;
        for (const Launcher& l : group) {
            // Menu entries are named by desktop-file id: the path below the applications folder
            // with each '/' turned into '-'. Example: group folder "applications/Sauvegardes" and
            // id "all" give "Sauvegardes-vortipak-<installation>-all.desktop".
            const std::string relative = fs::relative(groupFolder, applications, ec).string();
            std::string id = relative + "/" + fileName(l.id);
            for (char& c : id)
                if (c == '/') c = '-';
            include += "      <Filename>" + id + "</Filename>\n";
        }
        Planned m{menu,
                  "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                  "<!-- " +
                      std::string(kMarkerKey) + installation +
                      ":menu -->\n"
                      "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>vortipak-" +
                      installation + "</Name>\n    <Directory>vortipak-" + installation +
                      ".directory</Directory>\n    <Include>\n" + include +
                      "    </Include>\n  </Menu>\n</Menu>\n"};
        w.Write(m);
        keep.insert(m.path);
    }
    // The start-menu launchers are always written straight into the applications folder, whatever
    // the group setting.
    plan(applications, startMenu, false);
    // The folder on the desktop, when asked: launchers there must be executable and trusted to run.
    const std::string other = SubFolder(places.desktop, settings.Text("general", "lnkother", "Sauvez Moi\\"));
    if (settings.Flag("general", "botherlnk", false) && !other.empty() && UsableGroupFolder(other, places)) {
        // The desktop folder gets the group and the start-menu launchers together, all marked
        // executable so the desktop lets them run.
        std::vector<Launcher> all = group;
        all.insert(all.end(), startMenu.begin(), startMenu.end());
        plan(other, all, true);
        // gio runs for each launcher whether or not its write succeeded. Without gio the files
        // stay untrusted, and nothing reports it.
        if (ProgramOnPath("gio"))
            for (const Launcher& l : all)
                RunProgram({"gio", "set", other + "/" + fileName(l.id), "metadata::trusted", "true"});
    }
    // Stale launchers: ours, of this installation, no longer planned, wherever a group may have been.
    for (const std::string& folder : FolderAndChildren(applications))
        w.RemoveStale(folder, installation, keep);
    for (const std::string& folder : FolderAndChildren(places.desktop))
        w.RemoveStale(folder, installation, keep);
    w.RemoveStale(places.dataHome + "/desktop-directories", installation, keep);
    const std::string menus = places.configHome + "/menus/applications-merged";
    const std::string ourMenu = menus + "/vortipak-" + installation + ".menu";
    // The menu file is removed by its exact path, since RemoveStale does not look at .menu files.
    if (!keep.count(ourMenu) && fs::exists(ourMenu, ec) && fs::remove(ourMenu, ec))
        w.result.removed.push_back(ourMenu);
    return w.result;
}

namespace {

// The language files shipped beside the programs, by the tag a desktop entry uses for them.
const std::pair<const char*, const char*> kLanguages[] = {{"", "english.lgn"},
                                                          {"fr", "french.lgn"},
                                                          {"de", "deutsch.lgn"},
                                                          {"es", "espanol.lgn"},
                                                          {"it", "italian.lgn"}};

// Name= from english.lgn and Name[xx]= from each other language file holding the key.
std::string Names(const std::string& programHost, const char* section, const std::string& key,
                  const std::string& fallback, const char* property = "Name") {
    // Each language file is read again on every call, and leading spaces of a value are dropped.
    // The English file gives the plain key, using fallback when it lacks the key or holds only
    // spaces; each other file adds a Name[tag]= line only when it has text.
    std::string out;
    for (const auto& [tag, file] : kLanguages) {
        const Document lgn(programHost + "/" + file);
        std::string text = lgn.Text(section, key);
        const std::size_t start = text.find_first_not_of(' ');
        text = start == std::string::npos ? std::string() : text.substr(start);
        if (*tag == '\0')
            out += std::string(property) + "=" + EntryText(text.empty() ? fallback : text) + "\n";
        else if (!text.empty())
            out += std::string(property) + "[" + tag + "]=" + EntryText(text) + "\n";
    }
    return out;
}

// Escapes only the three characters that matter in element text; the result goes only inside
// <comment> elements, where quotes need no escaping.
std::string XmlText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

struct ActionFiles {
    std::string open, run, folder, mimeXml, icon, mimeapps;
};

// Every path is derived from the places and the installation id. The three desktop entries carry
// the installation in their names, while the MIME definition, the icon and mimeapps.list are
// shared by every installation.
ActionFiles ActionPaths(const std::string& programHost, const DesktopPlaces& places) {
    const std::string installation = InstallationId(programHost);
    const std::string apps = places.Applications() + "/vortipak-" + installation + "-";
    return {apps + "vpk-open.desktop",
            apps + "vpk-run.desktop",
            apps + "folder.desktop",
            places.dataHome + "/mime/packages/vortipak-query.xml",
            places.dataHome + "/icons/hicolor/48x48/mimetypes/application-x-vortipak-query.png",
            places.configHome + "/mimeapps.list"};
}

// mimeapps.list with our default for our type set or taken away; every other line stays.
std::string MimeAppsWith(const std::string& text, const std::string& desktopId, bool on) {
    // Lines are handled one at a time and each is written back with a newline, so a last line
    // without one gains it. Example with on: "[Default Applications]\nfoo=bar.desktop\n[Added
    // Associations]\n" comes back with our line inserted just before "[Added Associations]".
    const std::string ourLine = std::string(kMimeType) + "=" + desktopId;
    std::string out, section;
    bool placed = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line[0] == '[') {
            // Our line goes at the end of the Default Applications section, just before the next
            // header, and only once.
            if (on && !placed && section == "[Default Applications]") {
                out += ourLine + "\n";
                placed = true;
            }
            section = line;
        } else if (section == "[Default Applications]" && line.rfind(std::string(kMimeType) + "=", 0) == 0) {
            // Only a default that is ours is replaced or removed; a user's own choice stays.
            if (line.find("vortipak-") == std::string::npos)
                placed = true;
            else
                continue;
        }
        out += line + "\n";
    }
    // Reached when the section was the last one in the file or is absent; a missing section is
    // appended together with our line. With off, nothing is added.
    if (on && !placed) {
        if (section != "[Default Applications]") out += "[Default Applications]\n";
        out += ourLine + "\n";
    }
    return out;
}

}  // namespace

DesktopResult SetFileManagerActions(const std::string& programHost, const DesktopPlaces& places, bool on,
                                    const std::string& runActionKey) {
    const std::string installation = InstallationId(programHost);
    const ActionFiles files = ActionPaths(programHost, places);
    const std::string wizard = programHost + "/wzdvpk";
    Writer w;
    std::error_code ec;
    if (on) {
        // Icon 5 of the set serves all three entries and the MIME type's icon.
        const std::string icon = IconSet(programHost).Index(5);
        w.Write({files.open,
                 Entry(installation, "vpk-open", Names(programHost, "Messages", "021022", "VORTIPAK"), "",
                       {wizard, "%f"}, icon, "NoDisplay=true\nMimeType=" + std::string(kMimeType) + ";\n")});
        // Without a runActionKey no run action is written, and a run action left from an earlier
        // call is removed further down.
        if (!runActionKey.empty())
            w.Write({files.run,
                     Entry(installation, "vpk-run", Names(programHost, "Messages", runActionKey, "VORTIPAK"),
                           "", {programHost + "/vortipak", "%f", "/ask"}, icon,
                           "NoDisplay=true\nMimeType=" + std::string(kMimeType) + ";\n")});
        w.Write(
            {files.folder, Entry(installation, "folder", Names(programHost, "Messages", "021020", "VORTIPAK"),
                                 "", {wizard, "%f"}, icon, "NoDisplay=true\nMimeType=inode/directory;\n")});
        std::string comments;
        for (const auto& [tag, file] : kLanguages) {
            const std::string text = Document(programHost + "/" + file).Text("reg", "FriendlyTypeName");
            if (text.empty()) continue;
            // Each language's FriendlyTypeName becomes a comment element, tagged with xml:lang for
            // every language but English. Files without the key add nothing, and when none has it
            // a fixed English comment is used.
            comments +=
                *tag ? "    <comment xml:lang=\"" + std::string(tag) + "\">" + XmlText(text) + "</comment>\n"
                     : "    <comment>" + XmlText(text) + "</comment>\n";
        }
        if (comments.empty()) comments = "    <comment>VORTIPAK query</comment>\n";
        // Besides the "*.vpk" glob, the type is recognised by content: the string "[divers]"
        // within the first 256 bytes, the section that query files read their icon settings from.
        w.Write({files.mimeXml,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                 "  <mime-type type=\"" +
                     std::string(kMimeType) + "\">\n" + comments +
                     "    <glob pattern=\"*.vpk\"/>\n"
                     "    <magic priority=\"50\"><match type=\"string\" value=\"[divers]\" "
                     "offset=\"0:256\"/></magic>\n"
                     "  </mime-type>\n</mime-info>\n"});
        try {
            // The copy happens outside Writer, so it has its own try block to record the result;
            // copy_file throws when the icon file, generic.png included, is missing.
            fs::create_directories(fs::path(files.icon).parent_path());
            fs::copy_file(icon, files.icon, fs::copy_options::overwrite_existing);
            w.result.written.push_back(files.icon);
        } catch (const std::exception&) {
            w.result.failed.push_back(files.icon);
        }
    } else {
        // Off tries to remove all five files whether they exist or not; only the ones actually
        // removed are reported.
        for (const std::string& path : {files.open, files.run, files.folder, files.mimeXml, files.icon})
            if (fs::remove(path, ec)) w.result.removed.push_back(path);
    }
    if (on && runActionKey.empty() && fs::remove(files.run, ec)) w.result.removed.push_back(files.run);
    std::string apps;
    // A missing mimeapps.list reads as empty, and with on MimeAppsWith then yields just the
    // section header and our line.
    ReadWholeFile(files.mimeapps, apps);
    const std::string updated = MimeAppsWith(apps, fs::path(files.open).filename().string(), on);
    // The file is rewritten only when its text changes, so repeating a call with the same state
    // leaves it untouched.
    if (updated != apps) w.Write({files.mimeapps, updated});
    // Runs after both on and off so the database reflects the added or removed type; its result is
    // not checked.
    if (ProgramOnPath("update-mime-database"))
        RunProgram({"update-mime-database", places.dataHome + "/mime"});
    return w.result;
}

// Only the open entry is checked, so a partial install still counts as installed.
bool FileManagerActionsInstalled(const std::string& programHost, const DesktopPlaces& places) {
    std::error_code ec;
    return fs::exists(ActionPaths(programHost, places).open, ec);
}

}  // namespace vpk::desktop
