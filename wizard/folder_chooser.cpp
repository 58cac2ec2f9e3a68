/*
 * Backs the folder chooser with path helpers over virtual paths, the information lines and the
 * folder manager's checks. The helpers in the anonymous namespace turn a virtual path into its
 * trimmed form (NoFinalBackslash), its last part, its parent, or a resolved host path (Canonical)
 * that Holds compares by whole components. IsDriveRoot and IsProtectedFolder build on these, and
 * Rename and Delete ask IsProtectedFolder before touching anything. The line builders pair each
 * message key's text with a figure formatted by Grouped or ShareText.
 */
#include "wizard/folder_chooser.h"

#include <cerrno>
#include <filesystem>

#include "model/path_routines.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace vpk::wizard {

namespace {

// Drops final backslashes but keeps the one of a drive root: "D:\Work\" gives "D:\Work", "C:\"
// followed by more backslashes gives "C:\", and a path made only of backslashes gives an empty
// string.
std::string NoFinalBackslash(std::string_view path) {
    std::string out(path);
    while (out.size() > 3 && out.back() == '\\') out.pop_back();
    if (out.size() == 3 && out[1] == ':' && out[2] == '\\') return out;  // "C:\" stays a root
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

std::string LastPart(std::string_view path) {
    // Splits at either separator, so it also serves host paths; a path without one is returned
    // whole.
    const std::size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string ParentOf(std::string_view path) {
    // Only '\' counts here, so this is for virtual paths; no separator gives an empty parent.
    const std::size_t cut = path.find_last_of('\\');
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

// The host folder with links and "." resolved, for comparing folders that are the same place.
std::string Canonical(std::string_view folder) {
    const auto host = Fs().ToHost(NoFinalBackslash(folder));
    // An empty result means the path has no host form; when resolving fails, the unresolved host
    // path is used instead.
    if (!host) return {};
    std::error_code ec;
    const auto path = std::filesystem::weakly_canonical(*host, ec);
    return ec ? *host : path.string();
}

bool Holds(const std::string& outer, const std::string& inner) {
    // Compares whole components: "/home/u" holds "/home/u" and "/home/u/prog" but not
    // "/home/user", since the next character of inner must be '/'. The host root "/" holds
    // everything, and an empty side holds nothing.
    if (outer.empty() || inner.empty()) return false;
    if (outer == "/" || outer == inner) return true;
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           inner[outer.size()] == '/';
}

std::string Line(const MessageLookup& msg, std::string_view key, const std::string& value) {
    return msg(key) + value;
}

}  // namespace

bool ValidFolderName(std::string_view name) {
    // Also catches the empty name, in which no non-blank character is found.
    if (name.find_first_not_of(" \t") == std::string_view::npos) return false;
    if (name == "." || name == "..") return false;
    return name.find_first_of("/\\:*?\"<>|") == std::string_view::npos;
}

bool IsDriveRoot(std::string_view folder) {
    const std::string path = NoFinalBackslash(folder);
    // Any path of three characters or fewer after trimming, such as "C:" or "C:\", is taken as a
    // root without asking the file system.
    if (path.size() <= 3) return true;
    const std::string host = Canonical(path);
    // A folder without a host form, or one resolving to the host's "/", counts as a root too, so
    // IsProtectedFolder refuses it.
    if (host.empty() || host == "/") return true;
    for (const DriveMapping& drive : Fs().Drives().Mappings()) {
        std::error_code ec;
        // Each mapping's host root is resolved the same way so that links on either side compare
        // equal; a mapping that fails to resolve is skipped.
        const auto root = std::filesystem::weakly_canonical(drive.hostRoot, ec);
        if (!ec && root.string() == host) return true;
    }
    return false;
}

bool IsProtectedFolder(std::string_view folder, std::string_view programFolder) {
    if (IsDriveRoot(folder)) return true;
    // True when the folder is the program folder or one of its ancestors, judged by resolved host
    // paths.
    return Holds(Canonical(folder), Canonical(programFolder));
}

std::string TopOfListingName(std::string_view folder) {
    const std::string path = NoFinalBackslash(folder);
    // Drops the drive part ("C:\") and toggles "!_" on what is left; only a folder directly under
    // the root sees the change in its last part: "C:\Work" gives "!_Work", "C:\!_Work" gives
    // "Work", but "C:\Work\Sub" gives "Sub", its own name.
    std::string rest = path.size() > 3 ? path.substr(3) : std::string();
    rest = rest.rfind("!_", 0) == 0 ? rest.substr(2) : "!_" + rest;
    return LastPart(rest);
}

std::string ShareText(std::uint64_t whole, std::uint64_t part) {
    if (whole == 0) return {};
    // Rounds half up and reports the complement: whole 200, part 50 gives 25.5, r = 25, text
    // "75%"; when r reaches 100 the text is "<1%" instead of "0%".
    const long double exact = 100.0L * static_cast<long double>(part) / static_cast<long double>(whole);
    const auto r = static_cast<int>(std::min<long double>(100, std::max<long double>(0, exact + 0.5L)));
    return r < 100 ? std::to_string(100 - r) + "%" : "<1%";
}

std::string Grouped(std::uint64_t value, std::string_view separator) {
    const std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit whose count of remaining digits is a multiple of
        // three: 1234567 gives "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

std::array<std::string, 6> BlankLines(const MessageLookup& msg) {
    return {msg("010081"), msg("010082"), msg("010083"), msg("010084"), msg("010085"), msg("010086")};
}

std::array<std::string, 6> DriveLines(const VolumeFigures& v, const TreeCount& c, const MessageLookup& msg) {
    char serial[9];
    // Eight upper-case hex digits plus the terminator fill the nine-byte buffer.
    std::snprintf(serial, sizeof serial, "%08X", v.serial);
    return {Line(msg, "010081", serial),
            Line(msg, "010082", Grouped(c.files)),
            Line(msg, "010083", Grouped(c.folders)),
            Line(msg, "010084", Grouped(v.totalBytes)),
            Line(msg, "010085", Grouped(v.freeBytes)),
            Line(msg, "010086", ShareText(v.totalBytes, v.freeBytes))};
}

std::array<std::string, 6> FolderLines(const VolumeFigures& v, const TreeCount& c, const MessageLookup& msg) {
    // rest is the volume's used space outside this tree, floored at zero, as is the slack line
    // below (on-disk size beyond the byte size); with 1000 used and 250 on disk, rest is 750, r is
    // 75 and ShareText shows "25%".
    const std::uint64_t rest = v.usedBytes > c.onDisk ? v.usedBytes - c.onDisk : 0;
    return {Line(msg, "010082", Grouped(c.files)),
            Line(msg, "010083", Grouped(c.folders)),
            Line(msg, "010087", Grouped(c.bytes)),
            Line(msg, "010088", Grouped(c.onDisk)),
            Line(msg, "010089", Grouped(c.onDisk - std::min(c.onDisk, c.bytes))),
            Line(msg, "010086", ShareText(v.usedBytes, rest))};
}

FolderRefusal FolderManager::Create(std::string_view parent, std::string_view name, std::string* created) {
    if (!ValidFolderName(name)) return FolderRefusal::BadName;
    // The parent is trimmed of final backslashes before AddBackslash joins it to the name.
    const std::string path = AddBackslash(NoFinalBackslash(parent)) + std::string(name);
    // Any existing entry of that name, file or folder, refuses before anything is created.
    if (Fs().Stat(path)) return FolderRefusal::Exists;
    if (!Fs().CreateFolder(path)) return FolderRefusal::Failed;
    if (created) *created = path;
    return FolderRefusal::None;
}

FolderRefusal FolderManager::Rename(std::string_view folder, std::string_view newName, std::string* renamed) {
    const std::string from = NoFinalBackslash(folder);
    // Only the last part of the typed name counts, so a typed path still renames within the same
    // parent.
    const std::string name = LastPart(NoFinalBackslash(newName));
    if (!ValidFolderName(name) || newName.find_first_not_of(" \t\\") == std::string_view::npos)
        return FolderRefusal::BadName;
    // Exact comparison, so a change of case alone goes on to the rename.
    if (name == LastPart(from)) return FolderRefusal::Unchanged;
    if (IsProtectedFolder(from, programFolder_)) return FolderRefusal::Protected;
    const auto hostFrom = Fs().ToHost(from);
    if (!hostFrom || !Fs().FolderExists(from)) return FolderRefusal::Missing;
    const std::string to = ParentOf(from) + "\\" + name;
    // Names resolve without regard to case: a sibling matching only that way is one too, but the
    // folder itself (a change of case) is not.
    const auto existing = Fs().Stat(to);
    // SameFile lets a case-only rename through when Stat finds the folder itself under the new
    // spelling.
    if (existing && !Fs().SameFile(from, to)) return FolderRefusal::Exists;
    // The target is built on the host side from the host parent; the rename never replaces, and
    // EEXIST from a target that appeared since the check is still reported as Exists.
    const std::string hostTo = std::filesystem::path(*hostFrom).parent_path().string() + "/" + name;
    if (!RenameNoReplace(*hostFrom, hostTo))
        return errno == EEXIST ? FolderRefusal::Exists : FolderRefusal::Failed;
    // The new path is given back in virtual form, mapped from the host target.
    if (renamed) *renamed = Fs().ToVirtual(hostTo);
    return FolderRefusal::None;
}

FolderRefusal FolderManager::ToggleTop(std::string_view folder, std::string* renamed) {
    // For a folder not directly under a root the toggled name equals the current one, so this
    // returns Unchanged.
    return Rename(folder, TopOfListingName(folder), renamed);
}

FolderRefusal FolderManager::Delete(std::string_view folder) {
    const std::string path = NoFinalBackslash(folder);
    if (IsProtectedFolder(path, programFolder_)) return FolderRefusal::Protected;
    const auto host = Fs().ToHost(path);
    // A folder with no host form, or not found, counts as already deleted.
    if (!host || !Fs().Stat(path)) return FolderRefusal::None;
    DeleteToTrash(path);
    // Success is judged by the folder being gone afterwards, not by a result from DeleteToTrash.
    return Fs().Stat(path) ? FolderRefusal::Failed : FolderRefusal::None;
}

}  // namespace vpk::wizard
