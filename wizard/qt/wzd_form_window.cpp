/*
 * Builds and drives the main wizard window: thirteen stacked pages above a bar of Help, Back, Next
 * and End buttons, with every control bound to fields of a WizardSession that holds the values and
 * chooses the page order. Control follows one pattern throughout. Pull copies every control into
 * the session, a session call acts on those values, and Push writes the session back into every
 * control, then refreshes the previews, step labels and bar. The pushing_ flag marks a Push in
 * progress, so signals raised by its own setChecked and setText calls neither Pull half-written
 * state nor recompute previews midway. Esc, the close box and an End outcome of Close all finish
 * in closeEvent, which calls the session's Close at most once.
 */
#include "wizard/qt/wzd_form_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "lang/language_choice.h"
#include "lang/language_keys.h"
#include "model/exclusion_value.h"
#include "model/history_list.h"
#include "model/path_routines.h"
#include "model/profile_section.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/profile_file.h"
#include "store/admin_lock.h"
#include "ui/command_gate.h"
#include "ui/controls.h"
#include "wizard/page_controls.h"
#include "wizard/qt/add_form_window.h"
#include "wizard/qt/choix_rep_window.h"
#include "wizard/qt/fpsw_window.h"

namespace vpk::wizard {

namespace {

// Q and S convert between std::string and QString; Qt reads and writes the std::string bytes as
// UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string S(const QString& s) {
    return s.toStdString();
}

// Labels of the pages wrap: their texts come in six languages of different lengths.
QLabel* Label(QWidget* parent, const char* name, const QString& text = {}) {
    QLabel* label = ui::MakeLabel(parent, name, QRect(), text);
    label->setWordWrap(true);
    return label;
}

QCheckBox* Check(QWidget* parent, const char* name) {
    return ui::MakeCheckBox(parent, name, QRect());
}

// QSpinBox clamps setValue into [min, max], so a session value outside the range reaches the
// control clamped, e.g. a level of 12 shows as 9 on EdTxComp.
QSpinBox* Spin(QWidget* parent, const char* name, int min, int max) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(min, max);
    return spin;
}

// Keeps the typed text across the refill: clear() empties an editable combo, and adding the first
// item would otherwise make that entry the current text.
void SetItems(QComboBox* box, const HistoryList& history) {
    const QString text = box->currentText();
    box->clear();
    for (const std::string& e : history.Entries()) box->addItem(Q(e));
    box->setEditText(text);
}

// A label that reacts to clicks, as the blinking labels of the pages do.
class ClickLabel : public QLabel {
  public:
    // The underline, navy colour and hand cursor make these labels look clickable; the action
    // itself arrives as a callback fixed at construction.
    ClickLabel(QWidget* parent, const char* name, std::function<void()> click)
        : QLabel(parent), click_(std::move(click)) {
        setObjectName(name);
        ui::MakePlainText(this);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet("color: navy; text-decoration: underline;");
    }

  protected:
    // Acts on release, and only while the label is enabled, so a disabled label swallows clicks;
    // the empty-function check keeps a label built without a callback from throwing
    // bad_function_call.
    void mouseReleaseEvent(QMouseEvent*) override {
        if (isEnabled() && click_) click_();
    }

  private:
    std::function<void()> click_;
};

}  // namespace

// Lays out Help on the left and Back, Next and End on the right after a stretch. End gets no text
// here; TWzdForm::UpdateBar sets it on every page change.
TWizardBar::TWizardBar(QWidget* parent) : QWidget(parent) {
    setObjectName("Wzd");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each pair holds the address of a public button pointer and its object name, so the one loop
    // below both creates each button and stores it in help, back, next or end.
    const std::pair<QPushButton**, const char*> buttons[] = {
        {&help, "WzdHelp"}, {&back, "WzdBack"}, {&next, "WzdNext"}, {&end, "WzdEnd"}};
    for (const auto& [button, name] : buttons) {
        *button = new QPushButton(this);
        (*button)->setObjectName(name);
    }
    // Default captions with & mnemonics, so Alt+B, Alt+N and Alt+H press the buttons; the caption
    // setters below can replace them.
    back->setText("< &Back");
    next->setText("&Next >");
    help->setText("&Help");
    layout->addWidget(help);
    layout->addStretch(1);
    layout->addWidget(back);
    layout->addWidget(next);
    layout->addWidget(end);
}

// The getters read the live button text, so they return whatever caption was last set, translated
// or not.
QString TWizardBar::BackCaption() const {
    return back->text();
}
QString TWizardBar::NextCaption() const {
    return next->text();
}
QString TWizardBar::HelpCaption() const {
    return help->text();
}
void TWizardBar::SetBackCaption(const QString& text) {
    back->setText(text);
}
void TWizardBar::SetNextCaption(const QString& text) {
    next->setText(text);
}
void TWizardBar::SetHelpCaption(const QString& text) {
    help->setText(text);
}

TWzdForm::TWzdForm(const std::string& programFolder, const std::string& argument, QWidget* parent)
    : QWidget(parent), programFolder_(programFolder) {
    setObjectName("WzdForm");
    // The file name is appended as-is, so programFolder must already end with a separator:
    // "C:\\Vpk\\" gives "C:\\Vpk\\vortipak.ini", while "C:\\Vpk" would give "C:\\Vpkvortipak.ini".
    const std::string settings = programFolder_ + "vortipak.ini";
    // The language object is fully set up before any page exists: its property list, separator,
    // and the language file named by the "lang" key of section "general", which falls back to
    // "French".
    lg_.SetApplication(&tree_);
    lg_.Properties() = language_keys::PropertyList(language_keys::WizardTranslations());
    lg_.SetSeparator(",");
    lg_.SetFN(LanguageFileName(programFolder_, ProfileSection(settings, "general").Text("lang", "French")));
    // Message and button lookups reach the session as lambdas over lg_, so every text it asks for
    // comes from the language file loaded just above.
    session_ = std::make_unique<WizardSession>(
        WizardEnvironment{settings, programFolder_, [this](std::string_view k) { return lg_.MessageText(k); },
                          [this](std::string_view k) { return lg_.ButtonText(k); }});
    // The gate is created before the pages, and its refusal text is in place before any control is
    // gated.
    gate_ = new ui::CommandGate(this);
    gate_->SetRefusalText(Msg("022030"));
    // Order matters: the pages must exist before Translate, and Start and FirstShow prepare the
    // session before any widget is shown or filled from it.
    BuildPages();
    Translate();
    session_->Start(argument);
    session_->FirstShow();
    if (session_->Mode() == WizardMode::Numbered) l3dExclu_->setText(Msg("010120"));
    // The permanent password is the administrator's to allow.
    gate_->SetAllowed(lb3dPass_, AdminLock(settings).Allows('z'));
    // Exactly one of the two date-order actions starts ticked, matching the session's dayFirst.
    jjmm_->setChecked(session_->Values().dayFirst);
    mmjj_->setChecked(!session_->Values().dayFirst);
    hints_->setChecked(session_->Values().hints);
    // QueryFile mode shows P1, P2, the query-file folder labels and LbChg11, and hides the
    // new/modify boxes, the navigation group, P3 and LbChg1. Every other mode shows the reverse
    // set.
    const bool qf = session_->Mode() == WizardMode::QueryFile;
    p1_->setVisible(qf);
    for (QWidget* w : {static_cast<QWidget*>(cbNew_), static_cast<QWidget*>(cbMod_)}) w->setVisible(!qf);
    gbNav_->setVisible(!qf);
    p2_->setVisible(qf);
    p3_->setVisible(!qf);
    for (QLabel* l : dirQfLabels_) l->setVisible(qf);
    lbChg1_->setVisible(!qf);
    lbChg11_->setVisible(qf);
    // The first page comes from the session's start info. Push then fills every control for the
    // first time, since nothing has been pushed before this line.
    ShowPage(session_->StartInfo().firstPage);
    Push();
}

TWzdForm::~TWzdForm() = default;

// An empty key yields an empty string without a lookup, so optional end-page keys can simply be
// left blank.
QString TWzdForm::Msg(std::string_view key) const {
    return key.empty() ? QString() : Q(lg_.MessageText(key));
}

void TWzdForm::Translate() {
    lg_.Translate();
}

// Pages are stacked in call order, so each page's index is its position in BuildPages (paStart 0
// up to paEnd 12). The pa constants used by ShowPage and UpdateBar rely on that order.
QWidget* TWzdForm::AddPage(const char* name) {
    auto* page = new QWidget(book_);
    page->setObjectName(name);
    book_->addWidget(page);
    return page;
}

