/*
 * Edits the permanent password kept in the settings file. Load fills both masked entries with the
 * stored value. The Ok button runs Store, which compares the two entries, writes the first one and
 * then narrows the file's permissions, and the window closes only when Store answers true.
 * KeepSettingsPrivate can also be called on its own: it reads the file's contents to decide
 * whether the owner-only mode is needed.
 */
#include "store/qt/form_psw_ini_window.h"

#include <sys/stat.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>

#include "platform/file_system.h"
#include "platform/profile_file.h"
#include "store/admin_lock.h"
#include "store/permanent_password.h"
#include "ui/controls.h"
#include "ui/qt_text.h"

namespace vpk {

TFormPswIni::TFormPswIni(std::string settingsFile, std::function<std::string(std::string_view)> messages,
                         QWidget* parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile)), messages_(std::move(messages)) {
    setObjectName("FormPswIni");
    setWindowTitle("FormPswIni");
    setModal(true);
    setFixedSize(360, 270);
    auto* group1 = ui::MakeGroupBox(this, "GroupBox1", {8, 8, 344, 78}, "Password");
    lbInfoPssword_ = ui::MakeLabel(group1, "lbInfoPssword", {8, 20, 328, 52});
    lbInfoPssword_->setWordWrap(true);
    auto* group2 = ui::MakeGroupBox(this, "GroupBox2", {8, 92, 344, 134}, "Confirmation");
    ui::MakeLabel(group2, "LbPass1", {8, 24, 150, 18}, "Password:");
    maskEdit1_ = ui::MakeEdit(group2, "MaskEdit1", {162, 22, 174, 22}, true);
    ui::MakeLabel(group2, "LbPass2", {8, 52, 150, 18}, "Type it again:");
    maskEdit2_ = ui::MakeEdit(group2, "MaskEdit2", {162, 50, 174, 22}, true);
    auto* lbSec = ui::MakeLabel(group2, "LbSec", {8, 78, 328, 52});
    lbSec->setWordWrap(true);
    for (QLineEdit* edit : {maskEdit1_, maskEdit2_}) edit->setMaxLength(80);
    auto* ok = ui::MakeButton(this, "BttnOk", {176, 236, 84, 26}, "OK");
    auto* cancel = ui::MakeButton(this, "BttnCancel", {268, 236, 84, 26}, "Cancel");
    ok->setDefault(true);
    // accept is reached only on a true answer, so a mismatch or a refused write keeps the dialog
    // open behind its message.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Store()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormPswIni::Load() {
    lbInfoPssword_->setText(ui::ToQt(messages_("000195")));
    const QString stored = ui::ToQt(ReadPermanentPassword(settingsFile_));
    maskEdit1_->setText(stored);
    maskEdit2_->setText(stored);
}

void TFormPswIni::Tell(const QString& text) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box.setObjectName("PswIniMessage");
    box.exec();
}

bool TFormPswIni::Store() {
    // A mismatch clears both entries and puts focus back on the first, so the user retypes both;
    // two empty entries are equal and go on to the write.
    if (maskEdit1_->text() != maskEdit2_->text()) {
        Tell(ui::ToQt(messages_("000200")));
        maskEdit1_->clear();
        maskEdit2_->clear();
        maskEdit1_->setFocus();
        return false;
    }
    try {
        WritePermanentPassword(settingsFile_, ui::FromQt(maskEdit1_->text()));
    } catch (const std::invalid_argument&) {
        Tell(ui::ToQt(messages_("020952")));
        return false;
    } catch (const std::exception& error) {
        Tell(ui::ToQt(error.what()));
        return false;
    }
    // Runs only after a successful write; even an emptied password may leave the file private when
    // an administrator digest is still present.
    KeepSettingsPrivate(settingsFile_);
    return true;
}

void KeepSettingsPrivate(const std::string& settingsFile) {
    const std::string digest = profile::ReadString(settingsFile, kAdminSection, kAdminPasswordKey, "");
    // A missing administrator key reads as the empty default, which counts as no digest, as does
    // kNoAdminPasswordDigest itself.
    const bool secret =
        !ReadPermanentPassword(settingsFile).empty() || (!digest.empty() && digest != kNoAdminPasswordDigest);
    // Nothing is loosened here: a file holding neither secret keeps whatever mode it already had.
    if (!secret) return;
    // Only a settings path that has a host spelling is changed; mode 0600 leaves reading and
    // writing to the owner alone.
    if (const auto host = Fs().ToHost(settingsFile)) ::chmod(host->c_str(), 0600);
}

}  // namespace vpk
