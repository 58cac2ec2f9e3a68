#pragma once
// TAddForm: the add-and-exclude-files window of query-file mode. A folder tree and the files of its
// folder on the left, the include and exclude lists on the right; every rule is AddFilesModel's. The
// mask box shares the wizard's history of masks, so both windows keep one list.
#include <QDialog>
#include <string>
#include <vector>

#include "lang/language.h"
#include "model/history_list.h"
#include "wizard/add_files_model.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace vpk::wizard {

class TDirTree;

class TAddForm : public QDialog {
    Q_OBJECT
  public:
    TAddForm(TLanguage& language, HistoryList& maskHistory, QWidget* parent = nullptr);

    // ReadVpk: the stored lists and the flags in force at the start of the include list.
    void Load(const std::vector<std::string>& includes, const std::vector<std::string>& excludes,
              EntryFlags initial);
    const AddFilesModel& Model() const { return model_; }
    EntryFlags Boxes() const;
    std::string Folder() const;
    void SetFolder(const std::string& folder);

    // The buttons, as clicked.
    void AddFileButClick();
    void ExcluBttnClick();
    void RemoveButClick();
    void SortButClick();

  protected:
    void done(int result) override;
    bool event(QEvent* event) override;

  private:
    void FillFiles();
    void ShowLists(int scrollInclude = -1, int scrollExclude = -1);
    std::vector<std::string> SelectedFiles() const;
    void IncludeClicked();
    void ExcludeClicked();
    void BoxClicked();
    std::string Mask() const;

    TLanguage& lg_;
    HistoryList& maskHistory_;
    AddFilesModel model_;
    TDirTree* tree_;
    QListWidget *files_, *selected_, *excluded_;
    QComboBox* mask_;
    QCheckBox *cbPath_, *cbSubDir_;
    QPushButton *add_, *exclude_, *remove_, *sort_, *close_;
    QStatusBar* status_;
};

}  // namespace vpk::wizard
