/*
 * Builds the viewer's modal dialogs in code: a password prompt with a second field to confirm, the
 * extract options with a folder history, the name and folder of a new archive, and an add dialog
 * with a folder tree, a mask and a file list. ViewerDialog gives them one key path: edits that
 * install the dialog as their event filter hand Enter and Escape to keyPressEvent, where Escape
 * ends with kCancelled and Enter calls the overridable EnterPressed. Checks on typed text come
 * from the viewer's dialog rules. Folders move between host and virtual form through the file
 * system layer, and virtual folders keep a trailing backslash. Callers read the public controls
 * after exec returns and call SaveHistory to store the combo histories.
 */
#include "viewer/qt/viewer_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "ui/controls.h"
#include "ui/hint_text.h"
#include "ui/history_combo.h"
#include "ui/qt_text.h"
#include "viewer/dialog_rules.h"
#include "viewer/viewer_session.h"

namespace vpk {

namespace {

// Creates a widget owned by parent under the given object name. The requires-expression turns on
// plain-text format only for types that have setTextFormat, such as QLabel, so captions are never
// read as rich text; for buttons, edits and other widgets the line compiles away.
template <typename W>
W* Named(QWidget* parent, const char* name) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    if constexpr (requires { widget->setTextFormat(Qt::PlainText); }) widget->setTextFormat(Qt::PlainText);
    return widget;
}

// Sizes the button to its caption: the caption's pixel advance plus 24 for the frame, so "-" and
// "..." stay narrow beside a combo. Auto-default is off so a focused button does not take Enter,
// which goes on to the dialog's own handling.
QPushButton* SmallButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = Named<QPushButton>(parent, name);
    button->setText(caption);
    button->setAutoDefault(false);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(caption) + 24);
    return button;
}

// The host folder of a virtual folder, for the folder browsers and the tree.
QString HostOf(const std::string& folder) {
    // ToHost answers an optional host path. When the virtual folder maps to none, the result is an
    // empty QString, which QFileDialog takes as its default start folder and ShowFolder takes as a
    // sign to leave the tree alone.
    const auto host = Fs().ToHost(folder);
    return host ? ui::ToQt(*host) : QString();
}

