/*
 * Dialog that builds the include and exclude lists of an AddFilesModel. The folder tree and the
 * mask box drive FillFiles, which lists the matching files of the chosen folder. The Add, Exclude,
 * Remove and Sort buttons pass the folder, the selected file names, the mask and the two check
 * boxes to the model. ShowLists then rebuilds both right-hand lists from the model, so those lists
 * are never edited directly. Clicking an entry loads its flags into the check boxes and refreshes
 * the hints, and the mask box writes the shared HistoryList when editing ends and again when the
 * dialog closes.
 */
#include "wizard/qt/add_form_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "ui/controls.h"
#include "ui/hint_text.h"
#include "wizard/qt/dir_tree.h"

namespace vpk::wizard {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The hint shows as tooltip and, while the mouse is over the control, on the status bar.
void Hint(QWidget* w, const std::string& text) {
    ui::SetHint(w, Q(text));
    // The status bar shows a single line, so the tooltip's line breaks become spaces.
    w->setStatusTip(ui::TooltipOfHint(Q(text)).replace('\n', ' '));
}

// Indices of the selected rows in ascending order; empty when nothing is selected.
std::vector<int> SelectedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

// Word wrap lets a long caption take more lines instead of widening its column.
QLabel* Caption(QWidget* parent, const char* name) {
    QLabel* l = ui::MakeLabel(parent, name, QRect());
    l->setWordWrap(true);
    return l;
}

}  // namespace