void TWzdForm::BuildPages() {
    auto* outer = new QVBoxLayout(this);
    book_ = new QStackedWidget(this);
    book_->setObjectName("NoteBook1");
    outer->addWidget(book_, 1);
    bar_ = new TWizardBar(this);
    back_ = bar_->back;
    next_ = bar_->next;
    end_ = bar_->end;
    help_ = bar_->help;
    outer->addWidget(bar_);
    connect(back_, &QPushButton::clicked, this, [this] { BackClick(); });
    connect(next_, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(end_, &QPushButton::clicked, this, [this] { EndClick(); });
    connect(help_, &QPushButton::clicked, this, [this] { About(); });
    // Ticking one box of a pair unticks the other, and unticking ticks it. The echo stops by
    // itself: ticking a sets b off, b's toggled(false) sets a on, and a already is, so no further
    // toggled is emitted. After any click exactly one box of the pair is ticked.
    auto exclusive = [this](QCheckBox* a, QCheckBox* b) {
        connect(a, &QCheckBox::toggled, this, [b](bool on) { b->setChecked(!on); });
        connect(b, &QCheckBox::toggled, this, [a](bool on) { a->setChecked(!on); });
    };
    // Page titles are the label font made bold and two points larger, still wrapping like the
    // other labels.
    auto title = [](QWidget* page, const char* name) {
        QLabel* l = Label(page, name);
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 2);
        l->setFont(f);
        return l;
    };

    // 0 paStart
    {
        QWidget* page = AddPage("paStart");
        auto* v = new QVBoxLayout(page);
        v->addWidget(title(page, "LbStartTop"));
        for (const char* n : {"LbStart2", "LbStart3", "LbStart4"}) v->addWidget(Label(page, n));
        cbNew_ = Check(page, "CbNew");
        cbMod_ = Check(page, "CbMod");
        v->addWidget(cbNew_);
        v->addWidget(cbMod_);
        // P1 holds the query-file choices of the start page; the constructor shows it only in
        // QueryFile mode.
        p1_ = new QWidget(page);
        p1_->setObjectName("P1");
        auto* pv = new QVBoxLayout(p1_);
        pv->setContentsMargins(0, 0, 0, 0);
        for (const char* n : {"LbStart22", "LbStart33", "LbStart44"}) pv->addWidget(Label(p1_, n));
        cbNewVpk_ = Check(p1_, "CbNewvpk");
        cbModVpk_ = Check(p1_, "CbModvpk");
        pv->addWidget(cbNewVpk_);
        pv->addWidget(cbModVpk_);
        v->addWidget(p1_);
        v->addStretch(1);
        exclusive(cbNew_, cbMod_);
        exclusive(cbNewVpk_, cbModVpk_);
    }
    // 1 paChange
    {
        QWidget* page = AddPage("paChange");
        auto* v = new QVBoxLayout(page);
        v->addWidget(title(page, "LbTopChange"));
        lbChg1_ = Label(page, "LbChg1");
        lbChg11_ = Label(page, "LbChg11");
        v->addWidget(lbChg1_);
        v->addWidget(lbChg11_);
        auto* g = new QGridLayout;
        g->addWidget(Label(page, "LbChgData"), 0, 0);
        g->addWidget(Label(page, "LbChgDest"), 1, 0);
        g->addWidget(Label(page, "LbChgComm"), 2, 0);
        fileLabelRep_ = Label(page, "FileLabelRep");
        fileLabelDest_ = Label(page, "FileLabelDest");
        lbComm_ = Label(page, "LbComm");
        g->addWidget(fileLabelRep_, 0, 1);
        g->addWidget(fileLabelDest_, 1, 1);
        g->addWidget(lbComm_, 2, 1);
        g->setColumnStretch(1, 1);
        v->addLayout(g);
        gbNav_ = new QGroupBox(page);
        gbNav_->setObjectName("GBNav");
        auto* nav = new QHBoxLayout(gbNav_);
        // EdNumeroCmd3D is a disabled button placed between the arrows; it is never clicked, and
        // Push writes the session's current number into its text.
        const std::pair<const char*, const char*> buttons[] = {{"Bttn3dTopCmd", "<<"},
                                                               {"Bttn3dDecCmd", "<"},
                                                               {"EdNumeroCmd3D", ""},
                                                               {"Bttn3dIncCmd", ">"},
                                                               {"Bttn3dEndCmd", ">>"}};
        for (const auto& [name, text] : buttons) {
            auto* b = new QPushButton(text, gbNav_);
            b->setObjectName(name);
            nav->addWidget(b);
            if (std::string_view(name) == "EdNumeroCmd3D") {
                b->setEnabled(false);
                edNumero_ = b;
            }
        }
        // Wraps each session navigation in Pull and Push, so edits on the current record reach the
        // session before it moves and the new record's values appear afterwards. The names must
        // match the array above, because findChild returns nullptr for an unknown name.
        auto navigate = [this](const char* name, void (WizardSession::*action)()) {
            connect(findChild<QPushButton*>(name), &QPushButton::clicked, this, [this, action] {
                Pull();
                (session_.get()->*action)();
                Push();
            });
        };
        navigate("Bttn3dTopCmd", &WizardSession::NavigateTop);
        navigate("Bttn3dDecCmd", &WizardSession::NavigatePrevious);
        navigate("Bttn3dIncCmd", &WizardSession::NavigateNext);
        navigate("Bttn3dEndCmd", &WizardSession::NavigateLast);
        v->addWidget(gbNav_);
        p2_ = new QWidget(page);
        p2_->setObjectName("P2");
        auto* p2l = new QHBoxLayout(p2_);
        p2l->setContentsMargins(0, 0, 0, 0);
        edVpkFn_ = new QLineEdit(p2_);
        edVpkFn_->setObjectName("edVpkFn");
        auto* browse = new QPushButton("...", p2_);
        browse->setObjectName("BtnBrwvpk");
        p2l->addWidget(edVpkFn_, 1);
        p2l->addWidget(browse);
        // Pulls first so the session sees the current controls. The dialog opens at the host form
        // of the session's query folder, or with no start folder when that folder has no host
        // path.
        connect(browse, &QPushButton::clicked, this, [this] {
            Pull();
            const auto host = Fs().ToHost(session_->QueryFolder());
            // Msg returns a fresh string, so replace() edits only that copy, turning '|'
            // separators into Qt's ";;" filter separators; a text "A (*.a)|B (*.b)" becomes "A
            // (*.a);;B (*.b)".
            const QString file = QFileDialog::getOpenFileName(this, Msg("010110"), Q(host.value_or("")),
                                                              Msg("010111").replace('|', ";;"));
            // A cancelled dialog returns an empty name, which reaches the session as an empty
            // string.
            session_->QueryFileChosen(file.isEmpty() ? std::string() : S(file));
            Push();
            // Set after Push so this text stays; UpdatePreviews writes FileLabelRep only in
            // Numbered mode, and this browse button lives in P2, which is shown only in QueryFile
            // mode.
            fileLabelRep_->setText(Msg("010115"));
        });
        v->addWidget(p2_);
        cbChange_ = Check(page, "CbChange");
        cbDel_ = Check(page, "CbDel");
        v->addWidget(cbChange_);
        v->addWidget(cbDel_);
        v->addStretch(1);
        exclusive(cbChange_, cbDel_);
    }
    // 2 paDir
    {
        QWidget* page = AddPage("paDir");
        auto* v = new QVBoxLayout(page);
        v->addWidget(title(page, "LbDirTop"));
        v->addWidget(Label(page, "LbDir2"));
        // P3 holds the folder, mask and path/subfolder boxes; the constructor hides it in
        // QueryFile mode, where the dirQfLabels_ below show instead.
        p3_ = new QWidget(page);
        p3_->setObjectName("P3");
        auto* g = new QGridLayout(p3_);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(Label(p3_, "LbDir3"), 0, 0);
        edRepertoire_ = new QLineEdit(p3_);
        edRepertoire_->setObjectName("EdRepertoire");
        g->addWidget(edRepertoire_, 0, 1);
        auto* browse = new QPushButton("...", p3_);
        browse->setObjectName("BttnBrowse");
        connect(browse, &QPushButton::clicked, this, [this] { BttnBrowseClick(); });
        g->addWidget(browse, 0, 2);
        g->addWidget(Label(p3_, "LbDir4"), 1, 0);
        comboWildCar_ = new QComboBox(p3_);
        comboWildCar_->setObjectName("ComboWildCar");
        comboWildCar_->setEditable(true);
        g->addWidget(comboWildCar_, 1, 1, 1, 2);
        cbPath_ = Check(p3_, "CbPath");
        cbSubDir_ = Check(p3_, "CbSubDir");
        g->addWidget(cbPath_, 2, 0, 1, 3);
        g->addWidget(cbSubDir_, 3, 0, 1, 3);
        lbFileRep2Sav_ = Label(p3_, "LbFileRep2Sav");
        g->addWidget(lbFileRep2Sav_, 4, 0, 1, 3);
        g->setColumnStretch(1, 1);
        v->addWidget(p3_);
        for (const char* n : {"LbDir22", "LbDir33", "LbDir44"}) {
            dirQfLabels_.append(Label(page, n));
            v->addWidget(dirQfLabels_.back());
        }
        // In Numbered mode a click goes straight to the exclusion page; in every other mode it
        // opens the include/exclude dialog through L3DExcluClick.
        l3dExclu_ = new ClickLabel(page, "L3DExclu", [this] {
            if (session_->Mode() == WizardMode::Numbered)
                ShowPage(paExclu);
            else
                L3DExcluClick();
        });
        v->addWidget(l3dExclu_);
        v->addStretch(1);
        // textEdited fires only on user typing, never on setText, so the setText in Push does not
        // re-enter this handler. Each keystroke passes the text to the session and then shows the
        // result.
        connect(edRepertoire_, &QLineEdit::textEdited, this, [this](const QString& text) {
            Pull();
            session_->FolderChanged(S(text));
            Push();
        });
        // currentTextChanged also fires on programmatic changes such as SetItems during Push;
        // UpdatePreviews returns early while pushing_ is set.
        connect(comboWildCar_, &QComboBox::currentTextChanged, this, [this] { UpdatePreviews(); });
    }
    // 3 paName
    {
        QWidget* page = AddPage("paName");
        auto* g = new QGridLayout(page);
        g->addWidget(title(page, "LbTopName"), 0, 0, 1, 3);
        g->addWidget(Label(page, "LbName1"), 1, 0);
        edArchiveName_ = new QLineEdit(page);
        edArchiveName_->setObjectName("EdArchiveName");
        g->addWidget(edArchiveName_, 1, 1, 1, 2);
        cbDatePrefix_ = Check(page, "CBDatePrefix");
        cbExe_ = Check(page, "CBExe");
        g->addWidget(cbDatePrefix_, 2, 0, 1, 3);
        g->addWidget(cbExe_, 3, 0, 1, 3);
        g->addWidget(Label(page, "LbName2"), 4, 0);
        comboPath_ = new QComboBox(page);
        comboPath_->setObjectName("ComboPath");
        comboPath_->setEditable(true);
        g->addWidget(comboPath_, 4, 1);
        auto* browse = new QPushButton("...", page);
        browse->setObjectName("Btn3dBrwsDest");
        g->addWidget(browse, 4, 2);
        g->addWidget(Label(page, "LbName3"), 5, 0);
        auto* preview = new QHBoxLayout;
        lbDateZip_ = Label(page, "LbDateZip");
        lbZipExt_ = Label(page, "LbZipExt");
        preview->addWidget(lbDateZip_);
        preview->addWidget(lbZipExt_);
        preview->addStretch(1);
        g->addLayout(preview, 5, 1, 1, 2);
        lbFileDest_ = Label(page, "LbFileDest");
        g->addWidget(lbFileDest_, 6, 0, 1, 3);
        g->setColumnStretch(1, 1);
        g->setRowStretch(7, 1);
        // The name, date and exe boxes and the destination all refresh the previews as they
        // change, before any Pull.
        for (QCheckBox* b : {cbDatePrefix_, cbExe_})
            connect(b, &QCheckBox::toggled, this, [this] { UpdatePreviews(); });
        connect(edArchiveName_, &QLineEdit::textEdited, this, [this] { UpdatePreviews(); });
        connect(comboPath_, &QComboBox::currentTextChanged, this, [this] { UpdatePreviews(); });
        // A chosen host folder becomes its virtual form with a final backslash, e.g. "D:\\Backup"
        // becomes "D:\\Backup\\". A cancelled dialog leaves the text unchanged, but that text is
        // still added to the list when it is not already there.
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString dir = QFileDialog::getExistingDirectory(this, QString());
            if (!dir.isEmpty()) comboPath_->setEditText(Q(AddBackslash(Fs().ToVirtual(S(dir)))));
            if (comboPath_->findText(comboPath_->currentText()) < 0)
                comboPath_->addItem(comboPath_->currentText());
            UpdatePreviews();
        });
    }
    // 4 paZipOpt
    {
        QWidget* page = AddPage("paZipOpt");
        auto* g = new QGridLayout(page);
        g->addWidget(title(page, "LbZipOptTop"), 0, 0, 1, 2);
        cbUpdateZip_ = Check(page, "CBUpdateZip");
        cbPassWord_ = Check(page, "CBPassWord");
        g->addWidget(cbUpdateZip_, 1, 0, 1, 2);
        g->addWidget(cbPassWord_, 2, 0, 1, 2);
        // Clicking opens the permanent-password dialog; OpenPassword checks the gate first.
        lb3dPass_ = new ClickLabel(page, "Lb3dPass", [this] { OpenPassword(); });
        g->addWidget(lb3dPass_, 3, 0, 1, 2);
        auto* opt2 = Label(page, "LbZipOpt2");
        g->addWidget(opt2, 4, 0);
        // The compression level runs from 1 to 9 and the second spin box from 1 to 29; Pull stores
        // them in q.level and q.maxfile.
        edTxComp_ = Spin(page, "EdTxComp", 1, 9);
        g->addWidget(edTxComp_, 4, 1, Qt::AlignLeft);
        auto* opt3 = Label(page, "LbZipOpt3");
        g->addWidget(opt3, 5, 0);
        edArchAge_ = Spin(page, "EdArchAge", 1, 29);
        g->addWidget(edArchAge_, 5, 1, Qt::AlignLeft);
        g->addWidget(Label(page, "LbZipOpt1"), 6, 0, 1, 2);
        editComment_ = new QLineEdit(page);
        editComment_->setObjectName("EditComment");
        g->addWidget(editComment_, 7, 0, 1, 2);
        g->setRowStretch(8, 1);
        g->setColumnStretch(1, 1);
        // Each hint joins three messages on separate lines; eventFilter suppresses all hints while
        // AffichageHint is unticked.
        opt2->setToolTip(Msg("010130") + "\n" + Msg("010131") + "\n" + Msg("010132"));
        opt3->setToolTip(Msg("010135") + "\n" + Msg("010136") + "\n" + Msg("010137"));
    }
    // 5 paAdd
    {
        QWidget* page = AddPage("paAdd");
        auto* v = new QVBoxLayout(page);
        v->addWidget(title(page, "LbAddTop"));
        v->addWidget(Label(page, "LbAdd1"));
        listBox2_ = new QListWidget(page);
        listBox2_->setObjectName("ListBox2");
        v->addWidget(listBox2_, 1);
        v->addWidget(Label(page, "LbAdd2"));
        listBox3_ = new QListWidget(page);
        listBox3_->setObjectName("ListBox3");
        v->addWidget(listBox3_, 1);
        v->addWidget(Label(page, "LbAdd3"));
        // Clicking an item copies its text into the list's own hint, so an entry wider than the
        // list can be read in full.
        for (QListWidget* list : {listBox2_, listBox3_})
            connect(list, &QListWidget::itemClicked, list,
                    [list](QListWidgetItem* item) { list->setToolTip(item->text()); });
    }
    // 6 paExclu
    {
        QWidget* page = AddPage("paExclu");
        auto* g = new QGridLayout(page);
        g->addWidget(title(page, "LbExcTop"), 0, 0, 1, 4);
        g->addWidget(Label(page, "LbExc1"), 1, 0, 1, 4);
        comboExclu_ = new QComboBox(page);
        comboExclu_->setObjectName("ComboExclu");
        comboExclu_->setEditable(true);
        g->addWidget(comboExclu_, 2, 0);
        auto* clear = new QPushButton("-", page);
        clear->setObjectName("Bttn3DDelComboExclu");
        g->addWidget(clear, 2, 3);
        g->addWidget(Label(page, "LbExc2"), 3, 0, 1, 4);
        listBox1_ = new QListWidget(page);
        listBox1_->setObjectName("ListBox1");
        g->addWidget(listBox1_, 4, 0, 1, 4);
        g->setColumnStretch(0, 1);
        // Pulls first so the combo text and the current exclusions are in the session. The text is
        // added to the exclusion list. When PatternAcceptable accepts it, a copy of the history
        // with that text set goes through AddToHistory, and the resulting entries replace the
        // session's history.
        auto* addLabel = new ClickLabel(page, "Lb3DAddexclu", [this] {
            Pull();
            const std::string text = S(comboExclu_->currentText());
            AddPattern(session_->Values().query.exclu, text);
            if (PatternAcceptable(text)) {
                session_->PatternHistory().SetText(text);
                session_->PatternHistory().SetEntries([&] {
                    HistoryList h = session_->PatternHistory();
                    AddToHistory(h);
                    return h.Entries();
                }());
            }
            Push();
        });
        addLabel->setText(">>>");
        // The row indexes q.exclu directly because Push lists q.exclu in order. Row -1 (no
        // selection) or a row past the end removes nothing.
        auto* removeLabel = new ClickLabel(page, "Lb3DRemovExclu", [this] {
            Pull();
            const int row = listBox1_->currentRow();
            auto& list = session_->Values().query.exclu;
            if (row >= 0 && row < static_cast<int>(list.size())) list.erase(list.begin() + row);
            Push();
        });
        removeLabel->setText("<<<");
        g->addWidget(addLabel, 2, 1);
        g->addWidget(removeLabel, 2, 2);
        // Empties only the pattern history and the combo, then resets the edit text to "*.TMP";
        // the exclusion list itself is left untouched.
        connect(clear, &QPushButton::clicked, this, [this] {
            session_->PatternHistory().SetEntries({});
            comboExclu_->clear();
            comboExclu_->setEditText("*.TMP");
        });
    }
    // 7 paExe
    {
        QWidget* page = AddPage("paExe");
        auto* g = new QGridLayout(page);
        g->addWidget(title(page, "LbExeTop"), 0, 0, 1, 2);
        g->addWidget(Label(page, "LbExe1"), 1, 0, 1, 2);
        // Push sets only this combo's edit text, never its items, so its list holds only folders
        // added through its browse button in this session.
        comboDefDirExtr_ = new QComboBox(page);
        comboDefDirExtr_->setObjectName("ComboDefDirExtr");
        comboDefDirExtr_->setEditable(true);
        g->addWidget(comboDefDirExtr_, 2, 0);
        auto* browse = new QPushButton("...", page);
        browse->setObjectName("Bttn3dBrowseDefExtract");
        g->addWidget(browse, 2, 1);
        g->addWidget(Label(page, "LbExe2"), 3, 0, 1, 2);
        cbForceOverWrite_ = Check(page, "CBForceOverWrite");
        cbSuccesMsg_ = Check(page, "CbSuccesMsg");
        cbAutoRun_ = Check(page, "CbAutoRun");
        cbAskFiles_ = Check(page, "CbAskFiles");
        int row = 4;
        for (QCheckBox* b : {cbForceOverWrite_, cbSuccesMsg_, cbAutoRun_, cbAskFiles_})
            g->addWidget(b, row++, 0, 1, 2);
        g->addWidget(Label(page, "LbExe3"), row++, 0, 1, 2);
        g->setRowStretch(row, 1);
        g->setColumnStretch(0, 1);
        // Same pattern as the destination browse: a virtual path with a final backslash, added to
        // the list when absent, but with no preview to refresh.
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString dir = QFileDialog::getExistingDirectory(this, QString());
            if (!dir.isEmpty()) comboDefDirExtr_->setEditText(Q(AddBackslash(Fs().ToVirtual(S(dir)))));
            if (comboDefDirExtr_->findText(comboDefDirExtr_->currentText()) < 0)
                comboDefDirExtr_->addItem(comboDefDirExtr_->currentText());
        });
    }
    // 8 paMsg
    {
        QWidget* page = AddPage("paMsg");
        auto* g = new QGridLayout(page);
        g->addWidget(title(page, "LbMsgTop"), 0, 0, 1, 3);
        g->addWidget(Label(page, "LbMsg1"), 1, 0);
        edTitre_ = new QLineEdit(page);
        edTitre_->setObjectName("EdTitre");
        g->addWidget(edTitre_, 1, 1, 1, 2);
        g->addWidget(Label(page, "LbMsg2"), 2, 0);
        iconEdit_ = new QLineEdit(page);
        iconEdit_->setObjectName("IconEdit");
        g->addWidget(iconEdit_, 2, 1);
        auto* browse = new QPushButton("...", page);
        browse->setObjectName("BrowseIco");
        g->addWidget(browse, 2, 2);
        // The icon index wraps, so stepping down from 0 goes to 32767 and stepping up from 32767
        // goes back to 0.
        iconIndexEdit_ = Spin(page, "IconIndexEdit", 0, 32767);
        iconIndexEdit_->setWrapping(true);
        g->addWidget(iconIndexEdit_, 3, 1, Qt::AlignLeft);
        image2_ = Label(page, "Image2");
        image2_->setFixedSize(32, 32);
        g->addWidget(image2_, 3, 2);
        cbSfxMsg_ = Check(page, "CbSFXMsg");
        g->addWidget(cbSfxMsg_, 4, 0, 1, 3);
        g->addWidget(Label(page, "LbMsg3"), 5, 0);
        edMsgSfx_ = new QLineEdit(page);
        edMsgSfx_->setObjectName("EdMsgSfx");
        g->addWidget(edMsgSfx_, 5, 1, 1, 2);
        cbOkEsc_ = Check(page, "CbOkEsc");
        cbYesNo_ = Check(page, "CbYesNo");
        g->addWidget(cbOkEsc_, 6, 0, 1, 2);
        g->addWidget(cbYesNo_, 7, 0, 1, 2);
        btnMsg_ = new QPushButton(page);
        btnMsg_->setObjectName("BtnMsg");
        g->addWidget(btnMsg_, 6, 2, 2, 1);
        g->setRowStretch(8, 1);
        g->setColumnStretch(1, 1);
        // Enables the message text, the test button and both box choices only while the SFX
        // message is ticked; Push sets the same state directly.
        connect(cbSfxMsg_, &QCheckBox::toggled, this, [this](bool on) {
            for (QWidget* w : {static_cast<QWidget*>(edMsgSfx_), static_cast<QWidget*>(btnMsg_),
                               static_cast<QWidget*>(cbYesNo_), static_cast<QWidget*>(cbOkEsc_)})
                w->setEnabled(on);
        });
        // Builds the handler for either box. During a Push it does nothing, so that Push's own
        // setChecked calls do not recompute the type. On a real click, MessageBoxTypeAfterClick
        // gives the new type, and Push then re-derives both ticks from it through MessageBoxBoxes.
        auto boxClick = [this](bool okEsc) {
            return [this, okEsc](bool ticked) {
                if (pushing_) return;
                int& type = session_->Values().query.iboxmsg;
                type = MessageBoxTypeAfterClick(type, okEsc, ticked);
                Push();
            };
        };
        connect(cbOkEsc_, &QCheckBox::toggled, this, boxClick(true));
        connect(cbYesNo_, &QCheckBox::toggled, this, boxClick(false));
        // Previews the SFX message with the current title and text: type 2 shows OK and Cancel,
        // type 3 Yes and No, and any other value OK alone. Plain-text format shows the message
        // literally.
        connect(btnMsg_, &QPushButton::clicked, this, [this] {
            const int type = session_->Values().query.iboxmsg;
            QMessageBox box(QMessageBox::Question, edTitre_->text(), edMsgSfx_->text(),
                            type == 2   ? QMessageBox::Ok | QMessageBox::Cancel
                            : type == 3 ? QMessageBox::Yes | QMessageBox::No
                                        : QMessageBox::Ok,
                            this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
        });
        // A new icon file resets the index to 0 and enables the index only when IconIndexEnabled
        // says the file takes one. A cancelled dialog changes nothing.
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString file =
                QFileDialog::getOpenFileName(this, QString(), QString(), Msg("010112").replace('|', ";;"));
            if (file.isEmpty()) return;
            iconEdit_->setText(Q(Fs().ToVirtual(S(file))));
            iconIndexEdit_->setValue(0);
            iconIndexEdit_->setEnabled(IconIndexEnabled(S(iconEdit_->text())));
        });
    }
    // 9 paRunFile
    {
        QWidget* page = AddPage("paRunFile");
        auto* g = new QGridLayout(page);
        g->addWidget(title(page, "LbRunTop"), 0, 0, 1, 2);
        int row = 1;
        for (const char* n : {"LbRun1", "LbRun2", "LbRun3"}) g->addWidget(Label(page, n), row++, 0, 1, 2);
        cbRunAFile_ = Check(page, "CbRunAFile");
        g->addWidget(cbRunAFile_, row++, 0, 1, 2);
        edCmdLn_ = new QLineEdit(page);
        edCmdLn_->setObjectName("EDCmdLn");
        g->addWidget(edCmdLn_, row, 0);
        btnBrwse_ = new QPushButton("...", page);
        btnBrwse_->setObjectName("BtnBrwse");
        g->addWidget(btnBrwse_, row++, 1);
        for (const char* n : {"LbRun4", "LbRun5", "LbRun6", "LbRun7"})
            g->addWidget(Label(page, n), row++, 0, 1, 2);
        g->setRowStretch(row, 1);
        g->setColumnStretch(0, 1);
        connect(cbRunAFile_, &QCheckBox::toggled, this, [this](bool on) {
            edCmdLn_->setEnabled(on);
            btnBrwse_->setEnabled(on);
        });
        // Starts in the host form of the folder typed on paDir, read from the edit rather than the
        // session. The chosen file is made relative to that folder, and an empty result leaves the
        // command line as it was.
        connect(btnBrwse_, &QPushButton::clicked, this, [this] {
            const auto folder = Fs().ToHost(S(edRepertoire_->text()));
            const QString file = QFileDialog::getOpenFileName(this, QString(), Q(folder.value_or("")));
            if (file.isEmpty()) return;
            const std::string relative = RunFileRelative(S(edRepertoire_->text()), Fs().ToVirtual(S(file)));
            if (!relative.empty()) edCmdLn_->setText(Q(relative));
        });
    }
    // 10 paTime
    {
        QWidget* page = AddPage("paTime");
        auto* g = new QGridLayout(page);
        cbVpkRun_ = Check(page, "CbVpkRun");
        g->addWidget(cbVpkRun_, 0, 0, 1, 4);
        g->addWidget(Label(page, "LbTime1"), 1, 0, 1, 4);
        checkBox8_ = Check(page, "CheckBox8");
        g->addWidget(checkBox8_, 2, 0, 1, 4);
        // Each button group makes its own radios mutually exclusive, keeping the day rule (every
        // day, week days, period) apart from the time rule (once, each).
        auto* dayGroup = new QButtonGroup(page);
        rbAllDay_ = new QRadioButton(page);
        rbAllDay_->setObjectName("RBttnAllDay");
        rbDayWeek_ = new QRadioButton(page);
        rbDayWeek_->setObjectName("RBttnAtDayWeek");
        rbPeriod_ = new QRadioButton(page);
        rbPeriod_->setObjectName("RBttnAtPeriod");
        for (QRadioButton* r : {rbAllDay_, rbDayWeek_, rbPeriod_}) dayGroup->addButton(r);
        g->addWidget(rbAllDay_, 3, 0, 1, 4);
        g->addWidget(rbDayWeek_, 4, 0, 1, 4);
        auto* daysRow = new QGridLayout;
        // The seven day boxes are named CheckBox1 to CheckBox7 and sit four to a row: d / 4 is the
        // row and d % 4 the column, so days 0–3 fill row 0 and days 4–6 fill row 1. Index d is
        // also weekDays[d].
        for (int d = 0; d < 7; ++d) {
            days_[d] = Check(page, ("CheckBox" + std::to_string(d + 1)).c_str());
            daysRow->addWidget(days_[d], d / 4, d % 4);
        }
        g->addLayout(daysRow, 5, 0, 1, 4);
        g->addWidget(rbPeriod_, 6, 0);
        comboBox1_ = new QComboBox(page);
        comboBox1_->setObjectName("ComboBox1");
        // The entries "1" to "44" sit at indexes 0 to 43; Pull stores index + 1 as monthItem, and
        // Push clamps monthItem to 1–44 before subtracting 1.
        for (int i = 1; i <= 44; ++i) comboBox1_->addItem(QString::number(i));
        g->addWidget(comboBox1_, 6, 1, 1, 3);
        timeGroup_ = new QGroupBox(page);
        timeGroup_->setObjectName("GroupBox4");
        auto* tg = new QGridLayout(timeGroup_);
        auto* timeButtons = new QButtonGroup(page);
        rbOnce_ = new QRadioButton(timeGroup_);
        rbOnce_->setObjectName("RbttnTimeOnceAt");
        rbEach_ = new QRadioButton(timeGroup_);
        rbEach_->setObjectName("RBttnEachTime");
        timeButtons->addButton(rbOnce_);
        timeButtons->addButton(rbEach_);
        // Pair i maps to the schedule as Pull reads it: 0 once, 1 end, 2 start, 3 interval.
        const char* names[4][2] = {
            {"EdHour1", "EdMinu1"}, {"EdHour2", "EdMinu2"}, {"EdHour3", "EdMinu3"}, {"EdHour4", "EdMinu4"}};
        for (int i = 0; i < 4; ++i) {
            hour_[i] = Spin(timeGroup_, names[i][0], 0, 23);
            minute_[i] = Spin(timeGroup_, names[i][1], 0, 59);
            for (QSpinBox* s : {hour_[i], minute_[i]}) {
                // Read-only edits: the values change through the arrows only.
                s->findChild<QLineEdit*>()->setReadOnly(true);
                s->setWrapping(true);
            }
        }
        // Builds one "hour : minute" row for pair i. The rows below show pair 0 beside Once, pair
        // 3 (interval) beside Each, pair 2 (start) beside Label9 and pair 1 (end) beside Label10.
        auto time = [&](int i) {
            auto* h = new QHBoxLayout;
            h->addWidget(hour_[i]);
            h->addWidget(Label(timeGroup_, "", " : "));
            h->addWidget(minute_[i]);
            h->addStretch(1);
            return h;
        };
        tg->addWidget(rbOnce_, 0, 0);
        tg->addLayout(time(0), 0, 1);
        tg->addWidget(rbEach_, 1, 0);
        tg->addLayout(time(3), 1, 1);
        tg->addWidget(Label(timeGroup_, "Label9"), 2, 0);
        tg->addLayout(time(2), 2, 1);
        tg->addWidget(Label(timeGroup_, "Label10"), 3, 0);
        tg->addLayout(time(1), 3, 1);
        g->addWidget(timeGroup_, 7, 0, 1, 4);
        cbMini_ = Check(page, "CbMini");
        checkBox9_ = Check(page, "CheckBox9");
        checkBox9_->setText("Attendre fin");
        g->addWidget(cbMini_, 8, 0, 1, 2);
        g->addWidget(checkBox9_, 8, 2, 1, 2);
        g->setRowStretch(9, 1);
        // The schedule switch and every radio re-run the enabling rules; the day boxes are left
        // out because they do not affect enabling.
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{cbVpkRun_, rbAllDay_, rbDayWeek_,
                                                                          rbPeriod_, rbOnce_, rbEach_})
            connect(b, &QAbstractButton::toggled, this, [this] { UpdateScheduleEnabling(); });
    }
    // 11 paOther
    {
        QWidget* page = AddPage("paOther");
        auto* g = new QGridLayout(page);
        g->addWidget(title(page, "LbOtherTop"), 0, 0, 1, 2);
        g->addWidget(Label(page, "LbOther1"), 1, 0, 1, 2);
        cbAutoClose_ = Check(page, "CbAutoClose");
        cbEject_ = Check(page, "CbEject");
        cbQuitOs_ = Check(page, "CbQuitOS");
        g->addWidget(cbAutoClose_, 2, 0, 1, 2);
        g->addWidget(cbEject_, 3, 0, 1, 2);
        g->addWidget(cbQuitOs_, 4, 0, 1, 2);
        g->addWidget(Label(page, "LbOther2"), 5, 0);
        // The timeout spin box runs from 1 to 60 and is stored as timeoutSec.
        edTimeOut_ = Spin(page, "edTimeOut", 1, 60);
        g->addWidget(edTimeOut_, 5, 1, Qt::AlignLeft);
        g->setRowStretch(6, 1);
        g->setColumnStretch(1, 1);
    }
    // 12 paEnd
    {
        QWidget* page = AddPage("paEnd");
        auto* v = new QVBoxLayout(page);
        v->addWidget(title(page, "LbEndTop"));
        lbEnd2_ = Label(page, "LbEnd2");
        lbEnd2Bis_ = Label(page, "LbEnd2Bis");
        lbEnd3_ = Label(page, "LbEnd3");
        for (QLabel* l : {lbEnd2_, lbEnd2Bis_, lbEnd3_}) v->addWidget(l);
        // endQfLabels_[0] is LbEnd22, shown together with P5; endQfLabels_[1] is LbEnd33, shown
        // together with FLbvpk (see Push).
        endQfLabels_.append(Label(page, "LbEnd22"));
        v->addWidget(endQfLabels_.back());
        p5_ = new QWidget(page);
        p5_->setObjectName("P5");
        auto* p5 = new QHBoxLayout(p5_);
        p5->setContentsMargins(0, 0, 0, 0);
        edVpkName_ = new QLineEdit(p5_);
        edVpkName_->setObjectName("EdVpkName");
        p5->addWidget(edVpkName_, 1);
        p5->addWidget(Label(p5_, "LbVpkExt", ".VPK"));
        v->addWidget(p5_);
        // Updates the session's vpk name and the path label directly, without a full Pull and
        // Push, so typing here leaves every other control alone.
        connect(edVpkName_, &QLineEdit::textEdited, this, [this](const QString& text) {
            session_->Values().vpkName = S(text);
            fLbvpk_->setText(Q(session_->QueryFilePath()));
        });
        endQfLabels_.append(Label(page, "LbEnd33"));
        v->addWidget(endQfLabels_.back());
        fLbvpk_ = Label(page, "FLbvpk");
        v->addWidget(fLbvpk_);
        v->addWidget(Label(page, "LbEnd44"));
        // The three step labels are bold; UpdateStepLabels sets their text and colour from the
        // session's end-page state.
        const char* steps[3] = {"DRLabel1", "DRLabel2", "DRLabel3"};
        for (int i = 0; i < 3; ++i) {
            drLabel_[i] = Label(page, steps[i]);
            QFont f = drLabel_[i]->font();
            f.setBold(true);
            drLabel_[i]->setFont(f);
            v->addWidget(drLabel_[i]);
        }
        v->addStretch(1);
    }
    // Every 300 ms the blink phase flips and the step labels are recoloured; only UpdateStepLabels
    // starts and stops this timer.
    blink_ = new QTimer(this);
    blink_->setInterval(300);
    connect(blink_, &QTimer::timeout, this, [this] {
        blinkOn_ = !blinkOn_;
        UpdateStepLabels();
    });

    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu1");
    auto* formatDate = popup_->addMenu(QString());
    formatDate->setObjectName("FormatDate");
    formatDate->menuAction()->setObjectName("FormatDateAction");
    jjmm_ = formatDate->addAction(QString());
    jjmm_->setObjectName("JJMM");
    mmjj_ = formatDate->addAction(QString());
    mmjj_->setObjectName("MMJJ");
    for (QAction* a : {jjmm_, mmjj_}) {
        a->setCheckable(true);
        // Either action swaps the order in the session, then both ticks are reset from dayFirst.
        // This overrides the check state Qt toggled on the clicked action, so exactly one stays
        // ticked.
        connect(a, &QAction::triggered, this, [this] {
            session_->SwapDateOrder();
            jjmm_->setChecked(session_->Values().dayFirst);
            mmjj_->setChecked(!session_->Values().dayFirst);
            UpdatePreviews();
        });
    }
    // The captions are rebuilt each time the submenu opens, so they follow the current language
    // texts.
    connect(formatDate, &QMenu::aboutToShow, this, [this] {
        jjmm_->setText(Q(DayMonthCaption(lg_.MessageText("000115"), lg_.MessageText("000120"))));
        mmjj_->setText(Q(MonthDayCaption(lg_.MessageText("000125"), lg_.MessageText("000120"))));
    });
    // The AffichageHint tick is read by eventFilter on every hint event.
    hints_ = popup_->addAction(QString());
    hints_->setObjectName("AffichageHint");
    hints_->setCheckable(true);
    setMinimumSize(520, 440);
    // The filter is installed on the whole application because hint events go to the widget under
    // the cursor, not to this window; eventFilter then narrows them to this window's widgets.
    qApp->installEventFilter(this);
}

