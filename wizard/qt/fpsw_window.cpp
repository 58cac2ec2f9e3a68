/*
 * Builds the permanent-password dialog from two masked edits and OK/Cancel buttons, with captions
 * taken from the language object. Both edits start with the password currently stored in the
 * settings file. OK compares the two entries. If they differ, it clears both and stays open.
 * Otherwise it hands the text to WritePermanentPassword and accepts only if that call throws
 * nothing. Cancel rejects without writing anything.
 */
#include "wizard/qt/fpsw_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>

#include "platform/dialogs.h"
#include "store/permanent_password.h"
#include "ui/controls.h"

namespace vpk::wizard {

TFpsw::TFpsw(TLanguage& language, std::string settingsFile, QWidget* parent)
    : QDialog(parent), lg_(language), settingsFile_(std::move(settingsFile)) {
    setObjectName("Fpsw");
    auto* g = new QGridLayout(this);
    int row = 0;
    // Each info label spans both grid columns and wraps, so long translated texts grow downward
    // instead of widening the dialog.
    for (const char* name : {"lbInfo1", "lbInfo2"}) {
        QLabel* l = ui::MakeLabel(this, name, QRect());
        l->setWordWrap(true);
        g->addWidget(l, row++, 0, 1, 2);
    }
    edit1_ = new QLineEdit(this);
    edit1_->setObjectName("MaskEdit1");
    edit2_ = new QLineEdit(this);
    edit2_->setObjectName("MaskEdit2");
    const char* labels[2] = {"LbPass1", "LbPass2"};
    QLineEdit* edits[2] = {edit1_, edit2_};
    for (int i = 0; i < 2; ++i) {
        QLabel* l = ui::MakeLabel(this, labels[i], QRect());
        g->addWidget(l, row, 0);
        // Both entries are capped at 80 characters and masked; the same loop sets each one so the
        // two can never disagree in length limit or echo mode.
        edits[i]->setMaxLength(80);
        edits[i]->setEchoMode(QLineEdit::Password);
        g->addWidget(edits[i], row++, 1);
    }
    auto* ok = new QPushButton(QString::fromStdString(lg_.ButtonText("sOk")), this);
    ok->setObjectName("BttnOk");
    auto* cancel = new QPushButton(QString::fromStdString(lg_.ButtonText("sCancel")), this);
    cancel->setObjectName("BttnCancel");
    g->addWidget(ok, row, 0);
    g->addWidget(cancel, row, 1);
    connect(ok, &QPushButton::clicked, this, [this] { BttnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called only after every named label, edit and button exists, so all of them are in place
    // when the language texts are applied.
    lg_.Translate();
    // Both edits get the stored value, so pressing OK without typing writes the same password
    // back; an empty stored value leaves both edits empty.
    const QString current = QString::fromStdString(ReadPermanentPassword(settingsFile_));
    edit1_->setText(current);
    edit2_->setText(current);
}

void TFpsw::BttnOkClick() {
    // On a mismatch both edits are emptied so the user retypes both from scratch, and the dialog
    // stays open without writing.
    if (edit1_->text() != edit2_->text()) {
        Dialogs::Current().Ask(
            {windowTitle().toStdString(), "!", {lg_.MessageText("010350")}, {lg_.ButtonText("sOk")}});
        edit1_->clear();
        edit2_->clear();
        return;
    }
    // A failed write shows the exception text and returns before accept(), so the dialog stays
    // open with the entries intact for another try.
    try {
        WritePermanentPassword(settingsFile_, edit1_->text().toStdString());
    } catch (const std::exception& e) {
        Dialogs::Current().Ask({lg_.ButtonText("sError"), "!", {e.what()}, {lg_.ButtonText("sOk")}});
        return;
    }
    accept();
}

}  // namespace vpk::wizard
