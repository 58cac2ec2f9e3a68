/*
 * Implements the page-control rules as free functions over strings, flags and the query record,
 * reading only the clock and the file system. Previews check folders and files through Fs() and
 * join parts with AddBackslash; the captions read the current local date; the pattern,
 * message-box, icon and name rules each answer one key press, click or typed value, keeping no
 * state between calls.
 */
#include "wizard/page_controls.h"

#include <algorithm>
#include <cstdio>

#include "model/archive_names.h"
#include "model/path_routines.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vpk::wizard {

namespace {

std::string TwoDigits(int n) {
    char buffer[8];
    // Zero-padded to two digits, so day 5 gives "05".
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

bool IsBlank(std::string_view s) {
    // An empty string counts as blank.
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

std::string FolderPreview(std::string_view folder, std::string_view mask, std::string_view missingText) {
    // An empty box shows missingText as well, without asking the file system.
    if (folder.empty() || !Fs().FolderExists(folder)) return std::string(missingText);
    return AddBackslash(folder) + std::string(mask);
}

std::string ArchiveExtension(bool sfx) {
    return sfx ? ".Exe" : ".Zip";
}

std::string DatePreview(bool datePrefix, bool dayFirst) {
    return DatePrefix(dayFirst, datePrefix);
}

std::string DestinationPreview(const QueryRecord& q, bool dayFirst, std::string_view noNameText) {
    if (q.arch.empty()) return std::string(noNameText);
    return AddBackslash(q.dest) + DatePreview(q.date, dayFirst) + q.arch + ArchiveExtension(q.sfx);
}

std::string ArchiveNameFromFolder(std::string_view folder) {
    // Only the first 100 characters count; a cut inside a UTF-8 sequence is moved back to its start.
    std::size_t cut = std::min<std::size_t>(folder.size(), 100);
    while (cut < folder.size() && cut > 0 && (static_cast<unsigned char>(folder[cut]) & 0xC0) == 0x80) --cut;
    const std::string_view head = folder.substr(0, cut);
    // Only a bare drive root of exactly three characters becomes "DISK_" plus its letter; "C:"
    // without a backslash goes on to the general rule and gives "C:".
    if (head.size() == 3 && head.substr(1) == ":\\") return "DISK_" + std::string(1, head[0]);
    std::string_view s = head;
    // One final '\' is dropped, then the last part is kept: "C:\Work\" gives "Work", and a name
    // without '\' is returned as it is.
    if (!s.empty() && s.back() == '\\') s.remove_suffix(1);
    const std::size_t slash = s.find_last_of('\\');
    return std::string(slash == std::string_view::npos ? s : s.substr(slash + 1));
}

std::string DayMonthCaption(std::string_view open, std::string_view close) {
    const LocalDateTime now = Clock::Current().Now();
    // Both captions read the clock's local date on each call: on 5 March this gives open + "0503"
    // + close, the other caption "0305".
    return std::string(open) + TwoDigits(now.day) + TwoDigits(now.month) + std::string(close);
}

std::string MonthDayCaption(std::string_view open, std::string_view close) {
    const LocalDateTime now = Clock::Current().Now();
    return std::string(open) + TwoDigits(now.month) + TwoDigits(now.day) + std::string(close);
}

bool PatternKeyAccepted(char32_t key) {
    // 8 and 13 are the backspace and Enter key codes.
    if (key == 8 || key == 13 || key == ' ') return true;
    if (key >= '0' && key <= '9') return true;
    if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) return true;
    // Letters beyond ASCII are valid in names here.
    if (key >= 0xC0 && key != 0xD7 && key != 0xF7) return true;
    // Among ASCII punctuation only this set passes, so keys such as '|', '?' or '/' are refused;
    // above 0xBF only 0xD7 and 0xF7, the multiplication and division signs, were refused.
    return std::u32string_view(U"!#$&*-.:\\_~@").find(key) != std::u32string_view::npos;
}

bool PatternAcceptable(std::string_view pattern) {
    return !IsBlank(pattern) && pattern.find('|') == std::string_view::npos;
}

bool AddPattern(std::vector<std::string>& patterns, std::string_view pattern) {
    if (!PatternAcceptable(pattern)) return false;
    // Duplicates are found by exact, case-sensitive comparison, so "*.TMP" and "*.tmp" may both be
    // listed.
    if (std::find(patterns.begin(), patterns.end(), pattern) != patterns.end()) return false;
    patterns.emplace_back(pattern);
    return true;
}

MessageBoxChoice MessageBoxBoxes(int type) {
    // Any type other than 2 or 3, including 1, ticks neither box.
    return {type == 2, type == 3};
}

int MessageBoxTypeAfterClick(int type, bool clickedOkEsc, bool ticked) {
    // Ticking a box always gives its type, whatever the type before.
    if (ticked) return clickedOkEsc ? 2 : 3;
    // Unticking the box that stood for the type leaves neither: OK alone.
    if ((clickedOkEsc && type == 2) || (!clickedOkEsc && type == 3)) return 1;
    // Unticking the box that does not stand for the type changes nothing: type 3 with CbOkEsc
    // unticked stays 3.
    return type;
}

bool IconIndexEnabled(std::string_view iconFile) {
    // Case is ignored, so "App.ICO" and "app.ico" both turn the index off; any other name, shorter
    // ones included, leaves it on.
    return !(iconFile.size() >= 4 && UpperCase(iconFile.substr(iconFile.size() - 4)) == ".ICO");
}

std::string IconPicture(std::string_view iconFile, int index, std::string_view programFolder) {
    std::string file(iconFile);
    // Both this name and "icones\" are joined directly to programFolder, so programFolder is
    // expected to end in '\'.
    if (file.find(":\\") == std::string::npos) file = std::string(programFolder) + file;
    const std::string set = std::string(programFolder) + "icones\\";
    const std::string upper = UpperCase(file);
    const bool single = upper.size() > 4 && (upper.ends_with(".ICO") || upper.ends_with(".PNG"));
    // Order of choice: an existing single-picture file, then the set's picture for a non-negative
    // index, then generic.png, else empty; a missing ".ico" falls through to the set.
    if (single && Fs().FileExists(file)) return file;
    const std::string numbered = set + std::to_string(index) + ".png";
    if (index >= 0 && Fs().FileExists(numbered)) return numbered;
    return Fs().FileExists(set + "generic.png") ? set + "generic.png" : std::string();
}

std::string RunFileRelative(std::string_view dataFolder, std::string_view chosenFile) {
    const std::string folder = AddBackslash(dataFolder);
    // The chosen file must be longer than the folder and begin with it as compared by SameText; a
    // file equal to the folder, or an empty folder, gives empty.
    if (folder.empty() || chosenFile.size() <= folder.size() ||
        !SameText(chosenFile.substr(0, folder.size()), folder))
        return {};
    return std::string(chosenFile.substr(folder.size()));
}

bool PlainFileName(std::string_view name) {
    // An empty name counts as blank and is refused.
    if (IsBlank(name) || name == "." || name == "..") return false;
    return name.find_first_of("\\/:*?\"<>|") == std::string_view::npos;
}

}  // namespace vpk::wizard
