#pragma once
// The archive viewer (TForm4): an archive's entries in a sortable grid, with commands to make, open,
// add to, extract from, delete from and test the archive. It owns its own TZipEngine; the grid is a
// model over the engine's entries behind a sort proxy that keeps the total row last.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "engine/zip_engine.h"
#include "lang/language.h"
#include "runner/start_plan.h"
#include "ui/qt_component_tree.h"
#include "viewer/archive_grid.h"
#include "viewer/viewer_session.h"
#include "viewer/viewer_settings.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTableView;
class QToolBar;
class QWidget;

namespace vpk {

namespace ui {
class ZipProgressBar;
}

// Opens the archive viewer modally over parent on archive (a virtual path; empty: no archive open)
// and returns when the user closes it. The viewer reads and writes its own settings in the program
// folder's settings file and follows the language chosen there. Safe to call from any window of the
// backup program (the main window's viewer command, the repair window's View).
void OpenArchiveViewer(const std::string& archive, QWidget* parent = nullptr);

// `vortipak ARCHIVE`: the viewer on the plan's first argument; when it closes, the backup program's
// run log, memo and histories are saved as its quit sequence saves them (no eject, no shutdown).
// Exit status 0.
int RunViewerProgram(int argc, char** argv, const StartPlan& plan);

namespace viewer {
class EntriesModel;
class SortProxy;
}  // namespace viewer

class TForm8;

class TForm4 : public QDialog {
    Q_OBJECT
  public:
    // settingsFile: the program's settings (virtual); languageFile: the viewer's language file.
    TForm4(const std::string& settingsFile, const std::string& languageFile, QWidget* parent = nullptr);
    ~TForm4() override;

    // Opens an archive (empty: none) and refills the grid, caption and commands.
    void OpenArchive(const std::string& archive);
    void UpdateZip();
    TZipEngine& Engine() { return engine_; }
    TLanguage& Lgv() { return lgv_; }
    viewer::ViewerSession& Session() { return *session_; }
    const viewer::ArchiveGrid& Grid() const { return grid_; }
    QTableView* GridView() const { return grid1_; }
    // The entries of the selected rows (through the sort proxy; the total row left out).
    std::vector<int> SelectedEntries() const;
    // A header click on a column (as the user makes it).
    void ClickSort(int column);
    bool Running() const { return session_->Running(); }

    // The commands, as their menu items and buttons call them.
    // The add dialog, made with the viewer and reused, set up for the next add.
    TForm8& AddDialog();
    void VNewClick();
    void VOpenClick();
    void VAddClick();
    void VExtrClick();
    void VDelClick();
    void VTestClick();
    void VQuitClick();
    void VshellClick();
    void VclearfileClick();
    // Adds dropped local paths (host paths) to the archive.
    void DropPaths(const std::vector<std::string>& hostPaths);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

  private:
    void BuildControls();
    void BuildMenus();
    QAction* Item(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {},
                  bool checkable = false);
    void UpdateMnuStatus();
    void FillMru();
    void SetRunning(bool running);
    void Progress(ProgressType type, const std::string& fileName, std::int64_t size);
    void SaveGeometry();
    void ShowSummary();
    QString Msg(std::string_view key) const;

    std::string settingsFile_;
    TZipEngine engine_;
    TLanguage lgv_;
    ui::QtComponentTree tree_;
    std::unique_ptr<viewer::ViewerSession> session_;
    viewer::ExploSettings settings_;
    viewer::RecentArchives mru_;
    viewer::ArchiveGrid grid_;
    viewer::EntriesModel* model_ = nullptr;
    viewer::SortProxy* proxy_ = nullptr;
    TForm8* form8_ = nullptr;
    bool closeAfterRun_ = false;
    bool geometrySaved_ = false;
    std::int64_t sizeTotal_ = 0;
    std::int64_t sizeDone_ = 0;
    QString summary_;

    QToolBar* toolBar1_ = nullptr;
    QTableView* grid1_ = nullptr;
    QWidget* panel1_ = nullptr;
    QLabel* lbFileBgZipd_ = nullptr;
    ui::ZipProgressBar* progressBar1_ = nullptr;
    QStatusBar* statusBar1_ = nullptr;
    QMenu* vFile_ = nullptr;
    QAction* mruSeparator_ = nullptr;
    std::vector<QAction*> mruItems_;
    std::vector<QAction*> commands_;  // disabled while an operation runs
    QAction* vAction_ = nullptr;
    QAction *vExtr_ = nullptr, *vAdd_ = nullptr, *vDel_ = nullptr, *vTest_ = nullptr;
    QAction *tbExtr_ = nullptr, *tbAdd_ = nullptr, *tbDel_ = nullptr;
    QAction *vAskDel_ = nullptr, *vAskAdd_ = nullptr, *vFormTop_ = nullptr, *vShell_ = nullptr;
};

}  // namespace vpk