// Pulls first so the session holds the folder as typed; a non-empty folder becomes the chooser's
// starting selection.
void TWzdForm::BttnBrowseClick() {
    Pull();
    TChoixRepDlg chooser(lg_, programFolder_, this);
    const std::string current = session_->Values().query.data;
    if (!current.empty()) chooser.SetFolder(current);
    // Esc and the close box cancel: the folder box keeps its text.
    const bool chosen = chooser.exec() == QDialog::Accepted && !chooser.Folder().empty();
    // Only an accepted, non-empty choice reaches the session; Push runs either way and shows the
    // session's folder.
    if (chosen) session_->FolderChanged(chooser.Folder());
    Push();
    ShowPage(PageIndex());  // the chooser's translation pass went over this window's title too
}

// Pulls first so the current path and subfolder boxes go into the dialog along with the include
// and exclude lists and the mask history.
void TWzdForm::L3DExcluClick() {
    Pull();
    WizardValues& v = session_->Values();
    TAddForm add(lg_, session_->MaskHistory(), this);
    add.Load(v.includes, v.excludes, {v.query.storepath, v.query.subdir});
    add.exec();
    // Closing it whichever way keeps what was built, as the lists show it.
    v.includes = add.Model().Includes();
    v.excludes = add.Model().Excludes();
    v.query.storepath = add.Boxes().storePaths;
    v.query.subdir = add.Boxes().subDirs;
    Push();
    // The add page follows so the updated include and exclude lists are in view.
    ShowPage(paAdd);
}

