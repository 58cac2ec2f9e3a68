#pragma once
// TFpsw: the permanent archive password, typed twice. Created when opened, freed when closed; writes
// the enciphered password (or removes it when both entries are empty) only on OK.
#include <QDialog>
#include <string>

#include "lang/language.h"

class QLineEdit;

namespace vpk::wizard {

class TFpsw : public QDialog {
    Q_OBJECT
  public:
    TFpsw(TLanguage& language, std::string settingsFile, QWidget* parent = nullptr);
    void BttnOkClick();

  private:
    TLanguage& lg_;
    std::string settingsFile_;
    QLineEdit* edit1_;
    QLineEdit* edit2_;
};

}  // namespace vpk::wizard
