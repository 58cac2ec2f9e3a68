/*
 * Asks for the administrator password in a small modal window that stays on top. Its only outcome
 * is acceptance, since Ok, Return, Enter and Esc all call accept. AskPassAdmini builds the prompt,
 * runs it and hands back whatever the entry holds, leaving the judgement to its caller.
 */
#include "store/qt/pass_admini_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/controls.h"

namespace vpk {

TPassAdmini::TPassAdmini(QWidget* parent) : QDialog(parent) {
    setObjectName("PassAdmini");
    setWindowTitle("PassAdmini");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    setFixedSize(260, 96);

    label1_ = ui::MakeLabel(this, "Label1", {12, 10, 236, 16});
    maskEdit1_ = ui::MakeEdit(this, "MaskEdit1", {12, 32, 236, 22}, true);
    ok_ = ui::MakeButton(this, "Ok", {92, 62, 75, 25}, "Ok");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    maskEdit1_->setFocus();
}

void TPassAdmini::SetInformation(const QString& text) {
    label1_->setText(text);
}

QString TPassAdmini::Typed() const {
    return maskEdit1_->text();
}

void TPassAdmini::keyPressEvent(QKeyEvent* event) {
    // The window previews every key: Enter and Esc close it like Ok, and the text is checked either way.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            accept();
            return;
        default:
            // Every other key keeps QDialog's own handling.
            QDialog::keyPressEvent(event);
    }
}

QString AskPassAdmini(const QString& information, QWidget* parent) {
    TPassAdmini prompt(parent);
    prompt.SetInformation(information);
    prompt.exec();
    // The text is read however the window ended, the close box included, so every way out yields
    // what was typed.
    return prompt.Typed();
}

}  // namespace vpk