int TWzdForm::PageIndex() const {
    return book_->currentIndex();
}

void TWzdForm::ShowPage(int page) {
    book_->setCurrentIndex(page);
    // Every page change sets the title, except on the page that has none.
    const std::string_view key = PageTitleKey(page, session_->Mode());
    if (!key.empty()) setWindowTitle(Msg(key));
    UpdateBar();
}

// Back is off on the first page and Next on the last. On paEnd, the End caption depends on whether
// the session has finished; on every other page it is the bar's abort caption.
void TWzdForm::UpdateBar() {
    const int page = PageIndex();
    back_->setEnabled(page > paStart);
    next_->setEnabled(page < paEnd);
    const EndPageState& e = session_->EndPage();
    if (page == paEnd)
        end_->setText(session_->Finished() ? Msg(e.abortCaption) : Msg(e.readyCaption));
    else
        end_->setText(bar_->AbortCaption());
}

// The session picks the target page from the current one, so Next may skip pages. ShowPage runs
// before Push so the bar and title match the new page.
void TWzdForm::NextClick() {
    if (PageIndex() >= paEnd) return;
    Pull();
    const int target = session_->ChangePage(PageIndex(), Direction::Next);
    ShowPage(target);
    Push();
}

void TWzdForm::BackClick() {
    if (PageIndex() <= paStart) return;
    Pull();
    const int target = session_->ChangePage(PageIndex(), Direction::Back);
    ShowPage(target);
    Push();
}

