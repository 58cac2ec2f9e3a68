#include "runner/qt/form1_window.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QAction>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "desktop/desktop_entries.h"
#include "lang/language_choice.h"
#include "lang/language_keys.h"
#include "model/global_settings.h"
#include "model/path_routines.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/program_paths.h"
#include "platform/registry_store.h"
#include "platform/text_codec.h"
#include "repair/qt/repair_window.h"
#include "runner/qt/memo_colour_window.h"
#include "scheduler/instance_lock.h"
#include "split/qt/split_windows.h"
#include "store/qt/pass_admini_window.h"
#include "ui/activity_watch.h"
#include "ui/command_gate.h"
#include "ui/elided_label.h"
#include "ui/guarded_application.h"
#include "ui/gui_session.h"
#include "ui/history_combo.h"
#include "ui/qt_text.h"
#include "viewer/qt/viewer_window.h"

namespace vpk {

namespace {

constexpr int kMenuBarHeight = TForm1::kHeightWithMenu - TForm1::kHeight;

// The scheduler shows itself by its window title on Windows; here by the lock it holds for this program
// folder and user (a vpk_run of another installation or user is not ours).
bool SchedulerRunning() {
    return RunningSchedulerPid(ProgramFolderHost()) > 0;
}

// During the interactive start the runner's only typed question is the administrator password: the
// main window asks it in its own prompt, every other question goes to the dialogs in place.
class PassAdminiDialogs : public Dialogs {
  public:
    PassAdminiDialogs(QWidget* parent, TLanguage& language)
        : parent_(parent), language_(language), previous_(Dialogs::Current()) {
        Dialogs::Install(this);
    }
    ~PassAdminiDialogs() override { Dialogs::Install(&previous_); }
    int Ask(const DialogRequest& request) override { return previous_.Ask(request); }
    bool AskNewPassword(const PasswordRequest& request, std::string& password) override {
        return previous_.AskNewPassword(request, password);
    }
    bool AskText(const std::string&, const std::string& prompt, bool, std::string& text) override {
        // The prompt speaks the user's language: its title and hint come from the language file.
        TPassAdmini window(parent_);
        window.SetInformation(ui::ToQt(prompt));
        language_.Translate();
        window.exec();
        text = ui::FromQt(window.Typed());
        return true;
    }

  private:
    QWidget* parent_;
    TLanguage& language_;
    Dialogs& previous_;
};

// Tooltips on or off for the whole program ("vhint"), at once.
class HintSwitch : public QObject {
  public:
    HintSwitch(QObject* parent, const bool& on) : QObject(parent), on_(on) { qApp->installEventFilter(this); }
    ~HintSwitch() override {
        if (qApp) qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip && !on_; }

  private:
    const bool& on_;
};

// Signals that end the program (SIGTERM, SIGHUP, SIGINT) reach the event loop through a pipe, where the
// window saves what a quit saves before it ends.
int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

TForm1::TForm1(Runner& runner, MainWindowModel& model, RunState& state, QWidget* parent)
    : QWidget(parent), runner_(runner), model_(model), state_(state) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    // Eleven-pixel text fits the 13 to 16 pixel lines of the window on every screen.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    Lg().SetApplication(&tree_);
    Lg().Properties() = language_keys::PropertyList(language_keys::BackupTranslations());

