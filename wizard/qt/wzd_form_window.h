#pragma once
// TWzdForm: the query wizard's window. Thirteen pages in a notebook bound to a wizard bar (Back, Next,
// the end button, Help); every control carries its control name as objectName and is bound to the
// values of a WizardSession, which holds every rule. Pull() copies the controls into the session before
// a rule runs, Push() shows the session's values afterwards.
#include <QList>
#include <QWidget>
#include <memory>
#include <string>

#include "lang/language.h"
#include "ui/qt_component_tree.h"
#include "wizard/wizard_session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QWidget;

namespace vpk::ui {
class CommandGate;
}

namespace vpk::wizard {

// The wizard bar `Wzd`: Back, Next, the end button and Help. Its five captions are properties the
// language file sets (backcaption, nextcaption, abortcaption, readycaption, helpcaption); the end button
// shows the abort caption, or on the last page the text the wizard gives it.
class TWizardBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString backcaption READ BackCaption WRITE SetBackCaption)
    Q_PROPERTY(QString nextcaption READ NextCaption WRITE SetNextCaption)
    Q_PROPERTY(QString abortcaption READ AbortCaption WRITE SetAbortCaption)
    Q_PROPERTY(QString readycaption READ ReadyCaption WRITE SetReadyCaption)
    Q_PROPERTY(QString helpcaption READ HelpCaption WRITE SetHelpCaption)
  public:
    explicit TWizardBar(QWidget* parent);
    QPushButton *back, *next, *end, *help;
    QString BackCaption() const;
    QString NextCaption() const;
    QString AbortCaption() const { return abort_; }
    QString ReadyCaption() const { return ready_; }
    QString HelpCaption() const;
    void SetBackCaption(const QString& text);
    void SetNextCaption(const QString& text);
    void SetAbortCaption(const QString& text) { abort_ = text; }
    void SetReadyCaption(const QString& text) { ready_ = text; }
    void SetHelpCaption(const QString& text);

  private:
    QString abort_ = "&Cancel";
    QString ready_ = "&Finish";
};

class TWzdForm : public QWidget {
    Q_OBJECT
  public:
    // programFolder: virtual, with its trailing '\'. argument: the first command-line argument.
    TWzdForm(const std::string& programFolder, const std::string& argument, QWidget* parent = nullptr);
    ~TWzdForm() override;

    WizardSession& Session() { return *session_; }
    int PageIndex() const;
    void ShowPage(int page);
    // The wizard bar's buttons, as clicked.
    void NextClick();
    void BackClick();
    void EndClick();
    // Copies the controls into the session / shows the session's values (tests drive both ways).
    void Pull();
    void Push();
    bool Closed() const { return closed_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildPages();
    QWidget* AddPage(const char* name);
    void Translate();
    QString Msg(std::string_view key) const;
    void UpdateBar();
    void UpdatePreviews();
    void UpdateScheduleEnabling();
    void UpdateIcon();
    void UpdateStepLabels();
    void PushNumbered();
    void About();
    // BttnBrowse: the folder chooser; L3DExclu in query-file mode: the add-and-exclude window.
    void BttnBrowseClick();
    void L3DExcluClick();
    void OpenPassword();

    std::string programFolder_;
    TLanguage lg_;
    ui::QtComponentTree tree_;
    std::unique_ptr<WizardSession> session_;
    ui::CommandGate* gate_ = nullptr;
    bool pushing_ = false;
    bool closeAccepted_ = false;
    bool closed_ = false;

    QStackedWidget* book_ = nullptr;
    TWizardBar* bar_ = nullptr;
    QPushButton *back_ = nullptr, *next_ = nullptr, *end_ = nullptr, *help_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction *jjmm_ = nullptr, *mmjj_ = nullptr, *hints_ = nullptr;
    QTimer* blink_ = nullptr;
    bool blinkOn_ = false;

    // paStart / paChange
    QWidget *p1_ = nullptr, *p2_ = nullptr, *gbNav_ = nullptr;
    QCheckBox *cbNew_, *cbMod_, *cbNewVpk_, *cbModVpk_, *cbChange_, *cbDel_;
    QLabel *fileLabelRep_, *fileLabelDest_, *lbComm_, *lbChg1_, *lbChg11_;
    QPushButton* edNumero_;
    QLineEdit* edVpkFn_;
    // paDir
    QWidget* p3_ = nullptr;
    QLineEdit* edRepertoire_;
    QComboBox* comboWildCar_;
    QCheckBox *cbPath_, *cbSubDir_;
    QLabel *lbFileRep2Sav_, *l3dExclu_;
    QList<QLabel*> dirQfLabels_;
    // paName
    QLineEdit* edArchiveName_;
    QCheckBox *cbDatePrefix_, *cbExe_;
    QComboBox* comboPath_;
    QLabel *lbDateZip_, *lbZipExt_, *lbFileDest_;
    // paZipOpt
    QCheckBox *cbUpdateZip_, *cbPassWord_;
    QLabel* lb3dPass_;
    QSpinBox *edTxComp_, *edArchAge_;
    QLineEdit* editComment_;
    // paAdd
    QListWidget *listBox2_, *listBox3_;
    // paExclu
    QComboBox* comboExclu_;
    QListWidget* listBox1_;
    // paExe
    QComboBox* comboDefDirExtr_;
    QCheckBox *cbForceOverWrite_, *cbSuccesMsg_, *cbAutoRun_, *cbAskFiles_;
    // paMsg
    QLineEdit *edTitre_, *iconEdit_, *edMsgSfx_;
    QSpinBox* iconIndexEdit_;
    QLabel* image2_;
    QCheckBox *cbSfxMsg_, *cbOkEsc_, *cbYesNo_;
    QPushButton* btnMsg_;
    // paRunFile
    QCheckBox* cbRunAFile_;
    QLineEdit* edCmdLn_;
    QPushButton* btnBrwse_;
    // paTime
    QCheckBox *cbVpkRun_, *checkBox8_, *cbMini_, *checkBox9_;
    QCheckBox* days_[7];
    QRadioButton *rbAllDay_, *rbDayWeek_, *rbPeriod_, *rbOnce_, *rbEach_;
    QComboBox* comboBox1_;
    QSpinBox *hour_[4], *minute_[4];  // 1 once, 2 end, 3 start, 4 interval (index - 1)
    QWidget* timeGroup_;
    // paOther
    QCheckBox *cbAutoClose_, *cbEject_, *cbQuitOs_;
    QSpinBox* edTimeOut_;
    // paEnd
    QLabel* drLabel_[3];
    QLabel *lbEnd2_, *lbEnd2Bis_, *lbEnd3_, *fLbvpk_;
    QList<QLabel*> endQfLabels_;  // LbEnd22, LbEnd33: query files only
    QWidget* p5_;
    QLineEdit* edVpkName_;
};

}  // namespace vpk::wizard
