/*
 * Folder chooser dialog with a lazily filled folder tree, a pop-up menu of folder operations
 * carried out by FolderManager, and six lines of figures about the selected folder or drive. Each
 * FolderChanged stops the running count and, when the folder qualifies, starts a new one on a
 * std::thread. The worker posts its result back to the GUI thread, where it is shown only if its
 * Job is still job_. Finished workers are joined at the next count and all of them in the
 * destructor. Folder operations go through Refused, which reports a refusal in a dialog, and on
 * success reload the tree and select the result.
 */
#include "wizard/qt/choix_rep_window.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "model/path_routines.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "ui/controls.h"
#include "wizard/qt/dir_tree.h"

namespace vpk::wizard {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The Part's literal confirmation of a rename.
constexpr const char* kRenameWarning =
    "Attention, vous allez modifier un/des dossier(s) du système. Continuer ?";

}  // namespace

TChoixRepDlg::TChoixRepDlg(TLanguage& language, std::string programFolder, QWidget* parent)
    : QDialog(parent), lg_(language), manager_(std::move(programFolder)) {
    setObjectName("ChoixRepDlg");
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    QLabel* label1 = ui::MakeLabel(this, "Label1", QRect());
    label1->setWordWrap(true);
    outer->addWidget(label1);
    tree_ = new TDirTree(this);
    tree_->setObjectName("DirTree1");
    tree_->setMinimumHeight(220);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(tree_, 1);
    auto* group = ui::MakeGroupBox(this, "GrpInfoDossier", QRect());
    auto* lines = new QVBoxLayout(group);
    // Object names of the six labels in display order; ShowLines and InfoLines use the same order.
    const char* names[6] = {"DirTreeLabelInfo1", "DirTreeLabelInfo2", "DirTreeLabelInfo3",
                            "DirTreeLabelInfo4", "DirTreeLabelInfo5", "DirTreeLabelInfo6"};
    for (int i = 0; i < 6; ++i) {
        info_[i] = ui::MakeLabel(group, names[i], QRect());
        lines->addWidget(info_[i]);
    }
    outer->addWidget(group);
    auto* bottom = new QHBoxLayout;
    ckBoxInfo_ = ui::MakeCheckBox(this, "CkBoxInfoDossier", QRect());
    bottom->addWidget(ckBoxInfo_, 1);
    panel3_ = new QFrame(this);
    panel3_->setObjectName("Panel3");
    panel3_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel3_->setLineWidth(2);
    panel3_->setCursor(Qt::PointingHandCursor);
    auto* panelLayout = new QHBoxLayout(panel3_);
    panelLayout->setContentsMargins(12, 4, 12, 4);
    drLabel3_ = ui::MakeLabel(panel3_, "DRLabel3", QRect());
    drLabel3_->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(drLabel3_);
    bottom->addWidget(panel3_);
    outer->addLayout(bottom);

    popup_ = new QMenu(this);
    popup_->setObjectName("DirTreePopupMenu");
    // Each action is added both to the tree, where its shortcuts work, and to the pop-up menu, so
    // the key and the menu entry call the same slot.
    auto action = [this](const char* name, QList<QKeySequence> keys, void (TChoixRepDlg::*slot)()) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetShortcut);  // the tree itself: never while a name is edited
        connect(a, &QAction::triggered, this, slot);
        tree_->addAction(a);
        popup_->addAction(a);
        return a;
    };
    insDir_ = action("InsDir", {QKeySequence(Qt::Key_Insert)}, &TChoixRepDlg::InsDirClick);
    rename_ = action("Rename", {QKeySequence(Qt::Key_F2)}, &TChoixRepDlg::RenameClick);
    delDir_ = action("Deldir", {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, &TChoixRepDlg::DeldirClick);
    up1_ = action("Up1", {QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::Key_Backspace)},
                  &TChoixRepDlg::Up1Click);
    // Checkable and without a shortcut: its checked state is what HideFolderClick passes to the
    // tree.
    hideFolder_ = action("HideFolder", {}, &TChoixRepDlg::HideFolderClick);
    hideFolder_->setCheckable(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in the tree viewport's coordinates, hence the mapping through
    // viewport().
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(tree_->viewport()->mapToGlobal(at)); });

    lg_.Translate();
    // The lines start with the blank texts until a count shows figures.
    ShowLines(BlankLines([this](std::string_view k) { return Msg(k); }));
    label1->setText(Q(Msg("010080")));
    drLabel3_->setText(Q(lg_.ButtonText("sClose")));

    // The filter sits on both the panel and its label, so the hover shading and the closing click
    // work over the whole panel.
    for (QObject* o : {static_cast<QObject*>(panel3_), static_cast<QObject*>(drLabel3_)})
        o->installEventFilter(this);
    tree_->installEventFilter(this);
    connect(tree_, &TDirTree::FolderChanged, this, [this] { SelectionChanged(); });
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { RenameEdited(item); });
    resize(440, 560);
    // On the root with the box unticked, SelectionChanged starts no count.
    tree_->SetFolder("C:\\");
}

