/*
 * Derives the name of an archive file from a base name, which may be empty, a drive, a folder or
 * an archive set name. The result keeps only its last path part and gets ".exe" or ".zip" when
 * asked. The locale decides the name used for an empty base and whether the user counts as French.
 * The clock gives the optional day/month prefix.
 */
#include "model/archive_names.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "model/path_routines.h"
#include "model/text_fields.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace vpk {

namespace {

// The name of the folder as the file system lists it (its real case); empty when not found.
std::string ListedFolderName(std::string_view folder) {
    // Trailing backslash removed first so the last part is the folder's own name; a path without a
    // backslash, or ending in one, yields empty.
    const std::string full = RemoveBackslash(Fs().FullPath(folder));
    const auto slash = full.rfind('\\');
    if (slash == std::string::npos || slash + 1 >= full.size()) return {};
    // Searching with the full path as pattern lists the folder itself, which gives its name in the
    // case the file system holds.
    FileFinder finder(full, kAttrAnyFile);
    for (FindEntry entry; finder.Next(entry);)
        if (entry.attributes & kAttrDirectory) return entry.name;
    return {};
}

std::string WithoutLastExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    // Only the last extension goes: "a.b.vpk" gives "a.b".
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

}  // namespace

bool IsFrenchUser() {
    const std::string locale = MessagesLocale();
    return locale.size() >= 2 && std::tolower(static_cast<unsigned char>(locale[0])) == 'f' &&
           std::tolower(static_cast<unsigned char>(locale[1])) == 'r';
}

std::string DatePrefix(bool dayFirst, bool on) {
    if (!on) return {};
    const LocalDateTime now = Clock::Current().Now();
    // Room for four digits and the terminator; on 5 March, day-first gives "0503" and month-first
    // gives "0305".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d%02d", dayFirst ? now.day : now.month,
                  dayFirst ? now.month : now.day);
    return buffer;
}

std::string ArchiveFileName(std::string_view baseName, bool sfx, bool withExt) {
    std::string name(baseName);
    if (name.empty()) name = IsFrenchUser() ? "SansNom" : "NoName";
    // A name holding ':' with at most three characters is taken as a drive: "c:" or "c:\" gives
    // "Dsk_C".
    if (name.find(':') != std::string::npos && name.size() <= 3) {
        name = "Dsk_" + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    } else if (Fs().FolderExists(name)) {
        if (std::string listed = ListedFolderName(name); !listed.empty()) name = listed;
    }
    const auto slash = name.rfind('\\');
    const std::string filePart = slash == std::string::npos ? name : name.substr(slash + 1);
    // Any ".VPK" in the file part, in any case, drops its last extension and one leading '!':
    // "!Save.vpk" gives "Save".
    if (UpperCase(filePart).find(".VPK") != std::string::npos) {
        name = WithoutLastExtension(filePart);
        if (!name.empty() && name.front() == '!') name.erase(0, 1);
    }
    name = RemoveBackslash(name);
    // Only the part after the last backslash is kept, so "C:\DATA\Work" gives "Work".
    if (const auto cut = name.rfind('\\'); cut != std::string::npos) name.erase(0, cut + 1);
    if (withExt) {
        const std::string upper = UpperCase(name);
        // Any ".EXE" or ".ZIP" anywhere in the name, in any case, counts as already present:
        // "Prog.EXE" is left unchanged.
        if (sfx && upper.find(".EXE") == std::string::npos) name += ".exe";
        if (!sfx && upper.find(".ZIP") == std::string::npos) name += ".zip";
    }
    return name;
}

}  // namespace vpk
