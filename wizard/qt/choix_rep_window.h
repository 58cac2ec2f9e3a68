#pragma once
// TChoixRepDlg: the folder chooser of the numbered-query folder. A folder tree with a small folder
// manager in its pop-up menu and six lines of figures about the selection. The figures are counted on
// a worker thread: a new selection or Esc stops the count, so a large tree never freezes the window.
// Enter and the close panel hand the folder over (accepted); Esc and the close box cancel.
#include <QDialog>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lang/language.h"
#include "wizard/folder_chooser.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QTreeWidgetItem;

namespace vpk::wizard {

class TDirTree;

class TChoixRepDlg : public QDialog {
    Q_OBJECT
  public:
    TChoixRepDlg(TLanguage& language, std::string programFolder, QWidget* parent = nullptr);
    ~TChoixRepDlg() override;

    // The tree's folder, with its final '\'.
    std::string Folder() const;
    void SetFolder(const std::string& folder);
    bool Counting() const { return job_ && !job_->done.load(); }
    // The six lines as shown.
    std::vector<std::string> InfoLines() const;

    // The pop-up menu's entries, as chosen.
    void InsDirClick();
    void RenameClick();
    void DeldirClick();
    void Up1Click();
    void HideFolderClick();

  signals:
    // A count ended and its figures are shown (tests wait for it).
    void FiguresShown();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Job {
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
    };
    void SelectionChanged();
    void StartCount(const std::string& hostFolder, bool drive, const VolumeFigures& volume);
    void StopCount();
    void ReapWorkers(bool all);
    void RenameEdited(QTreeWidgetItem* item);
    bool Refused(FolderRefusal refusal, const std::string& folder);
    void ShowLines(const std::array<std::string, 6>& lines);
    std::string Msg(std::string_view key) const { return lg_.MessageText(key); }

    TLanguage& lg_;
    FolderManager manager_;
    TDirTree* tree_;
    QLabel* info_[6];
    QCheckBox* ckBoxInfo_;
    QFrame* panel3_;
    QLabel* drLabel3_;
    QMenu* popup_;
    QAction *insDir_, *rename_, *delDir_, *up1_, *hideFolder_;
    std::shared_ptr<Job> job_;
    std::vector<std::pair<std::shared_ptr<Job>, std::thread>> workers_;
    QTreeWidgetItem* editing_ = nullptr;
    QString editingText_;
};

}  // namespace vpk::wizard
