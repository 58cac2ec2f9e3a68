#pragma once
// The rules of the viewer's dialogs that need no widgets.
#include <string>
#include <string_view>

namespace vpk::viewer {

// New archive: folder (trailing "\" ensured) + name with its extension replaced by ".zip"
// ("D:\save", "report.txt" -> "D:\save\report.zip"). Empty when the name is empty: OK stays disabled,
// as ".zip" alone would be a hidden file.
std::string NewArchiveName(std::string_view folder, std::string_view name);

// Add dialog: Add is enabled when the folder part of the text exists, or the text names an existing
// file.
bool AddSpecUsable(std::string_view spec);

// The add spec of a dropped item: a folder as folder + "\*.*", a file as it is (the full path).
std::string DroppedSpec(std::string_view path, bool isFolder);

// Extract dialog: the keys the folder field accepts (control codes for Backspace and Enter included).
bool ExtractFolderKeyAccepted(char32_t key);

// Password dialog: what OK (or Enter) does with the two fields.
enum class PasswordEntry { Nothing, Mismatch, Accept, TooLong };
inline constexpr std::size_t kMaxPasswordLength = 255;
PasswordEntry CheckPasswordEntry(std::string_view first, std::string_view second);

}  // namespace vpk::viewer
