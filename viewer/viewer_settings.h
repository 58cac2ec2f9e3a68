#pragma once
// The viewer's settings in section "explo" of the settings file, and its list of recent archives
// (section "MRU Items": at most 9, most recent first, each file once).
#include <string>
#include <vector>

#include "viewer/viewer_session.h"

namespace vpk::viewer {

struct Geometry {
    int left = 0, top = 0, width = 0, height = 0;
};

inline constexpr int kMinWidth = 480;
inline constexpr int kMinHeight = 300;

// The saved place brought onto the available screen area, at least the minimum size; a size never
// saved gives a comfortable default.
Geometry ClampToScreen(Geometry saved, const Geometry& screen);

struct ExploSettings {
    Geometry geometry;
    AddChoices add;
    bool askDelete = true;
    bool askAdd = true;
    bool onTop = true;
    bool openFolderAfterExtract = false;
    bool reportExtract = true;

    static ExploSettings Read(const std::string& settingsFile);
    // Each group is written when the viewer's rules say: geometry on every close, the add choices after
    // the add dialog, the extract choices after the extract dialog, a check item when it is toggled.
    void WriteGeometry(const std::string& settingsFile) const;
    void WriteAddChoices(const std::string& settingsFile) const;
    void WriteExtractChoices(const std::string& settingsFile) const;
    void WriteChecks(const std::string& settingsFile) const;
};

class RecentArchives {
  public:
    static constexpr std::size_t kMaxItems = 9;
    explicit RecentArchives(std::string settingsFile) : file_(std::move(settingsFile)) {}
    void Load();
    void Save() const;
    // Moves the name to the top (an empty name is ignored); case-blind, as archive names are shown.
    void Add(const std::string& name);
    void Remove(const std::string& name);
    void Clear() { items_.clear(); }
    const std::vector<std::string>& Items() const { return items_; }

  private:
    std::string file_;
    std::vector<std::string> items_;
};

}  // namespace vpk::viewer