    BuildMenus();
    BuildControls();
    mainMnu_->hide();
    gate_ = new ui::CommandGate(this);
    activity_ = new ui::ActivityWatch(this, [this] { ResetTimeOut(); });
    new HintSwitch(this, hints_);
    closeTimer_ = new QTimer(this);
    closeTimer_->setInterval(1000);
    connect(closeTimer_, &QTimer::timeout, this, &TForm1::CloseTimerTimer);
    EndApplication = [] { QApplication::exit(0); };
    Wire();
    splitIt_->installEventFilter(this);
    model_.AddListener(this);
    resize(kWidth, kHeight);
    ShowModel();
}

void TForm1::ShowModel() {
    // The runner may have written before the window existed (its start comes first).
    for (int i = 0; i < LabelCount; ++i)
        OnLabel(static_cast<LabelId>(i), model_.Label(static_cast<LabelId>(i)));
    for (int i = 0; i < ListCount; ++i)
        OnList(static_cast<ListId>(i), ListEdit::Replaced, model_.List(static_cast<ListId>(i)));
    OnProgress(model_.Progress());
    for (int i = 0; i < PictureCount; ++i)
        OnPicture(static_cast<PictureId>(i), model_.Picture(static_cast<PictureId>(i)));
    for (int i = 0; i < PanelCount; ++i)
        OnPanel(static_cast<PanelId>(i), model_.Panel(static_cast<PanelId>(i)));
    OnDestinationBox(model_.DestinationBox());
    OnLog(ListEdit::Replaced, model_.LogLines());
    OnWindow(model_.Window());
}

TForm1::~TForm1() {
    model_.RemoveListener(this);
}

QString TForm1::Msg(std::string_view key) const {
    return ui::ToQt(Lg().MessageText(key));
}
QString TForm1::Btn(std::string_view key) const {
    return ui::ToQt(Lg().ButtonText(key));
}
void TForm1::Wire() {
    connect(cbAutoClose_, &QCheckBox::clicked, this, &TForm1::CbAutoCloseClick);
    connect(cbEject_, &QCheckBox::toggled, this, [this](bool on) { state_.CbEject = on; });
    connect(listBox1_, &QListWidget::itemClicked, this, &TForm1::ListBox1Click);
    connect(listBox2_, &QListWidget::itemClicked, this, &TForm1::ListBox2Click);
    connect(comboPath_, &QComboBox::editTextChanged, this, &TForm1::ComboPathChange);
    connect(comboPath_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (!runner_.Admin().Allows('n')) {
            comboPath_->setToolTip(Msg("022030"));
            return;
        }
        Execute("NewFolder");
    });

    // Pop-up menu: right click anywhere, or the small button at the cursor.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu1_->popup(mapToGlobal(at)); });
    connect(bttn3dPopMnu_, &QPushButton::clicked, this, [this] { popupMenu1_->popup(QCursor::pos()); });
    postIt_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(postIt_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuPostIt_->popup(postIt_->mapToGlobal(at)); });
    WireCommands();
}

void TForm1::FormCreate() {
    const GlobalSettings settings(SettingsFile());
    // Size, caption, run log and destination history were set by the runner's start; the language
    // items follow the installed files (ApplyCommandRights, below) and the translation needs the
    // window's controls.
    Lg().Translate();
    const std::string language = SavedLanguageName(SettingsFile());
    for (const LanguageEntry& entry : LanguageEntries()) {
        items_[std::string(entry.menuItem)]->setChecked(SameText(entry.name, language));
    }
    model_.SetCaption(Lg().MessageText("000020"));
    // 6. Main menu.
    const bool menuShown = settings.Read(settings::general::kMainMnu);
    mainMnu_->setVisible(menuShown);
    client_->move(0, menuShown ? kMenuBarHeight : 0);
    model_.SetWindowSize(kWidth, menuShown ? kHeightWithMenu : kHeight);
    // 7. Tooltips stay five seconds.
    for (QWidget* child : findChildren<QWidget*>()) child->setToolTipDuration(5000);

    // Display settings of the memo, the panels and the progress view.
    const bool showMemo = settings.Read(settings::general::kShowPostIt);
    plNotice_->setVisible(showMemo);
    image3_->setVisible(!showMemo);
    items_["MShowPostIt"]->setChecked(showMemo);
    const bool wrap = settings.Read(settings::general::kPostWarp);
    postIt_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    items_["Pwarp"]->setChecked(wrap);
    const bool readOnly = settings.Read(settings::general::kPostReadOnly);
    postIt_->setReadOnly(readOnly);
    items_["PreadOnly"]->setChecked(readOnly);
    const bool scroll = settings.Read(settings::general::kShowScroll);
    items_["Pscroll"]->setChecked(scroll);
    postIt_->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    ApplyMemoColours(postIt_, settings.Read(settings::general::kPostCl1),
                     settings.Read(settings::general::kPostCl2));
    hints_ = settings.Read(settings::general::kVHint);
    for (const char* name : {"MHint", "AffichageHint"}) items_[name]->setChecked(hints_);
    for (const char* name : {"MDskTurn", "DskTurn"})
        items_[name]->setChecked(settings.Read(settings::general::kDskTurnGame));
    items_["MTray"]->setChecked(settings.Read(settings::general::kTray));
    // The configuration programs are chosen for this run only; the wizard is the default.
    items_["MUseWizard"]->setChecked(true);
    for (const auto& [panel, setting] : {std::pair{"PlRequete", settings::general::kShowBtnQ},
                                         std::pair{"PlArchives", settings::general::kShowBtnH},
                                         std::pair{"PnFormat", settings::general::kShowBtnF}}) {
        if (auto* w = findChild<QWidget*>(panel)) w->setVisible(settings.Read(setting));
    }
    items_["MBtQ"]->setChecked(settings.Read(settings::general::kShowBtnQ));
    items_["MBtH"]->setChecked(settings.Read(settings::general::kShowBtnH));
    items_["MBtF"]->setChecked(settings.Read(settings::general::kShowBtnF));
    for (const char* name : {"MSaveInLog", "SaveLog"})
        items_[name]->setChecked(settings.Read(settings::general::kLog));
    for (const char* name : {"Mgif", "Gif"}) items_[name]->setChecked(settings.Read(settings::general::kGif));
    for (const char* name : {"MSeeZip", "SeeZip"})
        items_[name]->setChecked(settings.Read(settings::general::kVoirZip));
    items_["MLong"]->setChecked(settings.Read(settings::general::kLong));
    items_["ShowMainMnu"]->setChecked(menuShown);
    ApplySplit(settings.Read(settings::general::kSplit));

    ApplyCommandRights();
    ShowRunState();
}

