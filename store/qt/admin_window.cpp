/*
 * Builds and runs the administration dialog over an AdminSession. The constructor makes the
 * controls, loads the current settings into them and opens the session at once when no password is
 * set; otherwise the current-password box stays until BttnUnlockClick opens the session.
 * BttnOkClick turns the controls into one AdminChange and applies it, shows any refusal in the
 * window and closes only after a successful write. RunAdminWindow ties construction, translation
 * and the modal run together.
 */
#include "store/qt/admin_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/language.h"
#include "lang/language_choice.h"
#include "lang/language_keys.h"
#include "model/path_routines.h"
#include "platform/platform_error.h"
#include "ui/controls.h"
#include "ui/qt_component_tree.h"
#include "ui/qt_text.h"

namespace vpk {

namespace {

// Object names given to the switch boxes, one per switch in kAdminSwitches order.
constexpr const char* kSwitchNames[kAdminSwitchCount] = {"CbE", "CbF", "CbC", "CbA", "CbD", "CbN",
                                                         "CbZ", "CbR", "CbL", "CbO", "CbS"};
static_assert(std::size(kSwitchNames) == kAdminSwitches.size());

// Controls placed by the layouts, so every language gets the room its texts need.
QLabel* Label(QWidget* parent, const char* name, const QString& text, bool wrap = false) {
    auto* label = ui::MakeLabel(parent, name, {}, text);
    label->setWordWrap(wrap);
    return label;
}

}  // namespace

// session_ is built from settingsFile_, so settingsFile_ must stay declared before session_ in the
// class.
TAdminForm::TAdminForm(std::string settingsFile, QWidget* parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile)), session_(settingsFile_) {
    setObjectName("AdminForm");
    Build();
    const AdminSettings settings = ReadAdminSettings(settingsFile_);
    // A ticked box means locked, which is the opposite of the stored allowed flag.
    for (std::size_t i = 0; i < kAdminSwitchCount; ++i) switches_[i]->setChecked(!settings.allowed[i]);
    cbClear_->setEnabled(settings.password != AdminPassword::None);  // nothing to remove otherwise
    // Without a password the window opens unlocked; with one, only the right password unlocks it.
    ShowLocked(session_.PasswordSet() || !session_.Open({}));
}

