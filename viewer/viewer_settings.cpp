/*
 * Loads and saves the viewer's window geometry, option groups and recent archive list in the
 * settings file through the profile routines. Read fills every field at once with defaults for
 * missing keys. Each Write method saves one group of keys in a single Update. RecentArchives holds
 * its list in memory: Load and Save map it to the keys "1" to "9" of its own section, while Add
 * and Remove edit only memory until Save. ClampToScreen turns the stored geometry into one that
 * fits the given screen area.
 */
#include "viewer/viewer_settings.h"

#include <algorithm>
#include <cctype>

#include "platform/profile_file.h"

namespace vpk::viewer {

namespace {
constexpr const char* kSection = "explo";
constexpr const char* kMruSection = "MRU Items";

// Different lengths never match; otherwise the strings are compared byte by byte after tolower, so
// "A.ZIP" equals "a.zip".
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

Geometry ClampToScreen(Geometry g, const Geometry& screen) {
    // Read's missing-key default of 200 x 200 lands here. On a 1920 x 1080 screen at 0,0 this
    // gives 760 x 480 at left 580, top 300.
    if (g.width <= 200 && g.height <= 200) {  // never saved (or the old 200 x 200 default)
        g.width = std::min(760, screen.width);
        g.height = std::min(480, screen.height);
        g.left = screen.left + (screen.width - g.width) / 2;
        g.top = screen.top + (screen.height - g.height) / 2;
    }
    // The lower bound shrinks to the screen when the screen is below the minimum, so a 400-wide
    // screen clamps any width to 400.
    g.width = std::clamp(g.width, std::min(kMinWidth, screen.width), std::max(screen.width, 1));
    g.height = std::clamp(g.height, std::min(kMinHeight, screen.height), std::max(screen.height, 1));
    // Keeps the whole window on the screen: with screen left 0, width 1920 and window width 760, a
    // saved left of 1500 becomes 1160.
    g.left = std::clamp(g.left, screen.left, screen.left + screen.width - g.width);
    g.top = std::clamp(g.top, screen.top, screen.top + screen.height - g.height);
    return g;
}

ExploSettings ExploSettings::Read(const std::string& file) {
    ExploSettings s;
    s.geometry.top = static_cast<int>(profile::ReadInteger(file, kSection, "top", 0));
    s.geometry.left = static_cast<int>(profile::ReadInteger(file, kSection, "left", 0));
    s.geometry.width = static_cast<int>(profile::ReadInteger(file, kSection, "width", 200));
    s.geometry.height = static_cast<int>(profile::ReadInteger(file, kSection, "height", 200));
    s.add.subFolders = profile::ReadInteger(file, kSection, "sub", 1) != 0;
    s.add.folderNames = profile::ReadInteger(file, kSection, "path", 1) != 0;
    // The level is clamped on read, so a hand-edited 0 or 42 becomes 1 or 9.
    s.add.level = std::clamp(static_cast<int>(profile::ReadInteger(file, kSection, "level", 1)), 1, 9);
    s.add.password = profile::ReadInteger(file, kSection, "psw", 0) != 0;
    s.askDelete = profile::ReadInteger(file, kSection, "askdel", 1) != 0;
    s.askAdd = profile::ReadInteger(file, kSection, "askadd", 1) != 0;
    s.onTop = profile::ReadInteger(file, kSection, "ftop", 1) != 0;
    s.openFolderAfterExtract = profile::ReadInteger(file, kSection, "exploextr", 0) != 0;
    s.reportExtract = profile::ReadInteger(file, kSection, "msgextr", 1) != 0;
    return s;
}

void ExploSettings::WriteGeometry(const std::string& file) const {
    // The four values are written in one Update; the other groups below follow the same pattern.
    profile::Update(file, [&](profile::Changes& c) {
        c.WriteInteger(kSection, "top", geometry.top);
        c.WriteInteger(kSection, "left", geometry.left);
        c.WriteInteger(kSection, "width", geometry.width);
        c.WriteInteger(kSection, "height", geometry.height);
    });
}

void ExploSettings::WriteAddChoices(const std::string& file) const {
    profile::Update(file, [&](profile::Changes& c) {
        c.WriteInteger(kSection, "level", add.level);
        c.WriteInteger(kSection, "path", add.folderNames ? 1 : 0);
        c.WriteInteger(kSection, "sub", add.subFolders ? 1 : 0);
        c.WriteInteger(kSection, "psw", add.password ? 1 : 0);
    });
}

void ExploSettings::WriteExtractChoices(const std::string& file) const {
    profile::Update(file, [&](profile::Changes& c) {
        c.WriteInteger(kSection, "exploextr", openFolderAfterExtract ? 1 : 0);
        c.WriteInteger(kSection, "msgextr", reportExtract ? 1 : 0);
    });
}

void ExploSettings::WriteChecks(const std::string& file) const {
    profile::Update(file, [&](profile::Changes& c) {
        c.WriteInteger(kSection, "askdel", askDelete ? 1 : 0);
        c.WriteInteger(kSection, "askadd", askAdd ? 1 : 0);
        c.WriteInteger(kSection, "ftop", onTop ? 1 : 0);
    });
}

void RecentArchives::Load() {
    items_.clear();
    // Empty keys are skipped, and a name that differs only in case from an earlier one is dropped,
    // so the lowest-numbered spelling stays.
    for (std::size_t i = 1; i <= kMaxItems; ++i) {
        const std::string name = profile::ReadString(file_, kMruSection, std::to_string(i), "");
        if (name.empty()) continue;
        if (std::none_of(items_.begin(), items_.end(),
                         [&](const std::string& n) { return SameName(n, name); }))
            items_.push_back(name);
    }
}

void RecentArchives::Save() const {
    profile::Update(file_, [&](profile::Changes& c) {
        // The section is erased first so that higher-numbered keys from a longer earlier list do
        // not survive.
        c.EraseSection(kMruSection);
        for (std::size_t i = 0; i < items_.size(); ++i)
            c.WriteString(kMruSection, std::to_string(i + 1), items_[i]);
    });
}

void RecentArchives::Add(const std::string& name) {
    if (name.empty()) return;
    // A case-blind match is removed first. Adding "B.zip" to ["a.zip","b.zip"] gives
    // ["B.zip","a.zip"].
    Remove(name);
    items_.insert(items_.begin(), name);
    // A tenth name pushes out the oldest one at the end.
    if (items_.size() > kMaxItems) items_.resize(kMaxItems);
}

void RecentArchives::Remove(const std::string& name) {
    std::erase_if(items_, [&](const std::string& n) { return SameName(n, name); });
}

}  // namespace vpk::viewer