void TForm1::FormShow() {
    if (state_.IconIndex == "9999") state_.IconIndex = state_.CBExe ? "1" : "0";
    PictureElement icon = model_.Picture(PictureId::Image2);
    icon.file = state_.IconFile;
    icon.index = std::atoi(state_.IconIndex.c_str());
    model_.SetPicture(PictureId::Image2, icon);
}

void TForm1::AucunParametre() {
    // Steps 1 to 5 (settings, start line, administrator check, lists and labels, the window shown)
    // are the runner's; the window adds the width, the memo, the automation box and the caret.
    StopCloseTimer();
    {
        PassAdminiDialogs prompt(this, Lg());
        runner_.AucunParametre();
    }
    ShowMemo();
    ApplyCommandRights();
    // The timer is off until the user ticks the box, so the box starts unticked.
    state_.CbAutoClose = false;
    ShowRunState();
    SetWideWindow(GlobalSettings(SettingsFile()).Read(settings::general::kLong));
    // 6. The automation box tells whether the scheduler runs.
    cbAutomation_->setChecked(SchedulerRunning());
    if (openers_.folderActionInstalled) items_["MFolder"]->setChecked(openers_.folderActionInstalled());
    // 8. The query launchers of the desktop follow the queries as they are now.
    if (openers_.rebuildLaunchers) ui::RunCommand(openers_.rebuildLaunchers);
    // 7. Keyboard: the memo, else the destination box.
    if (plNotice_->isVisible()) {
        postIt_->setFocus();
        postIt_->moveCursor(QTextCursor::End);
        if (!postIt_->isReadOnly())
            postIt_->verticalScrollBar()->setValue(postIt_->verticalScrollBar()->maximum());
    } else {
        const QString text = comboPath_->currentText();
        comboPath_->setFocus();
        comboPath_->SetCaret(text.size() > 3 || !text.contains(":\\") ? 1 : static_cast<int>(text.size()));
    }
}

void TForm1::ShowMemo() {
    postIt_->setPlainText(ui::ToQt(DecodeFileText(runner_.Memo())));
    memoShown_ = true;
}

void TForm1::HandOverMemo() {
    // Only a memo the window showed replaces the one the runner loaded.
    if (memoShown_) runner_.SetMemo(ui::FromQt(postIt_->toPlainText()));
}