TAddForm::TAddForm(TLanguage& language, HistoryList& maskHistory, QWidget* parent)
    : QDialog(parent), lg_(language), maskHistory_(maskHistory) {
    setObjectName("AddForm");
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(Caption(this, "Label1"));
    tree_ = new TDirTree(this);
    tree_->setObjectName("DirTree1");
    tree_->setMinimumWidth(200);
    left->addWidget(tree_, 1);
    auto* maskRow = new QHBoxLayout;
    maskRow->addWidget(Caption(this, "LbFiltre"));
    mask_ = new QComboBox(this);
    mask_->setObjectName("ComboWildCar");
    mask_->setEditable(true);
    maskRow->addWidget(mask_, 1);
    left->addLayout(maskRow);
    left->addWidget(Caption(this, "Label2"));
    files_ = new QListWidget(this);
    files_->setObjectName("FileListBox1");
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    left->addWidget(files_, 1);
    columns->addLayout(left, 1);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    add_ = ui::MakeButton(this, "AddFileBut", QRect());
    exclude_ = ui::MakeButton(this, "ExcluBttn", QRect());
    remove_ = ui::MakeButton(this, "RemoveBut", QRect());
    sort_ = ui::MakeButton(this, "SortBut", QRect());
    // With autoDefault off, none of these buttons becomes the dialog's default, so Enter pressed
    // in the mask box does not trigger one of them.
    for (QPushButton* b : {add_, exclude_, remove_, sort_}) {
        b->setAutoDefault(false);
        middle->addWidget(b);
    }
    cbPath_ = ui::MakeCheckBox(this, "CbPath", QRect());
    cbSubDir_ = ui::MakeCheckBox(this, "CbSubDir", QRect());
    middle->addSpacing(12);
    middle->addWidget(cbPath_);
    middle->addWidget(cbSubDir_);
    middle->addStretch(1);
    columns->addLayout(middle);

    auto* right = new QVBoxLayout;
    right->addWidget(Caption(this, "Label3"));
    selected_ = new QListWidget(this);
    selected_->setObjectName("SelectedList");
    selected_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    right->addWidget(selected_, 2);
    right->addWidget(Caption(this, "Label4"));
    excluded_ = new QListWidget(this);
    excluded_->setObjectName("ExcludeList");
    excluded_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    right->addWidget(excluded_, 1);
    columns->addLayout(right, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Caption(this, "Label5"), 1);
    close_ = ui::MakeButton(this, "Button3", QRect());
    close_->setAutoDefault(false);
    bottom->addWidget(close_);
    outer->addLayout(bottom);
    status_ = new QStatusBar(this);
    status_->setObjectName("StatusBar1");
    status_->setSizeGripEnabled(false);
    outer->addWidget(status_);

    // The button texts are set after Translate, so these are the ones that stay.
    lg_.Translate();
    add_->setText(Q(lg_.MessageText("010310")));
    remove_->setText(Q(lg_.MessageText("010311")));
    exclude_->setText(Q(lg_.MessageText("010312")));
    sort_->setText(Q(lg_.MessageText("010313")));
    close_->setText(Q(lg_.ButtonText("sClose")));
    // These four widgets get no Hint call; their status tips come from the hint each already
    // carries, flattened to one line.
    for (QWidget* w : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(files_),
                       static_cast<QWidget*>(selected_), static_cast<QWidget*>(excluded_)})
        w->setStatusTip(ui::TooltipOfHint(ui::HintOf(w)).replace('\n', ' '));

    for (const std::string& e : maskHistory_.Entries()) mask_->addItem(Q(e));
    // A blank stored mask shows as *.*, the same default that Mask() falls back to.
    mask_->setEditText(Q(maskHistory_.Text().empty() ? "*.*" : maskHistory_.Text()));
    resize(760, 480);

    // A new folder refills the file list and rewrites the Add button's hint for that folder and
    // mask.
    connect(tree_, &TDirTree::FolderChanged, this, [this] {
        FillFiles();
        Hint(add_, AddHintForFolder(Folder(), Mask()));
    });
    // A click in the tree clears the selection of all three lists, so the buttons next act only on
    // what is picked afterwards.
    connect(tree_, &QTreeWidget::itemClicked, this, [this] {
        files_->clearSelection();
        selected_->clearSelection();
        excluded_->clearSelection();
    });
    // The mask box is editable, so each keystroke changes currentText and the file list is read
    // again for each change.
    connect(mask_, &QComboBox::currentTextChanged, this, [this] {
        FillFiles();
        Hint(add_, SaveHintForMask(Folder(), Mask()));
        Hint(exclude_, ExcludeHintForMask(Folder(), Mask()));
    });
    // Runs when editing ends: the mask becomes the history's text, AddToHistory records it, and
    // the combo gains the mask unless an exactly equal entry, case included, is already there.
    auto remember = [this] {
        maskHistory_.SetText(Mask());
        AddToHistory(maskHistory_);
        if (mask_->findText(Q(Mask()), Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0 && !Mask().empty())
            mask_->addItem(Q(Mask()));
    };
    connect(mask_->lineEdit(), &QLineEdit::editingFinished, this, remember);
    connect(files_, &QListWidget::itemClicked, this, [this] {
        Hint(add_, SaveHintForFiles());
        Hint(exclude_, ExcludeHintForFiles());
    });
    connect(selected_, &QListWidget::itemClicked, this, [this] { IncludeClicked(); });
    // Keyboard moves change the current row without a click; the entry's flags load only when that
    // row is also selected.
    connect(selected_, &QListWidget::currentRowChanged, this, [this] {
        if (selected_->currentItem() && selected_->currentItem()->isSelected()) IncludeClicked();
    });
    connect(excluded_, &QListWidget::itemClicked, this, [this] { ExcludeClicked(); });
    connect(add_, &QPushButton::clicked, this, [this] { AddFileButClick(); });
    connect(exclude_, &QPushButton::clicked, this, [this] { ExcluBttnClick(); });
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveButClick(); });
    connect(sort_, &QPushButton::clicked, this, [this] { SortButClick(); });
    connect(cbPath_, &QCheckBox::clicked, this, [this] { BoxClicked(); });
    connect(cbSubDir_, &QCheckBox::clicked, this, [this] { BoxClicked(); });
    // Close accepts the dialog; done() still records the mask.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    // Start folder; when that drive's root is in the tree, FolderChanged fills the file list.
    tree_->SetFolder("C:\\");
}

// Replaces the model's lists and flags, copies the initial flags into the boxes, enables Sort
// again (SortButClick disables it) and redraws both lists.
void TAddForm::Load(const std::vector<std::string>& includes, const std::vector<std::string>& excludes,
                    EntryFlags initial) {
    model_.Load(includes, excludes, initial);
    cbPath_->setChecked(initial.storePaths);
    cbSubDir_->setChecked(initial.subDirs);
    sort_->setEnabled(true);
    ShowLists();
}

EntryFlags TAddForm::Boxes() const {
    return {cbPath_->isChecked(), cbSubDir_->isChecked()};
}

std::string TAddForm::Folder() const {
    return tree_->Folder();
}

void TAddForm::SetFolder(const std::string& folder) {
    tree_->SetFolder(folder);
}

// Blank or whitespace-only text gives *.*; for example "  *.txt " gives "*.txt".
std::string TAddForm::Mask() const {
    const std::string mask = mask_->currentText().trimmed().toStdString();
    return mask.empty() ? "*.*" : mask;
}

