/*
 * Turns the core's dialog requests into Qt dialogs parented to the active window. Ask converts a
 * DialogRequest into the message dialog's texts through TextsOf and returns whatever ShowDlg2Btn
 * returns. AskText uses a standard input box, and AskNewPassword runs TPasswordDlg. Both text
 * methods leave the caller's string untouched and return false when the dialog is cancelled.
 */
#include "ui/qt_dialogs.h"

#include "ui/qt_text.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

#include "ui/message_dialog.h"
#include "ui/password_dialog.h"

namespace vpk::ui {

Dlg2BtnTexts TextsOf(const DialogRequest& request) {
    Dlg2BtnTexts texts;
    texts.caption = ToQt(request.caption);
    texts.icon = ToQt(request.icon);
    texts.twoCentredLines = request.form == DialogForm::TwoCentredLines;
    // One text goes on line 2 with line 1 empty, as every caller of the six-line dialog expects.
    if (request.lines.size() == 1 && !texts.twoCentredLines) {
        texts.lines[1] = ToQt(request.lines[0]);
    } else {
        // The two-line form takes at most two texts and the six-line form six; any further texts
        // are dropped.
        const std::size_t lines = texts.twoCentredLines ? 2 : 6;
        for (std::size_t i = 0; i < request.lines.size() && i < lines; ++i) {
            texts.lines[i] = ToQt(request.lines[i]);
        }
    }
    // At most four captions are copied; a fifth and later ones are dropped.
    for (std::size_t i = 0; i < request.buttons.size() && i < 4; ++i) {
        texts.buttons[i] = ToQt(request.buttons[i]);
    }
    texts.defaultButton = request.defaultButton;
    // The count goes to the dialog as text and never reads 0: three captions give "3", no captions
    // give "1".
    texts.count = QString::number(request.buttons.empty() ? 1 : static_cast<int>(request.buttons.size()));
    return texts;
}

int QtDialogs::Ask(const DialogRequest& request) {
    return ShowDlg2Btn(TextsOf(request), QApplication::activeWindow());
}

// The text serves both as the default shown in the box and, after OK, as the answer in UTF-8.
bool QtDialogs::AskText(const std::string& caption, const std::string& prompt, bool secret,
                        std::string& text) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), ToQt(caption), ToQt(prompt),
                              secret ? QLineEdit::Password : QLineEdit::Normal, ToQt(text), &ok);
    if (ok) text = FromQt(answer);
    return ok;
}

bool QtDialogs::AskNewPassword(const PasswordRequest& request, std::string& password) {
    TPasswordDlg dialog(QApplication::activeWindow());
    dialog.Setup(request);
    if (dialog.exec() != QDialog::Accepted) return false;
    password = FromQt(dialog.Password());
    return true;
}

}  // namespace vpk::ui
