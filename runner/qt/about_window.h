#pragma once
// TAboutForm: the product and its version (from the build), two tips, and the translator's line as a
// link to the product's site.
#include <QDialog>

namespace vpk {

class TLanguage;

class TAboutForm : public QDialog {
    Q_OBJECT
  public:
    // The language gives the thanks line, its tooltip and the site's address.
    explicit TAboutForm(const TLanguage& language, QWidget* parent = nullptr);
    static QString ProductText();  // "VORTIPAK " + the version of this build

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vpk
