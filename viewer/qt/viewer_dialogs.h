#pragma once
// The viewer's dialogs: the archive password (TForm5), the extract options (TForm6), the new archive
// (TForm7) and the add dialog (TForm8). Each is modal and ends with result 1 for its confirming button
// and 2 for cancel (Escape too); the caller reads the controls afterwards. Texts come from the viewer's
// language component, which translates them when they are made.
#include <QDialog>
#include <string>

#include "lang/language.h"

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTreeView;

namespace vpk {

namespace ui {
class HistoryCombo;
}

inline constexpr int kConfirmed = 1;
inline constexpr int kCancelled = 2;

// Base of the four: Enter and Escape reach the dialog before its controls.
class ViewerDialog : public QDialog {
    Q_OBJECT
  public:
    ViewerDialog(TLanguage& lgv, const char* name, QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void EnterPressed() { done(kConfirmed); }
    QString Msg(std::string_view key) const;
    QString Btn(std::string_view key) const;
    // Sets the button captions and translates the dialog.
    void Translate();
    TLanguage& lgv_;
};

class TForm5 : public ViewerDialog {
    Q_OBJECT
  public:
    TForm5(TLanguage& lgv, QWidget* parent = nullptr);
    std::string Password() const;
    void BtnOkClick();
    QLineEdit* maskEdit1 = nullptr;
    QLineEdit* maskEdit2 = nullptr;

  protected:
    void EnterPressed() override { BtnOkClick(); }
};

class TForm6 : public ViewerDialog {
    Q_OBJECT
  public:
    TForm6(TLanguage& lgv, const std::string& settingsFile, QWidget* parent = nullptr);
    void SaveHistory() const;
    std::string Folder() const;
    ui::HistoryCombo* comboExtractPath = nullptr;
    QCheckBox *cbAllFiles = nullptr, *cbSelectedFiles = nullptr, *cbOverWrite = nullptr,
              *cbUsePathName = nullptr, *cbMsgExtract = nullptr, *cbExploExtr = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::string settingsFile_;
};

class TForm7 : public ViewerDialog {
    Q_OBJECT
  public:
    TForm7(TLanguage& lgv, const std::string& settingsFile, QWidget* parent = nullptr);
    // The full name of the new archive, as the caption shows it; empty while the name is empty.
    const std::string& FullName() const { return fullName_; }
    bool OpenAdd() const;
    void SaveHistory() const;
    void OkClick();
    QLineEdit* edit1 = nullptr;
    ui::HistoryCombo* comboBox1 = nullptr;
    QCheckBox* cbOpenAdd = nullptr;
    QPushButton* ok = nullptr;

  protected:
    void EnterPressed() override { OkClick(); }

  private:
    void NameChange();
    std::string settingsFile_;
    std::string fullName_;
};

class TForm8 : public ViewerDialog {
    Q_OBJECT
  public:
    TForm8(TLanguage& lgv, const std::string& settingsFile, QWidget* parent = nullptr);
    // Shows a folder (virtual) in the tree and the list.
    void ShowFolder(const std::string& folder);
    void SaveHistory() const;
    std::string Spec() const;
    QLineEdit* edit1 = nullptr;
    QPushButton* btnAdd = nullptr;
    QTreeView* dirTree1 = nullptr;
    ui::HistoryCombo* comboWildCar = nullptr;
    QListWidget* fileListBox1 = nullptr;
    QCheckBox *cbPath = nullptr, *cbSubDir = nullptr, *cbPassWord = nullptr;
    QSpinBox* edTxComp = nullptr;
    QPushButton* button3 = nullptr;

  protected:
    void EnterPressed() override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void FillList();
    void Edit1Change();
    std::string settingsFile_;
    std::string folder_;  // virtual, with its trailing "\"
    QFileSystemModel* dirs_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
};

}  // namespace vpk