void TForm1::ShowRunState() {
    const std::pair<const char*, bool> boxes[] = {
        {"CbPath", state_.CbPath},
        {"CbSubDir", state_.CbSubDir},
        {"CBExe", state_.CBExe},
        {"CBPassWord", state_.CBPassWord},
        {"CbUpdateZip", state_.CbUpdateZip},
        {"CBDatePrefix", state_.CBDatePrefix},
        {"JJMM", state_.JJMM},
        {"CbQuitOS", state_.CbQuitOS},
        {"CbAutoRun", state_.CbAutoRun},
        {"CbAskFiles", state_.CbAskFiles},
        {"CbSFXMsg", state_.CbSFXMsg},
        {"CbSuccesMsg", state_.CbSuccesMsg},
    };
    for (const auto& [name, on] : boxes) hiddenBoxes_[name]->setChecked(on);
    edMsgSfx_->setText(ui::ToQt(state_.EdMsgSfx));
    edTypeboiteInt_->setText(QString::number(state_.edTypeboiteInt));
    const QSignalBlocker quietEject(cbEject_);
    cbEject_->setChecked(state_.CbEject);
    cbAutoClose_->setChecked(state_.CbAutoClose);
}

// ---- window ----

void TForm1::SetWideWindow(bool wide) {
    model_.SetWindowSize(wide ? p2_->x() + p2_->width() + 10 : p2_->x() + 5, model_.Window().height);
}

bool TForm1::WideWindow() const {
    return width() > p2_->x() + 5;
}