void TAddForm::FillFiles() {
    files_->clear();
    const std::string folder = Folder();
    // Without a current folder the list stays empty.
    if (folder.empty()) return;
    std::vector<std::string> names;
    FileFinder finder(folder + Mask(), kAttrHidden | kAttrSystem | kAttrReadOnly | kAttrArchive);
    FindEntry e;
    while (finder.Next(e))
        if (!(e.attributes & kAttrDirectory)) names.push_back(e.name);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); });
    for (const std::string& name : names) files_->addItem(Q(name));
}

std::vector<std::string> TAddForm::SelectedFiles() const {
    std::vector<std::string> names;
    for (int row : SelectedRows(files_)) names.push_back(files_->item(row)->text().toStdString());
    return names;
}

// Rebuilds both lists from the model, which also clears their selections. An index in range is
// scrolled into view; -1 (the default) or an out-of-range index scrolls nothing.
void TAddForm::ShowLists(int scrollInclude, int scrollExclude) {
    selected_->clear();
    for (const IncludeEntry& e : model_.IncludeEntries()) selected_->addItem(Q(e.shown));
    excluded_->clear();
    for (const std::string& e : model_.Excludes()) excluded_->addItem(Q(e));
    if (scrollInclude >= 0 && scrollInclude < selected_->count())
        selected_->scrollToItem(selected_->item(scrollInclude));
    if (scrollExclude >= 0 && scrollExclude < excluded_->count())
        excluded_->scrollToItem(excluded_->item(scrollExclude));
}

void TAddForm::AddFileButClick() {
    if (Folder().empty()) return;
    // The model gets the selected names (possibly none), the mask and the current boxes, and
    // returns an include-list row that is then scrolled to.
    const int last = model_.Add(Folder(), SelectedFiles(), Mask(), Boxes());
    files_->clearSelection();
    ShowLists(last, -1);
}

void TAddForm::ExcluBttnClick() {
    if (Folder().empty()) return;
    // Exclusion takes no flags; the returned row is scrolled to in the exclude list.
    const int last = model_.Exclude(Folder(), SelectedFiles(), Mask());
    files_->clearSelection();
    ShowLists(-1, last);
}

void TAddForm::RemoveButClick() {
    // Rows selected in both lists are handed over in one call.
    model_.Remove(SelectedRows(selected_), SelectedRows(excluded_));
    ShowLists();
}

void TAddForm::SortButClick() {
    model_.Sort();
    // Sort stays disabled until the next Load.
    sort_->setEnabled(false);
    ShowLists();
}

void TAddForm::IncludeClicked() {
    const int row = selected_->currentRow();
    // The current row is checked against the model's entries, not the widget, before it indexes
    // IncludeEntries.
    if (row < 0 || row >= static_cast<int>(model_.IncludeEntries().size())) return;
    const EntryFlags flags = model_.FlagsOf(row);
    // The boxes now show the clicked entry's flags, so a following box click edits those flags.
    cbPath_->setChecked(flags.storePaths);
    cbSubDir_->setChecked(flags.subDirs);
    const std::string& shown = model_.IncludeEntries()[row].shown;
    Hint(selected_, IncludeEntryHint(shown, flags));
    Hint(remove_, RemoveHint(shown));
    // Clearing the exclude list's selection means Remove next takes rows from the include list
    // only.
    excluded_->clearSelection();
}

void TAddForm::ExcludeClicked() {
    const int row = excluded_->currentRow();
    if (row < 0 || row >= static_cast<int>(model_.Excludes().size())) return;
    const std::string& entry = model_.Excludes()[row];
    Hint(excluded_, ExcludeEntryHint(entry));
    Hint(remove_, RemoveHint(entry));
    // Clearing the include list's selection means Remove next takes rows from the exclude list
    // only.
    selected_->clearSelection();
}

// Applies both boxes to every selected include row. With none selected, the model gets an empty
// row list and the boxes only set the flags for the next Add. The hint follows the last selected
// row.
void TAddForm::BoxClicked() {
    const std::vector<int> rows = SelectedRows(selected_);
    model_.SetFlags(rows, Boxes());
    if (!rows.empty()) Hint(selected_, IncludeEntryHint(model_.IncludeEntries()[rows.back()].shown, Boxes()));
}

void TAddForm::done(int result) {
    // The mask typed last joins the shared history whichever way the window closes.
    maskHistory_.SetText(Mask());
    AddToHistory(maskHistory_);
    QDialog::done(result);
}

// QDialog has no main-window status bar, so status-tip events raised by hovering are caught here
// and shown on the dialog's own bar; returning true ends their handling.
bool TAddForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        status_->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

}  // namespace vpk::wizard