// The reverse of HostOf: a host folder picked in a browser or in the tree becomes a virtual folder
// ending in a backslash, so a file name or a mask can be appended to it directly.
std::string VirtualFolderOf(const QString& hostFolder) {
    return viewer::WithTrailingBackslash(Fs().ToVirtual(ui::FromQt(hostFolder)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
ViewerDialog::ViewerDialog(TLanguage& lgv, const char* name, QWidget* parent) : QDialog(parent), lgv_(lgv) {
    setObjectName(name);
    setModal(true);
}

QString ViewerDialog::Msg(std::string_view key) const {
    return ui::ToQt(lgv_.MessageText(key));
}
QString ViewerDialog::Btn(std::string_view key) const {
    return ui::ToQt(lgv_.ButtonText(key));
}

void ViewerDialog::Translate() {
    lgv_.Translate();
}

void ViewerDialog::keyPressEvent(QKeyEvent* event) {
    // Escape ends the dialog with kCancelled (2), the same code the Cancel buttons give, and not
    // through QDialog's reject.
    if (event->key() == Qt::Key_Escape) {
        done(kCancelled);
        return;
    }
    // Both the main Return key and the keypad Enter go to EnterPressed. The base version confirms
    // with kConfirmed, and subclasses replace it with their own checks.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EnterPressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The dialog sees Enter and Escape before the control that has the focus.
bool ViewerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only these three keys are taken. Returning true keeps the watched edit from seeing them,
        // so an edit can neither swallow Enter nor act on Escape first; every other key reaches
        // the edit unchanged.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------
TForm5::TForm5(TLanguage& lgv, QWidget* parent) : ViewerDialog(lgv, "form5", parent) {
    setWindowTitle("Archive password");
    auto* grid = new QGridLayout(this);
    auto* label1 = Named<QLabel>(this, "Label1");
    label1->setText("Password:");
    auto* label2 = Named<QLabel>(this, "Label2");
    label2->setText("Type it again:");
    maskEdit1 = ui::MakeEdit(this, "MaskEdit1", {}, true);
    maskEdit2 = ui::MakeEdit(this, "MaskEdit2", {}, true);
    // Each field is capped at the rules' longest password and sends Enter and Escape to the
    // dialog, where Enter runs BtnOkClick through EnterPressed.
    for (QLineEdit* e : {maskEdit1, maskEdit2}) {
        e->setMaxLength(static_cast<int>(viewer::kMaxPasswordLength));
        e->setMinimumWidth(200);
        e->installEventFilter(this);
    }
    auto* btnOk = Named<QPushButton>(this, "BtnOk");
    auto* btnCancel = Named<QPushButton>(this, "BtnCancel");
    btnOk->setText(Btn("sOk"));
    btnCancel->setText(Btn("sCancel"));
    // With auto-default off, Enter never clicks whichever button has the focus; it always goes
    // through EnterPressed.
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(maskEdit1, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(maskEdit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(btnOk, &QPushButton::clicked, this, &TForm5::BtnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(kCancelled); });
    // Runs last so every control made above is in place when the captions are translated.
    Translate();
}

// Only the first field is read. BtnOkClick confirms only after CheckPasswordEntry has accepted
// both fields together.
std::string TForm5::Password() const {
    return ui::FromQt(maskEdit1->text());
}

void TForm5::BtnOkClick() {
    // CheckPasswordEntry compares the two typed texts. Nothing leaves the dialog open without a
    // message, and Accept ends it with kConfirmed. A mismatch and an over-long entry both show the
    // same warning, empty both fields and put the focus back on the first, so the pair is typed
    // again from scratch.
    switch (viewer::CheckPasswordEntry(ui::FromQt(maskEdit1->text()), ui::FromQt(maskEdit2->text()))) {
        case viewer::PasswordEntry::Nothing:
            return;
        case viewer::PasswordEntry::Accept:
            done(kConfirmed);
            return;
        case viewer::PasswordEntry::Mismatch:
        case viewer::PasswordEntry::TooLong:
            Dialogs::Current().Ask(
                {lgv_.ButtonText("sWarning"), "!", {lgv_.MessageText("000200")}, {lgv_.ButtonText("sOk")}});
            maskEdit1->clear();
            maskEdit2->clear();
            maskEdit1->setFocus();
            return;
    }
}

// ---------------------------------------------------------------------------------------------------
TForm6::TForm6(TLanguage& lgv, const std::string& settingsFile, QWidget* parent)
    : ViewerDialog(lgv, "form6", parent), settingsFile_(settingsFile) {
    setWindowTitle("Extract files");
    auto* grid = new QGridLayout(this);
    auto* label5 = Named<QLabel>(this, "Label5");
    label5->setText("Extract files from the archive");
    QFont bold = label5->font();
    bold.setBold(true);
    label5->setFont(bold);
    auto* lbDest = Named<QLabel>(this, "LbDestExtract");
    lbDest->setText("Extract to: ");
    // The list comes from the settings file under HistoryExtrDir, with "C:\" as the fallback.
    // SaveHistory writes it back under the same key.
    comboExtractPath = Named<ui::HistoryCombo>(this, "ComboExtractPath");
    comboExtractPath->setMinimumWidth(260);
    ui::SetHint(comboExtractPath,
                "|Lecteur et/ou répertoire d'extraction. Le dernier utilisé est proposé par défaut.");
    comboExtractPath->Load(settingsFile_, "HistoryExtrDir", "C:\\");
    // The filter goes on the combo's inner line edit, not on the combo, because that edit receives
    // the keys. TForm6::eventFilter checks for exactly this object.
    comboExtractPath->lineEdit()->installEventFilter(this);
    auto* delBtn = SmallButton(this, "DelBtn", "-");
    auto* browse = SmallButton(this, "Bttn3dBrowseFolder", "...");
    auto* group = Named<QGroupBox>(this, "GroupBox2");
    group->setTitle(" Options ");
    auto* options = new QVBoxLayout(group);
    auto check = [&](const char* name, const char* caption) {
        auto* box = Named<QCheckBox>(group, name);
        box->setText(caption);
        options->addWidget(box);
        return box;
    };
    cbAllFiles = check("CBAllFiles", "All files");
    cbSelectedFiles = check("CBSelectedFiles", "Selected files");
    cbOverWrite = check("CBOverWrite", "Overwrite existing files");
    cbUsePathName = check("CBUsePathName", "Use folder names");
    cbMsgExtract = check("CbMsgExtract", "Report when done");
    cbExploExtr = check("CBExploExtr", "Open the folder afterwards");
    // The two scope boxes start as Selected only, and the clicked handlers below keep them
    // opposite.
    cbSelectedFiles->setChecked(true);
    auto* btnExtract = Named<QPushButton>(this, "BtnExtract");
    btnExtract->setText("&Extract");
    auto* btnCancel = Named<QPushButton>(this, "BtnCancel");
    btnCancel->setText(Btn("sCancel"));
    btnExtract->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    grid->addWidget(label5, 0, 0, 1, 4);
    grid->addWidget(lbDest, 1, 0);
    grid->addWidget(comboExtractPath, 1, 1);
    grid->addWidget(delBtn, 1, 2);
    grid->addWidget(browse, 1, 3);
    grid->addWidget(group, 2, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnExtract);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);

    // Clicking either scope box sets the other to its opposite, so the pair acts like radio
    // buttons. The clicked signal fires only on user action, so the setChecked calls made here do
    // not bounce back.
    connect(cbAllFiles, &QCheckBox::clicked, this,
            [this] { cbSelectedFiles->setChecked(!cbAllFiles->isChecked()); });
    connect(cbSelectedFiles, &QCheckBox::clicked, this,
            [this] { cbAllFiles->setChecked(!cbSelectedFiles->isChecked()); });
    // The minus button drops the typed history: the list is refilled with the drives and the field
    // goes back to "C:\".
    connect(delBtn, &QPushButton::clicked, this, [this] {
        comboExtractPath->FillWithDrives();
        comboExtractPath->setEditText("C:\\");
    });
    // The browser starts at the host form of the current folder. A cancelled browser returns an
    // empty string and the field becomes "C:\"; a chosen folder is turned into virtual form.
    // Either result goes into the history list.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QString(), HostOf(Folder()));
        comboExtractPath->setEditText(dir.isEmpty() ? QString("C:\\") : ui::ToQt(VirtualFolderOf(dir)));
        comboExtractPath->AddCurrentText();
    });
    connect(btnExtract, &QPushButton::clicked, this, [this] { done(kConfirmed); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(kCancelled); });
    Translate();
}

// The folder field takes only the characters a folder name of the archive's drives may hold; Enter keeps
// the text in the history.
bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the folder field are handled here. Everything else, including keys on
    // other controls, goes on to ViewerDialog's filter for Enter and Escape.
    if (watched == comboExtractPath->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the folder field only stores the text in the history and is consumed, so it
        // does not confirm the dialog. The Extract button, or Enter elsewhere, does that.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            comboExtractPath->AddCurrentText();
            return true;
        }
        const QString text = key->text();
        // Only printable characters are screened, so Backspace, Delete and the arrows still work.
        // The first code point of the key's text is checked, and a refused one is dropped by
        // returning true.
        if (!text.isEmpty() && text[0].isPrint()) {
            const char32_t c = text.toUcs4().value(0);
            if (!viewer::ExtractFolderKeyAccepted(c)) return true;
        }
    }
    return ViewerDialog::eventFilter(watched, event);
}