// A Close outcome sets closeAccepted_ so closeEvent skips the confirmation. Otherwise the window
// moves to the page the session names, if that index is non-negative, and then refreshes.
void TWzdForm::EndClick() {
    Pull();
    const EndOutcome outcome = session_->EndButton(PageIndex());
    if (outcome == EndOutcome::Close) {
        closeAccepted_ = true;
        close();
        return;
    }
    if (session_->PageAfterEnd() >= 0) ShowPage(session_->PageAfterEnd());
    Push();
}

// Returns at once while a Push is running, since a signal fired inside Push would otherwise copy
// half-updated controls over the session.
void TWzdForm::Pull() {
    if (pushing_) return;
    WizardValues& v = session_->Values();
    QueryRecord& q = v.query;
    session_->cbNew = cbNew_->isChecked();
    session_->cbMod = cbMod_->isChecked();
    session_->cbNewVpk = cbNewVpk_->isChecked();
    session_->cbModVpk = cbModVpk_->isChecked();
    session_->cbChange = cbChange_->isChecked();
    session_->cbDel = cbDel_->isChecked();
    v.vpkBox = S(edVpkFn_->text());
    q.data = S(edRepertoire_->text());
    q.filter = S(comboWildCar_->currentText());
    q.storepath = cbPath_->isChecked();
    q.subdir = cbSubDir_->isChecked();
    q.arch = S(edArchiveName_->text());
    q.date = cbDatePrefix_->isChecked();
    q.sfx = cbExe_->isChecked();
    q.dest = S(comboPath_->currentText());
    q.update = cbUpdateZip_->isChecked();
    q.pass = cbPassWord_->isChecked();
    q.level = edTxComp_->value();
    q.maxfile = edArchAge_->value();
    q.note = S(editComment_->text());
    q.spath = S(comboDefDirExtr_->currentText());
    q.sow = cbForceOverWrite_->isChecked();
    q.endmsg = cbSuccesMsg_->isChecked();
    q.autorun = cbAutoRun_->isChecked();
    q.chglst = cbAskFiles_->isChecked();
    q.stitre = S(edTitre_->text());
    q.iconame = S(iconEdit_->text());
    q.icoIndex = iconIndexEdit_->value();
    q.msgsfx = cbSfxMsg_->isChecked();
    q.smsg = S(edMsgSfx_->text());
    q.runfile = cbRunAFile_->isChecked();
    q.scmd = S(edCmdLn_->text());
    v.scheduled = cbVpkRun_->isChecked();
    ScheduleSettings& s = v.schedule;
    s.active = checkBox8_->isChecked();
    // The first ticked radio decides the day rule, and no ticked radio reads as EveryDay; the time
    // rule likewise reads as Once unless Each is ticked.
    s.dayRule = rbDayWeek_->isChecked()  ? DayRule::WeekDays
                : rbPeriod_->isChecked() ? DayRule::Monthly
                                         : DayRule::EveryDay;
    for (int d = 0; d < 7; ++d) s.weekDays[d] = days_[d]->isChecked();
    // The combo index is zero-based and monthItem one-based: index 0 is item 1.
    s.monthItem = comboBox1_->currentIndex() + 1;
    s.timeRule = rbEach_->isChecked() ? TimeRule::Repeated : TimeRule::Once;
    s.once = {hour_[0]->value(), minute_[0]->value()};
    s.end = {hour_[1]->value(), minute_[1]->value()};
    s.start = {hour_[2]->value(), minute_[2]->value()};
    s.interval = {hour_[3]->value(), minute_[3]->value()};
    s.background = cbMini_->isChecked();
    s.wait = checkBox9_->isChecked();
    q.autoclose = cbAutoClose_->isChecked();
    q.eject = cbEject_->isChecked();
    q.qw95 = cbQuitOs_->isChecked();
    v.timeoutSec = edTimeOut_->value();
    v.vpkName = S(edVpkName_->text());
    v.hints = hints_->isChecked();
    // The three histories take the current edit texts, so later session calls see what is typed in
    // the combos.
    session_->DestinationHistory().SetText(q.dest);
    session_->MaskHistory().SetText(q.filter);
    session_->PatternHistory().SetText(S(comboExclu_->currentText()));
}