// StopCount raises the running job's stop flag before every worker thread is joined, so no worker
// outlives the dialog it refers to.
TChoixRepDlg::~TChoixRepDlg() {
    StopCount();
    ReapWorkers(true);
}

std::string TChoixRepDlg::Folder() const {
    return tree_->Folder();
}

void TChoixRepDlg::SetFolder(const std::string& folder) {
    tree_->SetFolder(folder);
}

std::vector<std::string> TChoixRepDlg::InfoLines() const {
    std::vector<std::string> out;
    for (const QLabel* l : info_) out.push_back(l->text().toStdString());
    return out;
}

void TChoixRepDlg::ShowLines(const std::array<std::string, 6>& lines) {
    for (int i = 0; i < 6; ++i) info_[i]->setText(Q(lines[i]));
}

void TChoixRepDlg::SelectionChanged() {
    StopCount();
    const std::string folder = Folder();
    if (folder.empty()) return;
    setWindowTitle("Votre sélection --> " + Q(folder));
    const bool root = folder.size() <= 3;
    if (root && !ckBoxInfo_->isChecked()) return;
    if (!root && !Fs().FolderExists(folder)) return;
    // The count and the volume figures work on the host form of the path; without one, or without
    // volume figures, nothing is started.
    const auto host = Fs().ToHost(folder);
    if (!host) return;
    const auto volume = HostVolumeFigures(*host);
    if (!volume) return;  // unreadable: the previous figures stay
    StartCount(*host, root, *volume);
}

// Finished workers are joined first, so workers_ does not keep growing. The new Job becomes job_,
// and the thread's lambda holds its own shared pointer to it, so the flags outlive StopCount's
// reset.
void TChoixRepDlg::StartCount(const std::string& hostFolder, bool drive, const VolumeFigures& volume) {
    ReapWorkers(false);
    auto job = std::make_shared<Job>();
    job_ = job;
    tree_->setCursor(Qt::BusyCursor);
    workers_.emplace_back(
        job, std::thread([this, job, hostFolder, drive, volume] {
            const TreeCount count = CountHostTree(hostFolder, volume.clusterSize, job->stop);
            // The dialog outlives its workers (its destructor stops and joins them), so it can be named here.
            QMetaObject::invokeMethod(
                this,
                [this, job, count, drive, volume] {
                    // A result from a job that was replaced or stopped, or from an incomplete
                    // count, is dropped and the earlier lines stay.
                    if (job != job_ || !count.complete) return;
                    const MessageLookup msg = [this](std::string_view k) { return Msg(k); };
                    ShowLines(drive ? DriveLines(volume, count, msg) : FolderLines(volume, count, msg));
                    tree_->unsetCursor();
                    emit FiguresShown();
                },
                Qt::QueuedConnection);
            // done is set only after the result is posted, so Counting() stays true until then and
            // ReapWorkers(false) joins only threads that are past their work.
            job->done = true;
        }));
}

// Raises the current job's stop flag and forgets the job. Its thread stays in workers_ until
// ReapWorkers joins it, and any result it still posts fails the job == job_ test.
void TChoixRepDlg::StopCount() {
    if (job_) job_->stop = true;
    job_.reset();
    tree_->unsetCursor();
}

// With all false, only workers whose job is done are joined, so the call does not wait on a
// running count; with all true, every thread is joined.
void TChoixRepDlg::ReapWorkers(bool all) {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (all || it->first->done) {
            it->second.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns false for None. Otherwise it shows an error dialog with a message picked by kind,
// followed by the folder, and returns true so that the caller stops. Protected has its own
// message, BadName, Exists and Unchanged share a second, and any other refusal gets a third.
bool TChoixRepDlg::Refused(FolderRefusal refusal, const std::string& folder) {
    if (refusal == FolderRefusal::None) return false;
    const char* key = refusal == FolderRefusal::Protected ? "010381"
                      : refusal == FolderRefusal::BadName || refusal == FolderRefusal::Exists ||
                              refusal == FolderRefusal::Unchanged
                          ? "010383"
                          : "010384";
    Dialogs::Current().Ask({lg_.ButtonText("sError"),
                            "!",
                            {Msg(key), folder},
                            {lg_.ButtonText("sOk")},
                            DialogForm::TwoCentredLines});
    return true;
}

void TChoixRepDlg::InsDirClick() {
    const std::string parent = Folder();
    if (parent.empty()) return;
    std::string name = "SansNom";
    // Cancelling the name prompt creates nothing; SansNom is the name first offered.
    if (!Dialogs::Current().AskText(Msg("010095"), Msg("010096") + parent, false, name)) return;
    std::string created;
    if (Refused(manager_.Create(parent, name, &created), AddBackslash(parent) + name)) return;
    // The reload makes the new folder a node before it is selected.
    tree_->Reload();
    tree_->SetFolder(created);
}

void TChoixRepDlg::RenameClick() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item) return;
    // A protected folder is refused before any editing starts.
    if (Refused(manager_.Protects(Folder()) ? FolderRefusal::Protected : FolderRefusal::None, Folder()))
        return;
    // editing_ and editingText_ let RenameEdited recognise this item and restore its old text; the
    // item is editable only for this one edit.
    editing_ = item;
    editingText_ = item->text(0);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    tree_->editItem(item, 0);
}

