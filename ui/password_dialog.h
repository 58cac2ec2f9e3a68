#pragma once
// The new-password request: a password typed twice in two hidden fields. OK with two different entries
// empties both, shows the mismatch text and keeps the dialog open; it closes only with two equal
// entries (OK) or by Cancel, Esc or the close box.
//
// Controls: Label1 and Edit1 (the password), Label2 and Edit2 (typed again), LbMismatch, BtnOk,
// BtnCancel. 366 client pixels wide like the message dialog; a longer caption widens the buttons.
#include <QDialog>

#include "platform/dialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vpk::ui {

class TPasswordDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TPasswordDlg(QWidget* parent = nullptr);
    void Setup(const PasswordRequest& request);
    QString Password() const;  // the entry, once the dialog was accepted

    static constexpr int kWidth = 366;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OkClick();
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QLabel* lbMismatch_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

}  // namespace vpk::ui