void TForm1::SetProgressView(bool progress) {
    model_.ShowPanel(PanelId::VisuZippage, progress);
    model_.ShowList(ListId::ListBox3, !progress);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A clickable label runs its command (a refused one never sees the click: the gate keeps it).
    if (event->type() == QEvent::MouseButtonRelease && watched->property("vpkCommand").isValid()) {
        Execute(ui::FromQt(watched->property("vpkCommand").toString()));
        return true;
    }
    // Dragging the splitter of the destination bar shares its width between the free-space label and
    // the destination box; the place is kept in "split".
    if (watched == splitIt_) {
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton) {
                const int x = splitIt_->mapTo(destinationBar_, mouse->position().toPoint()).x();
                ApplySplit(std::clamp(x + 18, 80, destinationBar_->width() - 80));
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            try {
                GlobalSettings(SettingsFile()).Write(settings::general::kSplit, split_);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "vortipak: %s\n", error.what());
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::ApplySplit(int position) {
    split_ = position;
    const int labelWidth = std::max(20, position - 20);
    lb3dExplo_->resize(labelWidth, lb3dExplo_->height());
    const int boxLeft = position + 20;
    comboPath_->setGeometry(boxLeft, 0, std::max(40, destinationBar_->width() - labelWidth - 50),
                            comboPath_->height());
    bttn3DDelComboPath_->move(boxLeft - 15, bttn3DDelComboPath_->y());
    splitIt_->move(labelWidth + 2, 0);
}

void TForm1::ComboPathChange() {
    // The runner keeps the destination and the free-space label; the model echo must not recurse.
    const std::string text = ui::FromQt(comboPath_->currentText());
    if (text != model_.DestinationBox().text) {
        DestinationBoxElement box = model_.DestinationBox();
        box.text = text;
        box.caret = static_cast<std::size_t>(comboPath_->Caret());
        model_.SetDestinationBox(box);
    }
    runner_.ComboPathChange(text);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // A key does what its command's item would do, and nothing when that is not allowed now.
    if (RunKey(event)) return;
    QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (ended_) {
        event->accept();
        return;
    }
    // The close box quits like the ESC button: memo, counter, log and history are saved, and a
    // running engine is only asked to stop.
    event->ignore();
    BtQuitter3DClick();
}

void TForm1::ChooseLanguage(std::string_view name) {
    // A refused write is the command's error (shown, naming the file): the language stays and its
    // notice is not given.
    SwitchLanguage(Lg(), name, SettingsFile(), runner_.Paths().programFolder, RegistryStore::Instance());
    for (const LanguageEntry& entry : LanguageEntries()) {
        items_[std::string(entry.menuItem)]->setChecked(entry.name == name);
    }
    if (!closeTimer_->isActive()) model_.SetCaption(Lg().MessageText("000020"));
    // New words, new widths: every menu of the bar is placed again so none is pushed out of sight.
    LayOutMenuBar();
    ApplyCommandRights();
    Dialogs::Current().Ask(
        {Lg().ButtonText("sInformation"), "!", {Lg().MessageText("999999")}, {Lg().ButtonText("sOk")}});
}

void TForm1::ListBox1Click() {
    runner_.ListBox1Click(listBox1_->currentRow());
}

void TForm1::ListBox2Click() {
    runner_.ListBox2Click(listBox2_->currentRow());
}

// ---- close timer and quitting ----

void TForm1::StartCloseTimer() {
    runner_.StartCloseTimer();
    closeTimer_->start();
}

void TForm1::StopCloseTimer() {
    state_.CloseTimerOn = false;
    closeTimer_->stop();
}

bool TForm1::CloseTimerActive() const {
    return closeTimer_->isActive();
}

void TForm1::ResetTimeOut() {
    runner_.ResetTimeOut();
}

bool TForm1::CloseTimerSuspended() const {
    // Nobody is asked to answer a dialog in a second: while a menu, a dialog, a modal window or a
    // waited-for program is open, the countdown waits.
    return waiting_ || QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

void TForm1::CloseTimerTimer() {
    if (CloseTimerSuspended()) {
        ResetTimeOut();
        return;
    }
    HandOverMemo();
    const bool quitted = runner_.CloseTimerTimer();
    if (!state_.CloseTimerOn) closeTimer_->stop();
    if (quitted) End();
}

void TForm1::CbAutoCloseClick() {
    state_.CbAutoClose = cbAutoClose_->isChecked();
    if (state_.CbAutoClose)
        StartCloseTimer();
    else
        StopCloseTimer();
}

void TForm1::BtQuitter3DClick() {
    if (ended_) return;
    HandOverMemo();
    if (runner_.BtQuitter3DClick()) End();
}

void TForm1::UntickAutoClose() {
    cbAutoClose_->setChecked(false);
    CbAutoCloseClick();
}

void TForm1::EndAfterWindow() {
    HandOverMemo();
    runner_.SaveAtEnd(Runner::EndKind::Leave);
    End();
}

void TForm1::LayOutMenuBar() {
    mainMnu_->setGeometry(0, 0, width(), kMenuBarHeight);
    // The bar measures its items again only when told they changed.
    QEvent changed(QEvent::LayoutRequest);
    QApplication::sendEvent(mainMnu_, &changed);
    mainMnu_->resize(width() + 1, kMenuBarHeight);
    mainMnu_->resize(width(), kMenuBarHeight);
}

void TForm1::SilentEnd() {
    if (ended_) return;
    HandOverMemo();
    if (runner_.Engine().ZipBusy()) {
        // The archive being written is stopped first; the save follows once the engine returned.
        runner_.Engine().SetCancel(true);
        state_.CancelRequested = true;
        silentEndPending_ = true;
        QTimer::singleShot(100, this, &TForm1::SilentEnd);
        return;
    }
    silentEndPending_ = false;
    runner_.SaveAtEnd(Runner::EndKind::Silent);
    End();
}

void TForm1::End() {
    ended_ = true;
    closeTimer_->stop();
    if (EndApplication) EndApplication();
}

}  // namespace vpk

namespace vpk {

namespace {

// Tooltips come after a second over a control, and after a second again when moving to the next one.
class HintTimingStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay || hint == SH_ToolTip_FallAsleepDelay) return 1000;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

StartEnvironment WindowsOfThisBuild(bool display) {
    StartEnvironment environment;
    environment.display = display;
    environment.mainWindow = true;
    environment.viewer = true;
    environment.restore = true;
    return environment;
}

int RunVortipakWindow(int argc, char** argv, const StartPlan& plan) {
    if (plan.action != StartAction::Interactive && plan.action != StartAction::WindowBatch &&
        plan.action != StartAction::Restore) {
        std::fprintf(stderr, "vortipak: %s is not built yet\n", RunModeName(plan.mode));
        return kRefusedExit;
    }
    ui::GuiSession session(argc, argv);
    QApplication::setStyle(new HintTimingStyle);
    MainWindowModel model;
    RunState state;
    QWidget* mainWindow = nullptr;
    RunnerHooks hooks;
    Runner* running = nullptr;
    // An archive too big for its disk, when the user chooses to split it: the split window on the
    // staging archive, and the run's outcome follows the cut.
    hooks.splitWindow = [&](const std::string& source, const std::string& archiveName,
                            std::string& destFolder) {
        return SplitArchiveWindow(*running, mainWindow, source, archiveName, destFolder);
    };
    Runner runner(model, state, {}, hooks);
    running = &runner;
    runner.Start(plan.args, plan.minimized ? SwShowMinNoActive : SwShowNormal);
    if (plan.action == StartAction::Restore) return RunRestoreStart(runner);
    TForm1 window(runner, model, state);
    // Ending signals and the end of the desktop session save like a quit, without questions.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &window);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
            char byte;
            while (::read(g_signalPipe[0], &byte, 1) > 0) {
            }
            window.SilentEnd();
        });
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
    }
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window, [&window] { window.SilentEnd(); });
    window.SetOpeners(OpenersOfThisBuild());
    mainWindow = &window;
    window.FormCreate();
    window.FormShow();
    if (plan.action == StartAction::Interactive) {
        window.AucunParametre();
    } else {
        runner.Dispatch();
        if (runner.Declined()) {
            runner.SaveAtEnd(Runner::EndKind::Leave);
            return kDeclinedExit;
        }
        if (window.SilentEndPending()) window.SilentEnd();
        window.ShowMemo();
        window.ShowRunState();
        if (state.CloseTimerOn) window.StartCloseTimer();
    }
    // A quit that happened during the run (the close timer at 0 seconds) needs no message loop.
    if (!runner.Quitted()) session.Application().exec();
    return plan.action == StartAction::Interactive || runner.Succeeded() ? 0 : 1;
}

}  // namespace vpk