// Sets pushing_ first, so every signal raised by the setters below is ignored by Pull,
// UpdatePreviews and the message-box handlers.
void TWzdForm::Push() {
    pushing_ = true;
    const WizardValues& v = session_->Values();
    const QueryRecord& q = v.query;
    cbNew_->setChecked(session_->cbNew);
    cbMod_->setChecked(session_->cbMod);
    cbNewVpk_->setChecked(session_->cbNewVpk);
    cbModVpk_->setChecked(session_->cbModVpk);
    cbChange_->setChecked(session_->cbChange);
    cbDel_->setChecked(session_->cbDel);
    edVpkFn_->setText(Q(v.vpkBox));
    edNumero_->setText(QString::number(session_->CurrentNumber()));
    edRepertoire_->setText(Q(q.data));
    // The items are refilled first, then the edit text is set to the session value, because
    // SetItems would otherwise restore the old typed text.
    SetItems(comboWildCar_, session_->MaskHistory());
    comboWildCar_->setEditText(Q(q.filter));
    cbPath_->setChecked(q.storepath);
    cbSubDir_->setChecked(q.subdir);
    edArchiveName_->setText(Q(q.arch));
    cbDatePrefix_->setChecked(q.date);
    cbExe_->setChecked(q.sfx);
    SetItems(comboPath_, session_->DestinationHistory());
    comboPath_->setEditText(Q(q.dest));
    cbUpdateZip_->setChecked(q.update);
    cbPassWord_->setChecked(q.pass);
    edTxComp_->setValue(q.level);
    edArchAge_->setValue(q.maxfile);
    editComment_->setText(Q(q.note));
    listBox2_->clear();
    // Include entries are shown only up to their "<>" marker: "C:\\A\\*.*<>x" shows as
    // "C:\\A\\*.*". An entry without the marker gets npos from find and shows whole.
    for (const std::string& e : v.includes) listBox2_->addItem(Q(e.substr(0, e.find("<>"))));
    listBox3_->clear();
    for (const std::string& e : v.excludes) listBox3_->addItem(Q(e));
    SetItems(comboExclu_, session_->PatternHistory());
    // An empty pattern edit is refilled from the history's text.
    if (comboExclu_->currentText().isEmpty()) comboExclu_->setEditText(Q(session_->PatternHistory().Text()));
    listBox1_->clear();
    for (const std::string& e : q.exclu) listBox1_->addItem(Q(e));
    comboDefDirExtr_->setEditText(Q(q.spath));
    cbForceOverWrite_->setChecked(q.sow);
    cbSuccesMsg_->setChecked(q.endmsg);
    cbAutoRun_->setChecked(q.autorun);
    cbAskFiles_->setChecked(q.chglst);
    edTitre_->setText(Q(q.stitre));
    iconEdit_->setText(Q(q.iconame));
    iconIndexEdit_->setValue(q.icoIndex);
    iconIndexEdit_->setEnabled(IconIndexEnabled(q.iconame));
    UpdateIcon();
    cbSfxMsg_->setChecked(q.msgsfx);
    edMsgSfx_->setText(Q(q.smsg));
    const MessageBoxChoice boxes = MessageBoxBoxes(q.iboxmsg);
    cbOkEsc_->setChecked(boxes.okEsc);
    cbYesNo_->setChecked(boxes.yesNo);
    // Enabling is set here as well as in the toggled handler, because setChecked emits no toggled
    // when the state does not change.
    for (QWidget* w : {static_cast<QWidget*>(edMsgSfx_), static_cast<QWidget*>(btnMsg_),
                       static_cast<QWidget*>(cbYesNo_), static_cast<QWidget*>(cbOkEsc_)})
        w->setEnabled(q.msgsfx);
    cbRunAFile_->setChecked(q.runfile);
    edCmdLn_->setText(Q(q.scmd));
    edCmdLn_->setEnabled(q.runfile);
    btnBrwse_->setEnabled(q.runfile);
    const ScheduleSettings& s = v.schedule;
    cbVpkRun_->setChecked(v.scheduled);
    checkBox8_->setChecked(s.active);
    rbAllDay_->setChecked(s.dayRule == DayRule::EveryDay);
    rbDayWeek_->setChecked(s.dayRule == DayRule::WeekDays);
    rbPeriod_->setChecked(s.dayRule == DayRule::Monthly);
    for (int d = 0; d < 7; ++d) days_[d]->setChecked(s.weekDays[d]);
    // Out-of-range values are clamped before indexing: 0 selects item 1 and 50 selects item 44.
    comboBox1_->setCurrentIndex(std::clamp(s.monthItem, 1, 44) - 1);
    rbOnce_->setChecked(s.timeRule == TimeRule::Once);
    rbEach_->setChecked(s.timeRule == TimeRule::Repeated);
    // Same order as Pull reads the pairs: once, end, start, interval.
    const ClockTime times[4] = {s.once, s.end, s.start, s.interval};
    for (int i = 0; i < 4; ++i) {
        hour_[i]->setValue(times[i].hour);
        minute_[i]->setValue(times[i].minute);
    }
    cbMini_->setChecked(s.background);
    checkBox9_->setChecked(s.wait);
    cbAutoClose_->setChecked(q.autoclose);
    cbEject_->setChecked(q.eject);
    cbQuitOs_->setChecked(q.qw95);
    edTimeOut_->setValue(v.timeoutSec);
    edVpkName_->setText(Q(v.vpkName));
    fLbvpk_->setText(Q(session_->QueryFilePath()));
    l3dExclu_->setText(Msg(v.exclusionLabelKey));
    const EndPageState& e = session_->EndPage();
    lbEnd2_->setText(Msg(e.lbEnd2));
    lbEnd2Bis_->setText(Msg(e.lbEnd2Bis));
    lbEnd3_->setText(Msg(e.lbEnd3));
    // LbEnd2Bis appears only in Numbered mode, and only when the end-page state asks for it.
    lbEnd2Bis_->setVisible(e.showLbEnd2Bis && session_->Mode() == WizardMode::Numbered);
    const bool qf = session_->Mode() == WizardMode::QueryFile;
    p5_->setVisible(qf && e.showP5);
    fLbvpk_->setVisible(qf && (e.showFLbvpk || e.showP5));
    endQfLabels_[0]->setVisible(qf && e.showP5);
    endQfLabels_[1]->setVisible(qf && (e.showFLbvpk || e.showP5));
    // Both calls run while pushing_ is still set; they touch only texts, colours and enabled
    // states, never session values.
    UpdateStepLabels();
    UpdateScheduleEnabling();
    // Cleared before UpdatePreviews because that method returns early while pushing_ is set.
    pushing_ = false;
    UpdatePreviews();
    UpdateBar();
}