// The current text in virtual form, whether it was typed or picked from the history.
std::string TForm6::Folder() const {
    return ui::FromQt(comboExtractPath->currentText());
}

void TForm6::SaveHistory() const {
    comboExtractPath->Save(settingsFile_, "HistoryExtrDir");
}

// ---------------------------------------------------------------------------------------------------
TForm7::TForm7(TLanguage& lgv, const std::string& settingsFile, QWidget* parent)
    : ViewerDialog(lgv, "form7", parent), settingsFile_(settingsFile) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* label1 = Named<QLabel>(this, "Label1");
    label1->setText("Name and folder of the new archive");
    auto* label3 = Named<QLabel>(this, "Label3");
    label3->setText("Name:");
    edit1 = Named<QLineEdit>(this, "Edit1");
    edit1->setText("New");
    edit1->installEventFilter(this);
    auto* zip = Named<QLabel>(this, "Label2");
    zip->setText(".ZIP");
    auto* label4 = Named<QLabel>(this, "Label4");
    label4->setText("Folder:");
    comboBox1 = Named<ui::HistoryCombo>(this, "ComboBox1");
    comboBox1->setMinimumWidth(260);
    comboBox1->Load(settingsFile_, "newdir", "C:\\");
    comboBox1->lineEdit()->installEventFilter(this);
    auto* bt3Del = SmallButton(this, "Bt3Del", "-");
    auto* browse = SmallButton(this, "Bttn3dBrowseFolder", "...");
    cbOpenAdd = Named<QCheckBox>(this, "CbOpenAdd");
    cbOpenAdd->setText("Add files right away");
    ok = Named<QPushButton>(this, "Ok");
    ok->setText(Btn("sOk"));
    auto* cancel = Named<QPushButton>(this, "Cancel");
    cancel->setText(Btn("sCancel"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* status = Named<QStatusBar>(this, "StatusBar1");
    status->setSizeGripEnabled(false);

    grid->addWidget(label1, 0, 0, 1, 4);
    grid->addWidget(label3, 1, 0);
    grid->addWidget(edit1, 1, 1);
    grid->addWidget(zip, 1, 2, 1, 2);
    grid->addWidget(label4, 2, 0);
    grid->addWidget(comboBox1, 2, 1);
    grid->addWidget(bt3Del, 2, 2);
    grid->addWidget(browse, 2, 3);
    grid->addWidget(cbOpenAdd, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->addWidget(status);

    // Any change to the name or the folder rebuilds the full name, so the caption and the OK
    // button's state always match the fields.
    connect(edit1, &QLineEdit::textChanged, this, &TForm7::NameChange);
    connect(comboBox1, &QComboBox::currentTextChanged, this, &TForm7::NameChange);
    connect(bt3Del, &QPushButton::clicked, this, [this] {
        comboBox1->FillWithDrives();
        comboBox1->setEditText("C:\\");
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir =
            QFileDialog::getExistingDirectory(this, QString(), HostOf(ui::FromQt(comboBox1->currentText())));
        comboBox1->setEditText(dir.isEmpty() ? QString("C:\\") : ui::ToQt(VirtualFolderOf(dir)));
        comboBox1->AddCurrentText();
    });
    connect(ok, &QPushButton::clicked, this, &TForm7::OkClick);
    connect(cancel, &QPushButton::clicked, this, [this] { done(kCancelled); });
    Translate();
    // Called once by hand because setText and Load ran before the connections above, so no change
    // signal has filled fullName_ yet.
    NameChange();
}

void TForm7::NameChange() {
    // NewArchiveName joins the folder and the name. An empty answer disables OK and blanks the
    // caption.
    fullName_ = viewer::NewArchiveName(ui::FromQt(comboBox1->currentText()), ui::FromQt(edit1->text()));
    setWindowTitle(ui::ToQt(fullName_));
    ok->setEnabled(!fullName_.empty());
}

void TForm7::OkClick() {
    // This guard is needed because Enter reaches OkClick through EnterPressed even while the OK
    // button is disabled.
    if (fullName_.empty()) return;
    // An existing file is not replaced: the warning shows and the dialog stays open.
    if (Fs().FileExists(fullName_)) {
        Dialogs::Current().Ask(
            {lgv_.ButtonText("sWarning"), "!", {lgv_.MessageText("020565")}, {lgv_.ButtonText("sOk")}});
        return;
    }
    // The folder must be absolute and exist (created after asking), or the first add would fail.
    const std::size_t slash = fullName_.rfind('\\');
    // The backslash is kept: for "C:\Data\New.zip" slash is 7 and the folder is "C:\Data\". With
    // no backslash, npos + 1 wraps to 0 and the folder is empty, which IsAbsoluteFolder then
    // judges.
    const std::string folder = fullName_.substr(0, slash + 1);
    if (!viewer::IsAbsoluteFolder(folder)) {
        Dialogs::Current().Ask(
            {lgv_.ButtonText("sWarning"), "!", {"[ " + folder + " ]"}, {lgv_.ButtonText("sOk")}});
        return;
    }
    if (!Fs().FolderExists(folder)) {
        const int answer = Dialogs::Current().Ask({lgv_.ButtonText("sWarning"),
                                                   "?",
                                                   {"[ " + folder + " ]", lgv_.MessageText("000705")},
                                                   {lgv_.ButtonText("sYes"), lgv_.ButtonText("sNo")}});
        // An answer of 1 is the first button, Yes. Any other answer leaves the dialog open without
        // making the folder.
        if (answer != 1) return;
        // CreateFolderChain makes each missing level of the path. On failure the folder is shown
        // in a warning and the dialog stays open.
        if (!Fs().CreateFolderChain(folder)) {
            Dialogs::Current().Ask(
                {lgv_.ButtonText("sWarning"), "!", {"[ " + folder + " ]"}, {lgv_.ButtonText("sOk")}});
            return;
        }
    }
    done(kConfirmed);
}

bool TForm7::OpenAdd() const {
    return cbOpenAdd->isChecked();
}
void TForm7::SaveHistory() const {
    comboBox1->Save(settingsFile_, "newdir");
}

// ---------------------------------------------------------------------------------------------------
TForm8::TForm8(TLanguage& lgv, const std::string& settingsFile, QWidget* parent)
    : ViewerDialog(lgv, "form8", parent), settingsFile_(settingsFile) {
    setWindowTitle("Add files to the archive");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    edit1 = Named<QLineEdit>(this, "Edit1");
    edit1->installEventFilter(this);
    btnAdd = Named<QPushButton>(this, "BtnAdd");
    btnAdd->setText("&Add");
    btnAdd->setAutoDefault(false);
    top->addWidget(edit1, 1);
    top->addWidget(btnAdd);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    dirTree1 = Named<QTreeView>(this, "DirTree1");
    ui::SetHint(dirTree1, "|Sélectionnez le répertoire contenant vos données.");
    dirs_ = new QFileSystemModel(this);
    // Only folders are listed, hidden ones included, without "." and "..". The files of the
    // current folder appear in the list filled by FillList.
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    dirs_->setRootPath("/");
    dirTree1->setModel(dirs_);
    // Only column 0, the name, stays visible in the tree.
    for (int c = 1; c < dirs_->columnCount(); ++c) dirTree1->hideColumn(c);
    dirTree1->header()->hide();
    dirTree1->setMinimumSize(240, 280);
    middle->addWidget(dirTree1, 1);

    auto* right = new QVBoxLayout;
    auto* label2 = Named<QLabel>(this, "Label2");
    label2->setText("Choisir un (des) fichier(s) ");
    right->addWidget(label2);
    auto* maskRow = new QHBoxLayout;
    comboWildCar = Named<ui::HistoryCombo>(this, "ComboWildCar");
    comboWildCar->Load(settingsFile_, "HWC", "*.*");
    comboWildCar->lineEdit()->installEventFilter(this);
    auto* bt3DelCombo = SmallButton(this, "Bt3DelCombo", "-");
    maskRow->addWidget(comboWildCar, 1);
    maskRow->addWidget(bt3DelCombo);
    right->addLayout(maskRow);
    fileListBox1 = Named<QListWidget>(this, "FileListBox1");
    fileListBox1->setMinimumSize(260, 140);
    right->addWidget(fileListBox1, 1);
    auto* group = Named<QGroupBox>(this, "GroupBox6");
    group->setTitle(" Options  ");
    auto* options = new QGridLayout(group);
    cbPath = Named<QCheckBox>(group, "CbPath");
    cbPath->setText("Store folder names");
    cbSubDir = Named<QCheckBox>(group, "CbSubDir");
    cbSubDir->setText("Include sub-folders");
    cbPassWord = Named<QCheckBox>(group, "CBPassWord");
    cbPassWord->setText("Encrypt with a password");
    auto* lbTxComp = Named<QLabel>(group, "LbTxComp");
    lbTxComp->setText("Compression level");
    edTxComp = Named<QSpinBox>(group, "EdTxComp");
    edTxComp->setRange(1, 9);
    // Starts at 1, but AddDialog in the window puts the saved level in before each showing.
    edTxComp->setValue(1);
    edTxComp->setWrapping(false);
    options->addWidget(cbPath, 0, 0, 1, 2);
    options->addWidget(cbSubDir, 1, 0, 1, 2);
    options->addWidget(cbPassWord, 2, 0, 1, 2);
    options->addWidget(lbTxComp, 3, 0);
    options->addWidget(edTxComp, 3, 1);
    options->setColumnStretch(0, 1);
    right->addWidget(group);
    middle->addLayout(right, 1);
    layout->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    button3 = Named<QPushButton>(this, "Button3");
    button3->setText("Fermer");
    button3->setAutoDefault(false);
    bottom->addWidget(button3);
    layout->addLayout(bottom);
    statusBar_ = Named<QStatusBar>(this, "StatusBar1");
    statusBar_->setSizeGripEnabled(false);
    layout->addWidget(statusBar_);

    // Picking a folder in the tree makes it current. folder_ is set in virtual form, the list is
    // refilled for the mask, and the spec becomes folder plus mask; for example, "C:\Data\" and
    // "*.txt" give "C:\Data\*.txt".
    connect(dirTree1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid()) return;
                folder_ = VirtualFolderOf(dirs_->filePath(current));
                FillList();
                edit1->setText(ui::ToQt(folder_) + comboWildCar->currentText());
            });
    // A new mask refills the list and rebuilds the spec in the same folder.
    connect(comboWildCar, &QComboBox::currentTextChanged, this, [this] {
        FillList();
        edit1->setText(ui::ToQt(folder_) + comboWildCar->currentText());
    });
    // Picking a file replaces the mask part of the spec with that file's name. The empty text sent
    // when the list is cleared is ignored, so the spec keeps the mask.
    connect(fileListBox1, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (!name.isEmpty()) edit1->setText(ui::ToQt(folder_) + name);
    });
    // Each edit of the spec, whether typed or set by the handlers above, rechecks whether Add may
    // be pressed.
    connect(edit1, &QLineEdit::textChanged, this, &TForm8::Edit1Change);
    connect(bt3DelCombo, &QPushButton::clicked, this, [this] {
        comboWildCar->clear();
        comboWildCar->setEditText("*.*");
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        if (btnAdd->isEnabled()) done(kConfirmed);
    });
    connect(button3, &QPushButton::clicked, this, [this] { done(kCancelled); });
    Translate();
    ShowFolder(Fs().CurrentFolder());
}

