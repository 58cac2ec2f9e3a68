#pragma once
// TForm3, the repair window: a damaged archive chosen, a repaired copy written beside it (or where the
// user says), the memo listing every entry found, and View to open the repaired archive. While a
// repair runs only the exit button (which then stops it) is live.
#include <QDialog>
#include <functional>
#include <string>

#include "lang/language.h"
#include "repair/zip_fix_run.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vpk {

class Runner;

namespace ui {
class PathLabel;
}

class TForm3 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm3(TLanguage& language, QWidget* parent = nullptr);
    ~TForm3() override;

    // The chosen source, as BtnOpen leaves it.
    void ChooseSource(const std::string& source);
    void RunFixClick();
    void BtnQuitClick();
    void ViewClick();

    const std::string& Source() const { return source_; }
    const std::string& Destination() const { return destination_; }
    ZipFixRun::Outcome LastOutcome() const { return outcome_; }
    bool Running() const { return running_; }

    // Opens the viewer on a repaired archive; unset, View stays disabled and says why.
    std::function<void(const std::string& archive)> openViewer;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString Msg(std::string_view key) const;
    void BtnOpenClick();
    void Edit1Change();
    void Edit2Change();
    void UpdateView();

    TLanguage& lg_;
    ZipFixRun fix_;
    std::string source_;
    std::string destination_;
    ZipFixRun::Outcome outcome_ = ZipFixRun::Outcome::SourceMissing;
    bool running_ = false;
    bool quitAfterRun_ = false;
    bool updating_ = false;

    QLabel* label6_ = nullptr;
    QLabel* label7_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QPushButton* btnOpen_ = nullptr;
    QPushButton* runFix_ = nullptr;
    QPushButton* view_ = nullptr;
    QPushButton* btnQuit_ = nullptr;
    ui::PathLabel* fileLabel1_ = nullptr;
    ui::PathLabel* fileLabel2_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
};

// The main window's repair command: the repair window, modal over parent.
void OpenRepairWindow(Runner& runner, QWidget* parent);

}  // namespace vpk
