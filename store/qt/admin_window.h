#pragma once
// TAdminForm: the administration tool's window. When a password is set it first asks for it (a wrong
// one says so and unlocks nothing); then the administrator sets, changes or clears the password and
// ticks the commands to lock, eleven boxes each naming what its switch locks. OK writes those keys only,
// as one replacement of the settings file (store/admin_settings.h); a refusal is shown and the window
// stays open. The window says that this is a convenience lock.
#include <QDialog>
#include <array>
#include <string>

#include "store/admin_settings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vpk {

class TLanguage;

class TAdminForm : public QDialog {
    Q_OBJECT
  public:
    explicit TAdminForm(std::string settingsFile, QWidget* parent = nullptr);

    // Applies the window's texts of a language (its "Translations" and the OK and Cancel captions).
    void Translate(TLanguage& language);

    // The control actions, also used by the tests.
    void BttnUnlockClick();
    void BttnOkClick();

  private:
    void Build();
    void ShowLocked(bool locked);
    void ShowProblem(QLabel* which, const QString& detail = {});

    std::string settingsFile_;
    AdminSession session_;
    QGroupBox* gbCurrent_ = nullptr;
    QLabel* lbCurrent_ = nullptr;
    QLineEdit* maskEditCurrent_ = nullptr;
    QPushButton* bttnUnlock_ = nullptr;
    QLabel* lbWrong_ = nullptr;
    QGroupBox* gbPassword_ = nullptr;
    QLineEdit* maskEdit1_ = nullptr;
    QLineEdit* maskEdit2_ = nullptr;
    QCheckBox* cbClear_ = nullptr;
    QLabel* lbMismatch_ = nullptr;
    QGroupBox* gbSwitches_ = nullptr;
    std::array<QCheckBox*, kAdminSwitchCount> switches_{};
    QLabel* lbFailed_ = nullptr;
    QLabel* lbError_ = nullptr;
    QPushButton* bttnOk_ = nullptr;
    QPushButton* bttnCancel_ = nullptr;
};

// The program's window: translated into the language of the settings file, shown modally. Returns the
// exit status (0 once something was written, 1 when closed without writing).
int RunAdminWindow(const std::string& settingsFile);

}  // namespace vpk
