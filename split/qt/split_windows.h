#pragma once
// The split window (TFormCut) and the restore window (TFormRest) over their core sessions, and the
// openers the backup program calls: the main window's commands, the batch hand-over of an archive too
// big for its disk, and the restore start.
//
// While a cut or a restore runs only the stop button (and Escape) is live; closing the window then
// asks to stop first and closes once the run has returned.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "lang/language.h"
#include "split/cut_session.h"
#include "split/restore_session.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QComboBox;

namespace vpk {

class Runner;

namespace ui {
class HistoryCombo;
class PathLabel;
}  // namespace ui

class TFormCut : public QDialog {
    Q_OBJECT
  public:
    // settingsFile holds the destination history; host gives texts, the run log and the program folder.
    TFormCut(TLanguage& language, std::string settingsFile, split::ToolHost host, QWidget* parent = nullptr);
    ~TFormCut() override;

    // The batch hand-over: the file to cut (read where it is) and the destination folder.
    void Preset(const std::string& source, const std::string& destFolder);
    // The destination folder as the window shows it (read after it closed).
    std::string Destination() const;
    // True only when the last cut completed.
    bool Result() const { return result_; }
    bool Running() const { return session_.Running(); }

    void CutClick();
    void CancelClick();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    split::CutRequest Request() const;
    void UpdateEstimate();
    void SourceChanged();
    void SetRunning(bool running);
    bool AskToStop();
    void SaveHistory();

    TLanguage& lg_;
    std::string settingsFile_;
    split::CutSession session_;
    bool result_ = false;
    bool closeAfterRun_ = false;

    ui::PathLabel* fileLabel1_ = nullptr;
    QPushButton* bttnBrowse_ = nullptr;
    QLineEdit* edSourceFile_ = nullptr;
    QGroupBox* rgDiskSize_ = nullptr;
    QRadioButton* item0_ = nullptr;
    QRadioButton* item1_ = nullptr;
    QLineEdit* edtFreeSize_ = nullptr;
    ui::HistoryCombo* comboDestCut_ = nullptr;
    QPushButton* bttn3DDelComboPath_ = nullptr;
    QCheckBox* cbSetup_ = nullptr;
    QCheckBox* cbCutAutoClose_ = nullptr;
    QLabel* lbInfoSpan_ = nullptr;
    QPushButton* cut_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* label1_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
};

class TFormRest : public QDialog {
    Q_OBJECT
  public:
    TFormRest(TLanguage& language, std::string settingsFile, split::ToolHost host, QWidget* parent = nullptr);
    ~TFormRest() override;

    // Searches the folder of ComboBoxPath001 for first pieces.
    void SearchFolder();
    std::string FirstPiece() const { return firstPiece_; }
    bool Result() const { return result_; }
    bool Running() const { return session_.Running(); }
    split::RestoreSession& Session() { return session_; }

    void BttnRestoreClick();
    void BttnQuitClick();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ChooseFirstPiece();
    void Browse();
    void SetRunning(bool running);
    void SaveHistories();

    TLanguage& lg_;
    std::string settingsFile_;
    split::RestoreSession session_;
    std::string firstPiece_;
    bool result_ = false;
    bool closeAfterRun_ = false;

    ui::HistoryCombo* comboBoxPath001_ = nullptr;
    QPushButton* bttn3dDelHist_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    QPushButton* bttnBrowse001_ = nullptr;
    ui::PathLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* lbInfoSpan_ = nullptr;
    ui::HistoryCombo* restoreDest_ = nullptr;
    QPushButton* bttn3DDelComboPath_ = nullptr;
    QCheckBox* cbRunAfterRestore_ = nullptr;
    QCheckBox* cbCutAutoClose_ = nullptr;
    QPushButton* bttnRestore_ = nullptr;
    QPushButton* bttnQuit_ = nullptr;
    QLabel* label4_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
};

// What the windows need of the backup program: its language, settings file, program folder and log.
split::ToolHost ToolHostOf(Runner& runner);

// The main window's split command: the window, empty, modal over parent.
void OpenSplitWindow(Runner& runner, QWidget* parent);
// The main window's restore command: the restore window, modal over parent.
void OpenRestoreWindow(Runner& runner, QWidget* parent);
// The batch hand-over: the split window on the staging archive, preset to the destination folder, which
// the user may change (destFolder gets the window's destination back). True only when the cut completed.
// The pieces are named after archiveName, which the restore gives back.
bool SplitArchiveWindow(Runner& runner, QWidget* parent, const std::string& source,
                        const std::string& archiveName, std::string& destFolder);
// The restore start ("_REST_A"): the restore window alone; when it closes the run log and the memo are
// saved. Returns the exit status (0 restored, 1 otherwise).
int RunRestoreStart(Runner& runner);

}  // namespace vpk