// Works on a copy of the query record with the live control values laid over it, so the previews
// follow typing before any Pull, and the session is not changed.
void TWzdForm::UpdatePreviews() {
    if (pushing_) return;
    QueryRecord q = session_->Values().query;
    q.arch = S(edArchiveName_->text());
    q.dest = S(comboPath_->currentText());
    q.sfx = cbExe_->isChecked();
    q.date = cbDatePrefix_->isChecked();
    const bool dayFirst = session_->Values().dayFirst;
    const QString folder = Q(
        FolderPreview(S(edRepertoire_->text()), S(comboWildCar_->currentText()), lg_.MessageText("000001")));
    lbFileRep2Sav_->setText(folder);
    // FileLabelRep shows the folder preview only in Numbered mode; in QueryFile mode the browse
    // handler sets it instead.
    if (session_->Mode() == WizardMode::Numbered) fileLabelRep_->setText(folder);
    const QString dest = Q(DestinationPreview(q, dayFirst, lg_.MessageText("000002")));
    lbFileDest_->setText(dest);
    fileLabelDest_->setText(dest);
    lbComm_->setText(Q(q.note));
    lbZipExt_->setText(Q(ArchiveExtension(q.sfx)));
    lbDateZip_->setText(Q(DatePreview(q.date, dayFirst)));
}

