#pragma once
// The folder tree of the wizard's windows: every drive of the drive table that holds a disk, its
// folders listed when a node is opened. Nodes carry their virtual folder path ("C:\\Docs", roots
// "C:\\"). Hidden folders (names starting with '.') are left out, or shown alone.
#include <QTreeWidget>
#include <string>

namespace vpk::wizard {

class TDirTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TDirTree(QWidget* parent);

    // The selected folder, with its final '\'; empty when nothing is selected.
    std::string Folder() const;
    // Selects the folder, opening the nodes down to it (as far as they exist).
    void SetFolder(const std::string& folder);
    // Lists again every opened node, keeping the selection when it still exists.
    void Reload();
    bool HiddenOnly() const { return hiddenOnly_; }
    void SetHiddenOnly(bool hiddenOnly);
    // The node of a folder among the opened ones; nullptr when not listed.
    QTreeWidgetItem* ItemOf(const std::string& folder) const;
    static std::string PathOf(const QTreeWidgetItem* item);

  signals:
    void FolderChanged(const QString& folder);

  private:
    void Fill(QTreeWidgetItem* item);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const std::string& path, const std::string& text);

    bool hiddenOnly_ = false;
};

}  // namespace vpk::wizard