void TForm8::ShowFolder(const std::string& folder) {
    // The trailing backslash lets FillList and the spec append a mask or a file name directly.
    folder_ = viewer::WithTrailingBackslash(folder);
    const QString host = HostOf(folder_);
    // An empty host means the virtual folder has no host place. The tree is then left as it is,
    // but the list and the spec still follow folder_.
    if (!host.isEmpty()) {
        const QModelIndex index = dirs_->index(host);
        dirTree1->setCurrentIndex(index);
        dirTree1->scrollTo(index);
    }
    FillList();
    edit1->setText(ui::ToQt(folder_) + comboWildCar->currentText());
}

void TForm8::FillList() {
    fileListBox1->clear();
    // The finder's pattern is the folder plus the mask. kAttrAnyFile also returns folders, which
    // the loop drops.
    FileFinder finder(folder_ + ui::FromQt(comboWildCar->currentText()), kAttrAnyFile);
    FindEntry entry;
    QStringList names;
    while (finder.Next(entry)) {
        if (!(entry.attributes & kAttrDirectory)) names << ui::ToQt(entry.name);
    }
    // Sorted without regard to case, so the list order does not depend on the order the finder
    // returns.
    names.sort(Qt::CaseInsensitive);
    fileListBox1->addItems(names);
}