void TChoixRepDlg::RenameEdited(QTreeWidgetItem* item) {
    // itemChanged also fires for other changes to the tree's items, so only the item under edit
    // counts, and editing_ is cleared first.
    if (item != editing_) return;
    editing_ = nullptr;
    // Blocking the tree's signals keeps the flag change and any restored text from re-entering
    // this slot through itemChanged.
    const QSignalBlocker block(tree_);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // The path role still holds the old path, because the edit changed only the text.
    const std::string old = TDirTree::PathOf(item);
    const std::string name = item->text(0).toStdString();
    // An unchanged name ends the edit without a dialog.
    if (item->text(0) == editingText_) return;
    std::string renamed;
    const bool yes = Dialogs::Current().Ask({lg_.ButtonText("sWarning"),
                                             "!",
                                             {kRenameWarning},
                                             {lg_.ButtonText("sYes"), lg_.ButtonText("sNo")},
                                             DialogForm::TwoCentredLines}) == 1;
    // Only a result of 1, the first button, goes on; a "no" answer or a refused rename puts the
    // old text back.
    if (!yes || Refused(manager_.Rename(old, name, &renamed), old)) {
        item->setText(0, editingText_);
        return;
    }
    Dialogs::Current().Ask(
        {"VORTIPAK", "", {old + "  " + name}, {lg_.ButtonText("sOk")}, DialogForm::TwoCentredLines});
    // After a rename the tree is rebuilt and the renamed path is selected.
    tree_->Reload();
    tree_->SetFolder(renamed);
}

void TChoixRepDlg::DeldirClick() {
    const std::string folder = Folder();
    if (folder.empty()) return;
    if (Refused(manager_.Protects(folder) ? FolderRefusal::Protected : FolderRefusal::None, folder)) return;
    if (Dialogs::Current().Ask({lg_.ButtonText("sConfirm"),
                                "?",
                                {Msg("010382"), folder},
                                {lg_.ButtonText("sYes"), lg_.ButtonText("sNo")},
                                DialogForm::TwoCentredLines}) != 1)
        return;
    // The running count is stopped before the folder is deleted, so no count keeps walking the
    // folder being removed.
    StopCount();
    if (Refused(manager_.Delete(folder), folder)) return;
    // The node is removed in place and its parent selected, with no reload; a node without a
    // parent is left as it is.
    QTreeWidgetItem* item = tree_->currentItem();
    QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    if (parent) {
        tree_->setCurrentItem(parent);
        delete item;
    }
}

void TChoixRepDlg::Up1Click() {
    const std::string folder = Folder();
    if (folder.empty()) return;
    std::string renamed;
    // ToggleTop reports the new path through renamed, and that path is selected after the reload.
    if (Refused(manager_.ToggleTop(folder, &renamed), folder)) return;
    tree_->Reload();
    tree_->SetFolder(renamed);
}

void TChoixRepDlg::HideFolderClick() {
    // When ticked, the tree lists only hidden folders; when unticked, only folders that are not
    // hidden.
    tree_->SetHiddenOnly(hideFolder_->isChecked());
}

void TChoixRepDlg::keyPressEvent(QKeyEvent* event) {
    // Esc stops a count first; with none running it cancels the window.
    if (event->key() == Qt::Key_Escape && Counting()) {
        StopCount();
        event->accept();
        return;
    }
    // Return or Enter accepts the dialog wherever the key press reaches it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TChoixRepDlg::eventFilter(QObject* watched, QEvent* event) {
    // F5 reloads the tree on key release; returning false lets the tree still handle the key.
    if (watched == tree_) {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5)
            tree_->Reload();
        return false;
    }
    // The panel looks pressed while the mouse is over it or its label, and a mouse release on
    // either one accepts the dialog.
    if (event->type() == QEvent::Enter) panel3_->setFrameShadow(QFrame::Sunken);
    if (event->type() == QEvent::Leave) panel3_->setFrameShadow(QFrame::Raised);
    if (event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return false;
}

}  // namespace vpk::wizard
