/*
 * Holds the widget-free checks behind the viewer's dialogs. They build a new archive's path,
 * decide whether an add spec points at something that exists, turn a dropped item into an add
 * spec, filter keys in the extract folder field and judge the two password fields.
 */
#include "viewer/dialog_rules.h"

#include "platform/file_system.h"

namespace vpk::viewer {

std::string NewArchiveName(std::string_view folder, std::string_view name) {
    if (name.empty()) return {};
    std::string full(folder);
    if (full.empty() || full.back() != '\\') full += '\\';
    const std::size_t dot = name.rfind('.');
    // A leading dot is not taken for an extension: ".profile" becomes ".profile.zip", while
    // "a.b.txt" becomes "a.b.zip".
    full.append(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
    return full + ".zip";
}

bool AddSpecUsable(std::string_view spec) {
    if (spec.empty()) return false;
    const std::size_t slash = spec.rfind('\\');
    // The folder part is tested with its trailing "\"; a spec without "\" can only pass as an
    // existing file.
    if (slash != std::string_view::npos && Fs().FolderExists(spec.substr(0, slash + 1))) return true;
    return Fs().FileExists(spec);
}

std::string DroppedSpec(std::string_view path, bool isFolder) {
    std::string spec(path);
    if (!isFolder) return spec;
    if (spec.empty() || spec.back() != '\\') spec += '\\';
    return spec + "*.*";
}

bool ExtractFolderKeyAccepted(char32_t key) {
    if (key == 8 || key == 13 || key == ' ') return true;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) return true;
    switch (key) {
        case '!':
        case '#':
        case '$':
        case '&':
        case '*':
        case '-':
        case '.':
        case ':':
        case '@':
        case '\\':
        case '_':
        case '~':
            return true;
        default:
            return false;
    }
}

PasswordEntry CheckPasswordEntry(std::string_view first, std::string_view second) {
    if (first.empty()) return PasswordEntry::Nothing;
    // The empty check comes first, then length, then equality, so two equal entries longer than
    // 255 give TooLong rather than Accept.
    if (first.size() > kMaxPasswordLength || second.size() > kMaxPasswordLength)
        return PasswordEntry::TooLong;
    return first == second ? PasswordEntry::Accept : PasswordEntry::Mismatch;
}

}  // namespace vpk::viewer
