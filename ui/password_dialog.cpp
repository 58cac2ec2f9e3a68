/*
 * Builds the new-password dialog with two hidden entry fields, a mismatch text hidden until a
 * failed OK, and OK and Cancel buttons. Setup sets the texts and sizes the buttons and the dialog.
 * OkClick accepts only matching entries, and the event filter makes Enter in the first field move
 * to the second.
 */
#include "ui/password_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "ui/controls.h"
#include "ui/qt_text.h"

namespace vpk::ui {

namespace {

constexpr int kMargin = 16;
// 366 - 2 * 16 = 334 pixels for each label and field.
constexpr int kFieldWidth = TPasswordDlg::kWidth - 2 * kMargin;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;
constexpr int kButtonsY = 136;
// Longer than any password anyone types; the archive engine keeps 255 characters.
constexpr int kMaxLength = 255;

}  // namespace

TPasswordDlg::TPasswordDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("PasswordDlg");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    label1_ = MakeLabel(this, "Label1", {kMargin, 12, kFieldWidth, 16});
    edit1_ = MakeEdit(this, "Edit1", {kMargin, 30, kFieldWidth, 22}, true);
    label2_ = MakeLabel(this, "Label2", {kMargin, 58, kFieldWidth, 16});
    edit2_ = MakeEdit(this, "Edit2", {kMargin, 76, kFieldWidth, 22}, true);
    lbMismatch_ = MakeLabel(this, "LbMismatch", {kMargin, 102, kFieldWidth, 30});
    lbMismatch_->setWordWrap(true);
    lbMismatch_->hide();
    for (QLineEdit* edit : {edit1_, edit2_}) edit->setMaxLength(kMaxLength);
    // Both buttons start at x 0; Setup places them once their width is known.
    btnOk_ = MakeButton(this, "BtnOk", {0, kButtonsY, kButtonWidth, kButtonHeight}, "OK");
    btnCancel_ = MakeButton(this, "BtnCancel", {0, kButtonsY, kButtonWidth, kButtonHeight}, "Cancel");
    btnOk_->setDefault(true);
    connect(btnOk_, &QPushButton::clicked, this, &TPasswordDlg::OkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the first field goes on to the second one; in the second it is OK (the default button).
    edit1_->installEventFilter(this);
    edit1_->setFocus();
}

void TPasswordDlg::Setup(const PasswordRequest& request) {
    setWindowTitle(ToQt(request.caption));
    label1_->setText(ToQt(request.prompt));
    label2_->setText(ToQt(request.confirmPrompt));
    lbMismatch_->setText(ToQt(request.mismatch));
    // Missing button captions leave OK and Cancel as they are.
    if (!request.buttons.empty()) btnOk_->setText(ToQt(request.buttons[0]));
    if (request.buttons.size() > 1) btnCancel_->setText(ToQt(request.buttons[1]));

    const int buttonWidth = ButtonWidthFor({btnOk_, btnCancel_}, kButtonWidth);
    // One shared width, with the pair centred: at 75 the row is 158 wide and OK starts at (366 -
    // 158) / 2 = 104.
    const int row = 2 * buttonWidth + kButtonGap;
    btnOk_->setGeometry((kWidth - row) / 2, kButtonsY, buttonWidth, kButtonHeight);
    btnCancel_->setGeometry((kWidth - row) / 2 + buttonWidth + kButtonGap, kButtonsY, buttonWidth,
                            kButtonHeight);
    // The mismatch text takes at least 30 pixels, more when it wraps further, and the excess moves
    // the buttons and the bottom down: with 30 the dialog is 136 + 25 + 12 = 173 high.
    const int mismatchHeight = std::max(30, lbMismatch_->heightForWidth(kFieldWidth));
    lbMismatch_->setGeometry(kMargin, 102, kFieldWidth, mismatchHeight);
    const int shift = mismatchHeight - 30;
    for (QPushButton* button : {btnOk_, btnCancel_}) button->move(button->x(), kButtonsY + shift);
    setFixedSize(kWidth, kButtonsY + shift + kButtonHeight + 12);
}

void TPasswordDlg::OkClick() {
    // Two empty entries are equal too and accept.
    if (edit1_->text() == edit2_->text()) {
        accept();
        return;
    }
    // Both fields are emptied, so the password is typed twice again from the first field.
    edit1_->clear();
    edit2_->clear();
    lbMismatch_->show();
    edit1_->setFocus();
}

bool TPasswordDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edit2_->setFocus();
            // Returning true keeps the key from the field and the dialog, so it does not press the
            // default OK button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TPasswordDlg::Password() const {
    return edit1_->text();
}

}  // namespace vpk::ui