// An empty picture name, a path with no host form, or a file that fails to load as a picture all
// leave the current image unchanged.
void TWzdForm::UpdateIcon() {
    const std::string picture = IconPicture(S(iconEdit_->text()), iconIndexEdit_->value(), programFolder_);
    const auto host = picture.empty() ? std::nullopt : Fs().ToHost(picture);
    QPixmap pixmap;
    // A file that holds no picture leaves the one shown.
    if (host && pixmap.load(Q(*host))) image2_->setPixmap(pixmap.scaled(32, 32, Qt::KeepAspectRatio));
}

// Everything follows the schedule switch. The month combo also needs Period and the day boxes
// WeekDays. Pair 0 is active only for Once, and pairs 1–3 only when Once is not ticked.
void TWzdForm::UpdateScheduleEnabling() {
    const bool on = cbVpkRun_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{rbAllDay_, rbDayWeek_, rbPeriod_, timeGroup_, cbMini_,
                                                      checkBox8_, checkBox9_})
        w->setEnabled(on);
    comboBox1_->setEnabled(on && rbPeriod_->isChecked());
    for (QCheckBox* d : days_) d->setEnabled(on && rbDayWeek_->isChecked());
    const bool once = rbOnce_->isChecked();
    hour_[0]->setEnabled(on && once);
    minute_[0]->setEnabled(on && once);
    for (int i = 1; i < 4; ++i) {
        hour_[i]->setEnabled(on && !once);
        minute_[i]->setEnabled(on && !once);
    }
}

// Black by default, navy for Steady, and grey/navy alternating with the blink phase for Blinking.
void TWzdForm::UpdateStepLabels() {
    const EndPageState& e = session_->EndPage();
    bool blinking = false;
    for (int i = 0; i < 3; ++i) {
        drLabel_[i]->setText(Msg(e.drLabel[i].key));
        QString color = "black";
        if (e.drLabel[i].style == LabelStyle::Steady) color = "navy";
        if (e.drLabel[i].style == LabelStyle::Blinking) {
            blinking = true;
            color = blinkOn_ ? "grey" : "navy";
        }
        drLabel_[i]->setStyleSheet("color: " + color + ";");
    }
    // The isActive check matters because QTimer::start restarts the interval, so calling it on
    // every Push would delay the next blink; with no blinking label the timer stops.
    if (blinking && !blink_->isActive()) blink_->start();
    if (!blinking) blink_->stop();
}

void TWzdForm::keyPressEvent(QKeyEvent* event) {
    // Alt+F11 opens the settings file in notepad, using the same folder-plus-name path as the
    // constructor.
    if (event->key() == Qt::Key_F11 && (event->modifiers() & Qt::AltModifier)) {
        RunCommand("notepad " + programFolder_ + "vortipak.ini", ShowMode::Normal, false);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Esc cancels, on every page: it never saves.
        if (session_->Finished() || Dialogs::Current().Ask({lg_.ButtonText("sConfirm"),
                                                            "?",
                                                            {lg_.MessageText("010365")},
                                                            {lg_.ButtonText("sYes"), lg_.ButtonText("sNo")},
                                                            DialogForm::TwoCentredLines}) == 1) {
            closeAccepted_ = true;
            close();
        }
        return;
    }
    // Keypad + and - step through records only when focus is outside every text, combo and number
    // field, so typing '+' still reaches the field, and only on pages where the session allows it.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const bool typing = qobject_cast<QLineEdit*>(focusWidget()) || qobject_cast<QComboBox*>(focusWidget()) ||
                        qobject_cast<QSpinBox*>(focusWidget());
    if (keypad && !typing && session_->KeypadNavigates(PageIndex()) &&
        (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        Pull();
        if (event->key() == Qt::Key_Plus)
            session_->NavigateNext();
        else
            session_->NavigatePrevious();
        Push();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TWzdForm::closeEvent(QCloseEvent* event) {
    // The confirmation is skipped when the close was already confirmed or the session has
    // finished; an answer other than 1 keeps the window open.
    if (!closeAccepted_ && !session_->Finished() &&
        Dialogs::Current().Ask({lg_.ButtonText("sConfirm"),
                                "?",
                                {lg_.MessageText("010365")},
                                {lg_.ButtonText("sYes"), lg_.ButtonText("sNo")},
                                DialogForm::TwoCentredLines}) != 1) {
        event->ignore();
        return;
    }
    // closed_ makes the session's Close run at most once, even if another close event arrives
    // after the first was accepted.
    if (closed_) return;
    Pull();
    // A failure in the session's Close is reported, but the window still closes.
    try {
        session_->Close();
    } catch (const std::exception& e) {
        Dialogs::Current().Ask({lg_.ButtonText("sError"),
                                "!",
                                {lg_.MessageText("010379"), e.what()},
                                {lg_.ButtonText("sOk")},
                                DialogForm::TwoCentredLines});
    }
    closed_ = true;
    event->accept();
}

bool TWzdForm::eventFilter(QObject* watched, QEvent* event) {
    // AffichageHint unticked: no control of the window shows its hint.
    if (event->type() == QEvent::ToolTip && !hints_->isChecked()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only this window and its descendants are silenced; hints of other windows in the
        // application still show.
        if (widget && (widget == this || isAncestorOf(widget))) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TWzdForm::contextMenuEvent(QContextMenuEvent* event) {
    // Right-clicking anywhere in the window that a child does not handle opens the date-order and
    // hints menu at the cursor.
    popup_->popup(event->globalPos());
}

// A modal box with the translator credit, a second text line and a Close button; its title carries
// the build's version macro.
void TWzdForm::About() {
    QDialog about(this);
    about.setObjectName("About");
    about.setWindowTitle("WIZARD VORTIPAK " + QString(VPK_VERSION));
    auto* v = new QVBoxLayout(&about);
    auto* translator = Label(&about, "LbTranslate", Q(lg_.ThanksText("sNameInBlue")));
    v->addWidget(translator);
    auto* link = Label(&about, "LbUrl", Q(lg_.ThanksText("sUrl")));
    v->addWidget(link);
    auto* close = new QPushButton(Q(lg_.ButtonText("sClose")), &about);
    close->setObjectName("btClose");
    connect(close, &QPushButton::clicked, &about, &QDialog::accept);
    v->addWidget(close);
    about.exec();
}

void TWzdForm::OpenPassword() {
    // Does nothing when the gate refuses the label, which follows AdminLock's 'z' setting given in
    // the constructor. The dialog edits the same settings file the constructor reads.
    if (!gate_->Allowed(lb3dPass_)) return;
    TFpsw window(lg_, programFolder_ + "vortipak.ini", this);
    window.exec();
}

}  // namespace vpk::wizard