// Must run before any other use of the member pointers, which stay null until here. The problem
// labels start hidden.
void TAdminForm::Build() {
    // English placeholders; the language file gives the words (a missing file leaves these).
    setWindowTitle("VORTIPAK administration");
    auto* layout = new QVBoxLayout(this);
    // With a fixed size the window takes the size its layouts ask for, so it grows with longer
    // translated texts and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    gbCurrent_ = ui::MakeGroupBox(this, "GbCurrent", {}, "Current password");
    auto* current = new QGridLayout(gbCurrent_);
    lbCurrent_ =
        Label(gbCurrent_, "LbCurrent", "An administrator password is set. Type it to make changes.", true);
    maskEditCurrent_ = ui::MakeEdit(gbCurrent_, "MaskEditCurrent", {}, true);
    bttnUnlock_ = ui::MakeButton(gbCurrent_, "BttnUnlock", {}, "&Unlock");
    lbWrong_ = Label(gbCurrent_, "LbWrong", "Wrong password: nothing is unlocked.", true);
    // Rows 0 and 2 span both columns; the entry and the Unlock button share row 1.
    current->addWidget(lbCurrent_, 0, 0, 1, 2);
    current->addWidget(maskEditCurrent_, 1, 0);
    current->addWidget(bttnUnlock_, 1, 1);
    current->addWidget(lbWrong_, 2, 0, 1, 2);
    layout->addWidget(gbCurrent_);

    gbPassword_ = ui::MakeGroupBox(this, "GbPassword", {}, "Administrator password");
    auto* password = new QGridLayout(gbPassword_);
    maskEdit1_ = ui::MakeEdit(gbPassword_, "MaskEdit1", {}, true);
    maskEdit2_ = ui::MakeEdit(gbPassword_, "MaskEdit2", {}, true);
    password->addWidget(Label(gbPassword_, "LbPass1", "New password:"), 0, 0);
    password->addWidget(maskEdit1_, 0, 1);
    password->addWidget(Label(gbPassword_, "LbPass2", "Type it again:"), 1, 0);
    password->addWidget(maskEdit2_, 1, 1);
    password->addWidget(Label(gbPassword_, "LbKeep", "Leave both empty to keep the password as it is.", true),
                        2, 0, 1, 2);
    cbClear_ = ui::MakeCheckBox(gbPassword_, "CbClear", {}, "&No password: remove it");
    password->addWidget(cbClear_, 3, 0, 1, 2);
    lbMismatch_ = Label(gbPassword_, "LbMismatch", "The two entries differ: type the password again.", true);
    password->addWidget(lbMismatch_, 4, 0, 1, 2);
    password->setColumnStretch(1, 1);
    layout->addWidget(gbPassword_);

    gbSwitches_ = ui::MakeGroupBox(this, "GbSwitches", {}, "Lock these commands");
    auto* switches = new QVBoxLayout(gbSwitches_);
    for (std::size_t i = 0; i < kAdminSwitchCount; ++i) {
        // The core's English line until the language file gives the words.
        std::string text(AdminSwitchList()[i].locks);
        // Only the first letter is raised, so "formatting disks" becomes "Formatting disks".
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        switches_[i] = ui::MakeCheckBox(gbSwitches_, kSwitchNames[i], {}, ui::ToQt(text));
        switches->addWidget(switches_[i]);
    }
    layout->addWidget(gbSwitches_);

    layout->addWidget(Label(this, "LbConvenience",
                            "This is a convenience lock: anyone who can write the settings file can undo it.",
                            true));
    lbFailed_ = Label(this, "LbFailed", "Nothing was written:");
    lbError_ = Label(this, "LbError", {}, true);
    layout->addWidget(lbFailed_);
    layout->addWidget(lbError_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bttnOk_ = ui::MakeButton(this, "BttnOk", {}, "OK");
    bttnCancel_ = ui::MakeButton(this, "BttnCancel", {}, "Cancel");
    buttons->addWidget(bttnOk_);
    buttons->addWidget(bttnCancel_);
    layout->addLayout(buttons);

    // Wrapped texts take the width the boxes and entries need, and a little more; never a tall strip.
    setMinimumWidth(460);
    lbWrong_->hide();
    lbMismatch_->hide();
    lbFailed_->hide();
    lbError_->hide();

    connect(bttnUnlock_, &QPushButton::clicked, this, &TAdminForm::BttnUnlockClick);
    connect(maskEditCurrent_, &QLineEdit::returnPressed, this, &TAdminForm::BttnUnlockClick);
    connect(bttnOk_, &QPushButton::clicked, this, &TAdminForm::BttnOkClick);
    // Cancel rejects without writing, which RunAdminWindow reports as exit status 1.
    connect(bttnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Ticking the clear box makes the two new-password entries unusable; unticking it gives them
    // back.
    connect(cbClear_, &QCheckBox::toggled, this, [this](bool clear) {
        maskEdit1_->setEnabled(!clear);
        maskEdit2_->setEnabled(!clear);
    });
}

void TAdminForm::Translate(TLanguage& language) {
    ui::QtComponentTree tree;
    // The component tree serves as the application only during Translate. It is set back to null
    // afterwards, before the local tree goes away.
    language.SetApplication(&tree);
    language.Properties() = language_keys::PropertyList(language_keys::AdminTranslations());
    language.Translate();
    language.SetApplication(nullptr);
    bttnOk_->setText(ui::ToQt(language.ButtonText("sOk")));
    bttnCancel_->setText(ui::ToQt(language.ButtonText("sCancel")));
}

// While locked, only the current-password box works and focus goes to its entry. Once unlocked,
// that box disappears and focus moves to the first new-password entry.
void TAdminForm::ShowLocked(bool locked) {
    gbCurrent_->setVisible(locked);
    gbPassword_->setEnabled(!locked);
    gbSwitches_->setEnabled(!locked);
    bttnOk_->setEnabled(!locked);
    bttnOk_->setDefault(!locked);
    (locked ? static_cast<QWidget*>(maskEditCurrent_) : maskEdit1_)->setFocus();
}

// Shows one problem and hides the others, with lbError_ shown alongside lbFailed_. The detail text
// is replaced each time, so passing lbMismatch_ also empties it.
void TAdminForm::ShowProblem(QLabel* which, const QString& detail) {
    lbMismatch_->setVisible(which == lbMismatch_);
    lbFailed_->setVisible(which == lbFailed_);
    lbError_->setVisible(which == lbFailed_);
    lbError_->setText(detail);
}

void TAdminForm::BttnUnlockClick() {
    const bool right = session_.Open(ui::FromQt(maskEditCurrent_->text()));
    // The entry is emptied whether or not the password was right, so nothing typed stays in the
    // window.
    maskEditCurrent_->clear();
    lbWrong_->setVisible(!right);
    if (right) ShowLocked(false);
}

void TAdminForm::BttnOkClick() {
    AdminChange change;
    // Clearing wins over anything typed. With both entries empty the change keeps the password as
    // it is.
    if (cbClear_->isChecked()) {
        change.password = AdminChange::Password::Clear;
    } else if (!maskEdit1_->text().isEmpty() || !maskEdit2_->text().isEmpty()) {
        // On a mismatch both entries are emptied and nothing is applied.
        if (maskEdit1_->text() != maskEdit2_->text()) {
            maskEdit1_->clear();
            maskEdit2_->clear();
            maskEdit1_->setFocus();
            ShowProblem(lbMismatch_);
            return;
        }
        change.password = AdminChange::Password::Set;
        change.newPassword = ui::FromQt(maskEdit1_->text());
    }
    // Every switch gets an explicit value, so Apply writes all eleven flags, not only the ones
    // that changed.
    for (std::size_t i = 0; i < kAdminSwitchCount; ++i) change.allowed[i] = !switches_[i]->isChecked();
    // Only AdminError and PlatformError are shown in the window; any other exception leaves
    // BttnOkClick.
    try {
        session_.Apply(change);
    } catch (const AdminError& e) {
        ShowProblem(lbFailed_, ui::ToQt(e.what()));
        return;
    } catch (const PlatformError& e) {
        ShowProblem(lbFailed_, ui::ToQt(e.what()));
        return;
    }
    accept();
}

// The form is translated before exec, so it first appears in the saved language.
int RunAdminWindow(const std::string& settingsFile) {
    TAdminForm form(settingsFile);
    TLanguage language;
    language.SetFN(LanguageFileName(SavedLanguageName(settingsFile)));
    form.Translate(language);
    return form.exec() == QDialog::Accepted ? 0 : 1;
}

}  // namespace vpk