namespace vpk {

Form1Openers OpenersOfThisBuild() {
    // The viewer, repair, split and restore windows join here as they are built.
    Form1Openers openers;
    // The viewer replaces the main window: when it closes, the program saves and ends (no eject).
    openers.viewer = [](TForm1& w) {
        w.UntickAutoClose();
        w.hide();
        OpenArchiveViewer(w.State().DestArchive, nullptr);
        w.EndAfterWindow();
    };
    openers.repair = [](TForm1& w) {
        w.UntickAutoClose();
        w.hide();
        OpenRepairWindow(w.Backup(), nullptr);
        w.show();
    };
    openers.split = [](TForm1& w) {
        w.UntickAutoClose();
        OpenSplitWindow(w.Backup(), &w);
    };
    openers.restore = [](TForm1& w) {
        w.UntickAutoClose();
        OpenRestoreWindow(w.Backup(), &w);
    };
    openers.rebuildLaunchers = [] {
        const desktop::DesktopResult result =
            desktop::RebuildDesktopEntries(ProgramFolderHost(), desktop::DesktopPlaces::FromEnvironment());
        for (const std::string& file : result.failed)
            std::fprintf(stderr, "vortipak: cannot write %s\n", file.c_str());
    };
    openers.folderAction = [](TForm1&, bool on) {
        const desktop::DesktopResult result = desktop::SetFileManagerActions(
            ProgramFolderHost(), desktop::DesktopPlaces::FromEnvironment(), on, "020958");
        if (!result.failed.empty()) throw std::runtime_error("Cannot write " + result.failed.front());
    };
    openers.folderActionInstalled = [] {
        return desktop::FileManagerActionsInstalled(ProgramFolderHost(),
                                                    desktop::DesktopPlaces::FromEnvironment());
    };
    return openers;
}

}  // namespace vpk