void TForm8::Edit1Change() {
    btnAdd->setEnabled(viewer::AddSpecUsable(ui::FromQt(edit1->text())));
}

void TForm8::EnterPressed() {
    // Enter in the mask field stores the mask in its history and leaves the dialog open.
    // Elsewhere, Enter confirms only when Add is enabled, the same test the button makes.
    if (focusWidget() == comboWildCar->lineEdit()) {
        comboWildCar->AddCurrentText();
        return;
    }
    if (btnAdd->isEnabled()) done(kConfirmed);
}

void TForm8::showEvent(QShowEvent* event) {
    ViewerDialog::showEvent(event);
    // The window keeps one instance of this dialog and shows it again for each add. Rechecking on
    // every showing makes the Add button match the spec it opens with.
    Edit1Change();
}

// The hints of this dialog show in its own status bar.
bool TForm8::event(QEvent* event) {
    // Status tips from the child controls are shown in this dialog's own bar and go no further.
    if (event->type() == QEvent::StatusTip) {
        statusBar_->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return ViewerDialog::event(event);
}

std::string TForm8::Spec() const {
    return ui::FromQt(edit1->text());
}
void TForm8::SaveHistory() const {
    comboWildCar->Save(settingsFile_, "HWC");
}

}  // namespace vpk
