/*
 * Lazily filled folder tree rooted at the drives that are present. Each node keeps its full path
 * under kPathRole and, under kFilledRole, whether its subfolders have been listed; expanding a
 * node lists them once. SetFolder walks a path down from its drive root, filling and expanding
 * nodes as it goes. Reload rebuilds the roots and walks back to the folders that were open and
 * current, and hiddenOnly_ decides which folders Fill lists.
 */
#include "wizard/qt/dir_tree.h"

#include <QHeaderView>
#include <algorithm>
#include <vector>

#include "model/path_routines.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vpk::wizard {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

std::string WithoutFinalBackslash(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

TDirTree::TDirTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Fill(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) emit FolderChanged(QString::fromStdString(Folder()));
    });
    Reload();
}

std::string TDirTree::PathOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kPathRole).toString().toStdString() : std::string();
}

// Empty when no node is current; otherwise the node's path with a final backslash.
std::string TDirTree::Folder() const {
    const std::string path = PathOf(currentItem());
    return path.empty() ? path : AddBackslash(path);
}

QTreeWidgetItem* TDirTree::AddNode(QTreeWidgetItem* parent, const std::string& path,
                                   const std::string& text) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(text));
    item->setData(0, kPathRole, QString::fromStdString(path));
    item->setData(0, kFilledRole, false);
    // Shown as openable until opened: listing every folder to know would cost a read per node.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TDirTree::Fill(QTreeWidgetItem* item) {
    // kFilledRole makes the listing happen once per node until the next Reload.
    if (!item || item->data(0, kFilledRole).toBool()) return;
    item->setData(0, kFilledRole, true);
    const std::string folder = AddBackslash(PathOf(item));
    std::vector<std::string> names;
    FileFinder finder(folder + "*.*",
                      kAttrDirectory | kAttrHidden | kAttrSystem | kAttrReadOnly | kAttrArchive);
    FindEntry e;
    while (finder.Next(e)) {
        if (!(e.attributes & kAttrDirectory)) continue;
        // Only hidden folders when hiddenOnly_ is set, and only folders that are not hidden
        // otherwise.
        if (((e.attributes & kAttrHidden) != 0) != hiddenOnly_) continue;
        names.push_back(e.name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); });
    for (const std::string& name : names) AddNode(item, folder + name, name);
    // A folder with no listed subfolders loses its expand arrow.
    item->setChildIndicatorPolicy(names.empty() ? QTreeWidgetItem::DontShowIndicator
                                                : QTreeWidgetItem::ShowIndicator);
}

// Linear search over the loaded nodes, comparing paths without a final backslash through SameText.
QTreeWidgetItem* TDirTree::ItemOf(const std::string& folder) const {
    const std::string wanted = WithoutFinalBackslash(folder);
    for (QTreeWidgetItemIterator it(const_cast<TDirTree*>(this)); *it; ++it)
        if (SameText(WithoutFinalBackslash(PathOf(*it)), wanted)) return *it;
    return nullptr;
}

// For C:\Data\Sub: the root is C:\, at is 3, the backslash at 7 gives C:\Data, then from 8 the end
// of the string gives the whole path. A part that is not loaded ends the walk at the deepest node
// found. Fill is called directly because itemExpanded does not arrive while Reload blocks signals.
void TDirTree::SetFolder(const std::string& folder) {
    const std::string full = WithoutFinalBackslash(Fs().FullPath(folder));
    if (full.size() < 2) return;
    QTreeWidgetItem* item = ItemOf(full.substr(0, 2) + "\\");
    if (!item) return;
    std::size_t at = 3;
    while (at < full.size()) {
        Fill(item);
        item->setExpanded(true);
        const std::size_t end = std::min(full.find('\\', at), full.size());
        QTreeWidgetItem* next = ItemOf(full.substr(0, end));
        if (!next) break;
        item = next;
        at = end + 1;
    }
    setCurrentItem(item);
    scrollToItem(item);
}

void TDirTree::Reload() {
    const std::string selected = Folder();
    std::vector<std::string> opened;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->isExpanded()) opened.push_back(PathOf(*it));
    // Signals stay blocked during the rebuild, so FolderChanged is not emitted for the
    // intermediate selections.
    const QSignalBlocker block(this);
    clear();
    for (const DriveMapping& drive : Fs().Drives().Mappings())
        if (Fs().DiskPresent(drive.letter)) {
            const std::string root = std::string(1, drive.letter) + ":\\";
            AddNode(nullptr, root, root);
        }
    for (const std::string& path : opened) SetFolder(path);
    if (!selected.empty()) SetFolder(selected);
}

void TDirTree::SetHiddenOnly(bool hiddenOnly) {
    hiddenOnly_ = hiddenOnly;
    Reload();
}

}  // namespace vpk::wizard
