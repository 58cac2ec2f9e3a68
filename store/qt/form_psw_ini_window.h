#pragma once
// TFormPswIni: the permanent archive password. Two masked entries (80 characters at most); Ok stores the
// password enciphered when both agree, an empty pair removes it, Cancel writes nothing. A write the
// settings file refuses, or characters that cannot be stored, leave the window open with a message.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vpk {

class TFormPswIni : public QDialog {
    Q_OBJECT
  public:
    // settingsFile: vortipak.ini (virtual). messages: the text of a message key of the language.
    TFormPswIni(std::string settingsFile, std::function<std::string(std::string_view)> messages,
                QWidget* parent = nullptr);
    // Shows the stored password in both entries (Opening).
    void Load();
    // Ok: true when the window may close (the password was written, or removed).
    bool Store();

  private:
    void Tell(const QString& text);
    std::string settingsFile_;
    std::function<std::string(std::string_view)> messages_;
    QLineEdit* maskEdit1_ = nullptr;
    QLineEdit* maskEdit2_ = nullptr;
    QLabel* lbInfoPssword_ = nullptr;
};

// Keeps the settings file readable by its owner only while it holds a permanent password or an
// administrator digest (both can be recovered or attacked by whoever reads it).
void KeepSettingsPrivate(const std::string& settingsFile);

}  // namespace vpk
