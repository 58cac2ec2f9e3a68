// The commands of TForm1: every menu item, pop-up twin, button, clickable label and key goes through
// the command table (runner/main_window_commands.h), which decides whether it is offered, locked or
// live now; the handlers below only do the work.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>

#include "lang/language_choice.h"
#include "model/global_settings.h"
#include "model/setting_keys.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/program_paths.h"
#include "platform/registry_store.h"
#include "runner/drive_format.h"
#include "runner/help_document.h"
#include "runner/memo_colour.h"
#include "runner/program_launcher.h"
#include "runner/qt/about_window.h"
#include "runner/qt/form1_window.h"
#include "runner/qt/memo_colour_window.h"
#include "runner/run_log_commands.h"
#include "scheduler/scheduler_switch.h"
#include "store/qt/form_psw_ini_window.h"
#include "ui/command_gate.h"
#include "ui/guarded_application.h"
#include "ui/history_combo.h"
#include "ui/qt_text.h"

namespace vpk {

namespace {

// The product has no web or mail address yet: the two commands stay hidden until it has.
constexpr const char* kWebAddress = "";
constexpr const char* kMailAddress = "";

// The need counts only when the file exists and this process may execute it, not merely when it
// exists.
bool Executable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

// A key missing from the table leaves the chord's key at None, while Ctrl and Alt are always
// copied from the event.
KeyChord ChordOf(const QKeyEvent* event) {
    static const std::pair<int, CommandKey> kKeys[] = {
        {Qt::Key_Escape, CommandKey::Escape}, {Qt::Key_Space, CommandKey::Space},
        {Qt::Key_A, CommandKey::A},           {Qt::Key_D, CommandKey::D},
        {Qt::Key_J, CommandKey::J},           {Qt::Key_L, CommandKey::L},
        {Qt::Key_M, CommandKey::M},           {Qt::Key_P, CommandKey::P},
        {Qt::Key_R, CommandKey::R},           {Qt::Key_S, CommandKey::S},
        {Qt::Key_F1, CommandKey::F1},         {Qt::Key_F4, CommandKey::F4},
        {Qt::Key_F5, CommandKey::F5},         {Qt::Key_F6, CommandKey::F6},
        {Qt::Key_F7, CommandKey::F7},         {Qt::Key_F8, CommandKey::F8},
        {Qt::Key_F9, CommandKey::F9},         {Qt::Key_F10, CommandKey::F10},
        {Qt::Key_F11, CommandKey::F11},       {Qt::Key_F12, CommandKey::F12},
    };
    KeyChord chord;
    for (const auto& [qt, key] : kKeys)
        if (event->key() == qt) chord.key = key;
    chord.ctrl = event->modifiers() & Qt::ControlModifier;
    chord.alt = event->modifiers() & Qt::AltModifier;
    return chord;
}

// Only line edits and plain text edits count, so that Ctrl+A can select their text instead of
// running a command.
bool TextFieldHasFocus() {
    QWidget* focus = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
}

}  // namespace

// Falls back to ProgramFolderHost when the program folder has no host form. Trailing slashes are
// trimmed but a lone "/" stays, so "/opt/vpk//" gives "/opt/vpk".
std::string TForm1::ProgramHost() const {
    std::string host = Fs().ToHost(runner_.Paths().programFolder).value_or(ProgramFolderHostPath());
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return host;
}

std::string TForm1::ProgramFolderHostPath() {
    return ::vpk::ProgramFolderHost();
}

// The context is rebuilt on every call, so it reflects the files, drives and engine as they are
// now. Its allows lambda refers to runner_, so the context must not outlive the window.
CommandContext TForm1::Context() const {
    CommandContext context;
    Runner& runner = runner_;
    context.allows = [&runner](char key) { return runner.Admin().Allows(key); };
    const std::string host = ProgramHost();
    const auto need = [&](CommandNeed n, bool present) {
        if (present) context.present.insert(n);
    };
    // Companion programs count as present only when executable in the program folder.
    need(CommandNeed::Wizard, Executable(host + "/wzdvpk"));
    need(CommandNeed::AdminProgram, Executable(host + "/vpk_admin"));
    need(CommandNeed::Scheduler, Executable(host + "/vpk_run"));
    need(CommandNeed::ConfigProgram, Executable(host + "/configvpk"));
    // A window counts as present only when its opener function is set.
    need(CommandNeed::Viewer, static_cast<bool>(openers_.viewer));
    need(CommandNeed::Repair, static_cast<bool>(openers_.repair));
    need(CommandNeed::Split, static_cast<bool>(openers_.split));
    need(CommandNeed::Restore, static_cast<bool>(openers_.restore));
    need(CommandNeed::FolderAction, static_cast<bool>(openers_.folderAction));
    need(CommandNeed::Help, !HelpDocument(host, SavedLanguageName(SettingsFile())).empty());
    need(CommandNeed::StagingNotEmpty, runner_.StagingFolderHoldsSomething());
    need(CommandNeed::DriveA, FormatOffered('A'));
    need(CommandNeed::ZipDrive, ZipDriveLetter().has_value());
    need(CommandNeed::WebAddress, *kWebAddress != 0);
    need(CommandNeed::MailAddress, *kMailAddress != 0);
    // Language rows are keyed by their menu item name, which is what the command table uses for
    // them.
    for (const LanguageEntry& entry : LanguageEntries()) {
        if (LanguageFileExists(runner_.Paths().programFolder, entry.name))
            context.languageRows.insert(std::string(entry.menuItem));
    }
    // busy and waiting are what turn Idle rows to Busy.
    context.busy = runner_.Engine().ZipBusy();
    context.waiting = waiting_;
    return context;
}

// Looks in the menu items first, then the gated controls, then a few named members; null for a
// name the window lacks, which callers skip.
QObject* TForm1::ControlNamed(std::string_view name) const {
    const std::string key(name);
    if (auto it = items_.find(key); it != items_.end()) return it->second;
    if (auto it = gated_.find(key); it != gated_.end()) return it->second;
    if (name == "BtQuitter3D") return btQuitter3D_;
    if (name == "CbAutomation") return cbAutomation_;
    if (name == "CbAutoClose") return cbAutoClose_;
    if (name == "CbEject") return cbEject_;
    if (name == "ComboPath") return comboPath_;
    return nullptr;
}

void TForm1::ApplyCommandRights() {
    // The refusal text is set again on every pass, so it follows the current language.
    gate_->SetRefusalText(Msg("022030"));
    const CommandContext context = Context();
    for (const CommandRow& row : MainWindowCommands()) {
        // The reason key depends only on the row's need, so it is looked up once per row.
        const QString reason = ui::ToQt(std::string(UnavailableReasonKey(row.need)));
        for (const CommandControl& control : row.controls) {
            QObject* object = ControlNamed(control.name);
            if (!object) continue;
            const CommandState state = StateOfControl(row, control, context);
            // A reason is shown only for Unavailable controls, and only when the need has a
            // message key.
            const QString why =
                state == CommandState::Unavailable && !reason.isEmpty() ? Msg(ui::FromQt(reason)) : "";
            if (auto* item = qobject_cast<QAction*>(object)) {
                item->setVisible(state != CommandState::Hidden);
                item->setEnabled(state == CommandState::Enabled);
                // Without a reason the tooltip is the item's text minus its mnemonic marker, so
                // "&Quit" shows as "Quit".
                item->setToolTip(why.isEmpty() ? item->text().remove('&') : why);
                continue;
            }
            auto* widget = static_cast<QWidget*>(object);
            if (qobject_cast<QCheckBox*>(widget) || widget == comboPath_) {
                // A box stays in sight: disabled while it cannot be used, with the reason as its tooltip.
                widget->setEnabled(state == CommandState::Enabled ||
                                   (state == CommandState::Locked && widget == comboPath_));
                if (!why.isEmpty()) widget->setToolTip(why);
                continue;
            }
            // A button or label: hidden while not offered; a locked one keeps its look and only answers
            // a click with the administrator's text.
            const bool hidden = state == CommandState::Hidden || state == CommandState::Unavailable;
            // The last applied value is kept in a property so that visibility changes only when
            // the state does.
            if (widget->property("vpkHidden").toBool() != hidden) {
                widget->setProperty("vpkHidden", hidden);
                widget->setVisible(!hidden);
            }
            // A locked control stays enabled so the gate can answer its click with the refusal
            // text.
            widget->setEnabled(state != CommandState::Busy);
            gate_->SetAllowed(widget, state != CommandState::Locked);
        }
    }
    // Whole menus of a switch.
    for (const auto& [menuName, key] :
         {std::pair{"MOptions", 'o'}, std::pair{"Mlog", 'l'}, std::pair{"LOG", 'l'}}) {
        // Each menu of a switch is disabled as a whole while the administrator forbids its key, on
        // top of its items' own states.
        if (auto* menu = findChild<QMenu*>(menuName))
            menu->menuAction()->setEnabled(runner_.Admin().Allows(key));
    }
}

// Both menu items and check boxes of the row get the same mark.
void TForm1::SetChecked(const CommandRow& row, bool on) {
    for (const CommandControl& control : row.controls) {
        QObject* object = ControlNamed(control.name);
        if (auto* item = qobject_cast<QAction*>(object)) item->setChecked(on);
        if (auto* box = qobject_cast<QCheckBox*>(object)) {
            // The box's signals are blocked so setting its mark does not fire a handler.
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        }
    }
}

bool TForm1::Execute(std::string_view name, bool checked) {
    const CommandRow* row = FindCommand(name);
    // The state is checked again here, so a click or key reaching a control that is not Enabled
    // does nothing and returns false.
    if (!row || StateOf(*row, Context()) != CommandState::Enabled) return false;
    const auto handler = handlers_.find(std::string(name));
    if (handler == handlers_.end()) return false;
    // The mark is set before the handler runs, so the handler and anything it reads see the new
    // state.
    if (row->check) SetChecked(*row, checked);
    ui::RunCommand([&] {
        try {
            handler->second(checked);
        } catch (...) {
            // A setting the file refused: the mark goes back to what is stored.
            if (row->check) SetChecked(*row, !checked);
            // The error is passed on to RunCommand after the mark is restored.
            throw;
        }
    });
    return true;
}

bool TForm1::RunKey(const QKeyEvent* event) {
    const CommandRow* row = CommandForKey(ChordOf(event), TextFieldHasFocus(), Context());
    if (!row) return false;
    bool checked = false;
    // A check row toggles from its first control's current mark; when that control is not a menu
    // item, checked stays false.
    if (row->check && !row->controls.empty())
        if (auto* item = qobject_cast<QAction*>(ControlNamed(row->controls.front().name)))
            checked = !item->isChecked();
    return Execute(row->name, checked);
}

// Menu items and buttons call Execute directly. Labels only get the command's name as a property,
// and the window becomes their event filter. All handlers are registered by name in handlers_
// afterwards.
void TForm1::WireCommands() {
    for (const CommandRow& row : MainWindowCommands()) {
        const std::string name(row.name);
        for (const CommandControl& control : row.controls) {
            QObject* object = ControlNamed(control.name);
            if (auto* item = qobject_cast<QAction*>(object)) {
                connect(item, &QAction::triggered, this, [this, name](bool on) { Execute(name, on); });
            } else if (auto* button = qobject_cast<QPushButton*>(object)) {
                connect(button, &QPushButton::clicked, this, [this, name] { Execute(name, false); });
            } else if (auto* label = qobject_cast<QLabel*>(object)) {
                label->setProperty("vpkCommand", QString::fromStdString(name));
                label->installEventFilter(this);
            }
        }
    }
    // The automation box is connected separately on clicked, with the box's new state.
    connect(cbAutomation_, &QCheckBox::clicked, this, [this](bool on) { Execute("CbAutomation", on); });
    // What a menu offers is looked at again each time it opens (the staging folder, a drive).
    for (QMenu* menu : findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, [this] { ApplyCommandRights(); });

    // Builds a handler that writes the flag with the new mark.
    const auto setting = [this](const FlagSetting& key) {
        return [this, &key](bool on) { GlobalSettings(SettingsFile()).Write(key, on); };
    };
    using namespace settings::general;
    auto& h = handlers_;
    // The four query entries differ only in the wizard command they pass.
    h["MNewQ"] = [this](bool) { StartWizard(WizardCommand::NewQuery); };
    h["MOldQ"] = [this](bool) { StartWizard(WizardCommand::EditQuery); };
    h["MNewQAdv"] = [this](bool) { StartWizard(WizardCommand::NewQueryFile); };
    h["MOldQAdv"] = [this](bool) { StartWizard(WizardCommand::EditQueryFile); };
    h["MQuit"] = [this](bool) { BtQuitter3DClick(); };
    h["MviewLog"] = [this](bool) {
        RunLogCommands log(runner_, model_);
        if (!log.ViewLog()) CouldNotOpen(log.HostLogFile());
    };
    h["MLogFile"] = [this](bool) {
        RunLogCommands log(runner_, model_);
        if (!log.OpenLogFile()) CouldNotOpen(log.HostLogFile());
    };
    h["MResetLog"] = [this](bool) { RunLogCommands(runner_, model_).ResetLog(); };
    h["MSaveInLog"] = setting(kLog);
    h["MView"] = [this](bool) { openers_.viewer(*this); };
    h["MFix"] = [this](bool) { openers_.repair(*this); };
    h["MCut"] = [this](bool) { openers_.split(*this); };
    h["MRestore"] = [this](bool) { openers_.restore(*this); };
    h["MFolder"] = [this](bool on) { openers_.folderAction(*this, on); };
    h["Mtormald"] = [this](bool) { StartCompanion(); };
    h["MFormat"] = [this](bool) { FormatCommand('A'); };
    // Does nothing when no second removable drive is found.
    h["Bttn3dForZip"] = [this](bool) {
        if (const auto letter = ZipDriveLetter()) FormatCommand(*letter);
    };
    h["MDatePostIt1"] = [this](bool) { postIt_->appendPlainText(ui::ToQt(runner_.DateTimeText() + " :")); };
    h["MExplo"] = [this](bool) { OpenDestination(); };
    h["MPswTime"] = [this](bool) {
        TFormPswIni window(
            SettingsFile(), [this](std::string_view key) { return Lg().MessageText(key); }, this);
        Lg().Translate();
        window.Load();
        window.exec();
    };
    // The admin program replaces this window: LeaveFor saves and ends when the start succeeds.
    h["Madmini"] = [this](bool) { LeaveFor({ProgramHost() + "/vpk_admin"}); };
    h["MSas"] = [this](bool) {
        runner_.PurgeSasZip();
        // Purging can change whether the staging folder holds something, so the rights are
        // recomputed at once.
        ApplyCommandRights();
    };
    h["DskTurn"] = setting(kDskTurnGame);
    // Each language row gets its own handler bound to that language's name.
    for (const LanguageEntry& entry : LanguageEntries()) {
        const std::string language(entry.name);
        h[std::string(entry.menuItem)] = [this, language](bool) { ChooseLanguage(language); };
    }
    h["MShowPostIt"] = [this](bool on) { ShowMemoPanel(on); };
    // Each pair of menu item and panel stores its flag and shows or hides the panel found by
    // object name.
    for (const auto& [item, panel, key] :
         {std::tuple{"MBtQ", "PlRequete", &kShowBtnQ}, std::tuple{"MBtH", "PlArchives", &kShowBtnH},
          std::tuple{"MBtF", "PnFormat", &kShowBtnF}}) {
        h[item] = [this, panel, key](bool on) {
            GlobalSettings(SettingsFile()).Write(*key, on);
            if (auto* w = findChild<QWidget*>(panel)) w->setVisible(on);
        };
    }
    h["MLong"] = [this](bool on) {
        GlobalSettings(SettingsFile()).Write(kLong, on);
        SetWideWindow(on);
    };
    // Flips the current width and stores nothing.
    h["Narrow"] = [this](bool) { SetWideWindow(!WideWindow()); };
    h["MSeeZip"] = [this](bool on) {
        GlobalSettings(SettingsFile()).Write(kVoirZip, on);
        SetProgressView(on);
    };
    // The tray item and the automation box run the same switch code; only the box shows the dialog
    // that follows.
    h["MTray"] = [this](bool) { SchedulerSwitches(false); };
    h["CbAutomation"] = [this](bool) { SchedulerSwitches(true); };
    // The mark is stored inverted: a checked item turns useConfigPrograms_ off.
    h["MUseWizard"] = [this](bool on) { useConfigPrograms_ = !on; };
    h["Mgif"] = setting(kGif);
    h["MHint"] = [this](bool on) {
        GlobalSettings(SettingsFile()).Write(kVHint, on);
        hints_ = on;
    };
    h["ShowMainMnu"] = setting(kMainMnu);
    // When the program runs with a query file, that file is opened as text; otherwise the settings
    // file is opened.
    h["MIniFile"] = [this](bool) {
        const std::string file =
            runner_.Mode() == RunMode::QueryFile ? runner_.FirstArgument() : SettingsFile();
        const std::string host = Fs().ToHost(file).value_or(file);
        if (!ProgramLauncher::Current().OpenAsText(host)) CouldNotOpen(host);
    };
    h["MHelp"] = [this](bool) {
        const std::string document = HelpDocument(ProgramHost(), SavedLanguageName(SettingsFile()));
        if (!ProgramLauncher::Current().Open(HelpTopicUrl(document, "main"))) CouldNotOpen(document);
    };
    h["Mabout"] = [this](bool) {
        TAboutForm about(Lg(), this);
        Lg().Translate();
        about.exec();
    };
    h["Mweb"] = [](bool) { ProgramLauncher::Current().Open(kWebAddress); };
    h["Mmail"] = [](bool) { ProgramLauncher::Current().Mail(kMailAddress); };
    h["MZipNb"] = [this](bool) {
        // The text ends in a blank of its own.
        Dialogs::Current().Ask(
            {ui::FromQt(Btn("sInformation")),
             "!",
             {ui::FromQt(Msg("020930").trimmed() + " " + QString::number(state_.FilesArchivedTotal))},
             {ui::FromQt(Btn("sOk"))}});
    };
    h["PreadOnly"] = [this](bool on) {
        GlobalSettings(SettingsFile()).Write(kPostReadOnly, on);
        postIt_->setReadOnly(on);
    };
    h["Pwarp"] = [this](bool on) {
        GlobalSettings(SettingsFile()).Write(kPostWarp, on);
        postIt_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    };
    h["Pscroll"] = [this](bool on) {
        GlobalSettings(SettingsFile()).Write(kShowScroll, on);
        postIt_->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    };
    h["Pcolor"] = [this](bool) { ChooseMemoColours(); };
    h["Bttn3DDelComboPath"] = [this](bool) { runner_.ResetDestinationHistory(); };
    h["NewFolder"] = [this](bool) { runner_.CreerRepertoire(); };
}

// ---- handlers ----

void TForm1::Tell(const std::string& line) {
    // A one-button information dialog showing a single line.
    Dialogs::Current().Ask({ui::FromQt(Btn("sInformation")), "!", {line}, {ui::FromQt(Btn("sOk"))}});
}

// The message text is followed directly by what could not be opened.
void TForm1::CouldNotOpen(const std::string& what) {
    Tell(Lg().MessageText("020942") + what);
}

// waiting_ is set before the rights are applied, so every command is offered as not usable while
// the program runs. It is cleared and the rights are applied again after the program ends.
int TForm1::WaitFor(const std::vector<std::string>& argv) {
    // The window takes no command while the program runs, and the close timer does not count.
    waiting_ = true;
    setEnabled(false);
    ApplyCommandRights();
    showMinimized();
    const int result = ProgramLauncher::Current().Start(argv, true);
    showNormal();
    setEnabled(true);
    waiting_ = false;
    ApplyCommandRights();
    ResetTimeOut();
    return result;
}

void TForm1::StartWizard(WizardCommand command) {
    const std::vector<std::string> argv =
        WizardArgv(command, {ProgramHost(), runner_.Mode(), runner_.FirstArgument(), useConfigPrograms_});
    // A start returns the exit code, so any result from 0 up counts as started.
    const bool started = WaitFor(argv) >= 0;
    std::string line = Lg().MessageText("020040") + WizardLogText(argv);
    if (!started) line += Lg().MessageText("020001");
    runner_.Log(line);
    // The log line is written first, so a failed start is logged even before the user is told.
    if (!started) Tell(Lg().MessageText("020943") + argv.front());
}

// A failed start tells the user and leaves the window as it was. On success the memo is handed
// over, settings are saved, and the window ends, in that order.
void TForm1::LeaveFor(const std::vector<std::string>& argv) {
    if (ProgramLauncher::Current().Start(argv, false) < 0) {
        Tell(Lg().MessageText("020943") + argv.front());
        return;
    }
    // The program ends for the one it started: it saves first, without ejecting or shutting down.
    HandOverMemo();
    runner_.SaveAtEnd(Runner::EndKind::Leave);
    End();
}

// The registry's folder is joined straight to the file name, so it must end in a separator; the
// quoted path then goes through MapCommandLine.
void TForm1::StartCompanion() {
    const std::string folder =
        RegistryStore::Instance().ReadString(Hive::ClassesRoot, "BRASKET\\Prog\\", "pathtormald", "");
    const std::string program = folder + "TORMALD.EXE";
    const std::vector<std::string> argv = MapCommandLine("\"" + program + "\"");
    // No folder, an empty argv or a file that cannot be run gives the same message and starts
    // nothing.
    if (folder.empty() || argv.empty() || !Executable(argv.front())) {
        Tell(Lg().MessageText("020925"));
        return;
    }
    LeaveFor(argv);
}

void TForm1::FormatCommand(char letter) {
    const std::string drive = std::string(1, letter) + ":";
    const int answer = Dialogs::Current().Ask({ui::FromQt(Btn("sConfirm")),
                                               "?",
                                               {"", Lg().MessageText("020949")},
                                               {ui::FromQt(Btn("sYes")), ui::FromQt(Btn("sNo"))}});
    // Only an answer of 1 goes on; any other answer leaves the drive untouched.
    if (answer != 1) return;
    const FormatOutcome outcome = FormatDrive(letter, ProgramLauncher::Current());
    if (outcome == FormatOutcome::DiskTool) return;  // the disk tool reports for itself
    const bool done = outcome == FormatOutcome::Emptied;
    runner_.Log(Lg().MessageText("020042") + Lg().MessageText(done ? "020000" : "020001"));
    // The destination moves to the disk only once it is ready.
    if (done) runner_.ComboPathChange(drive + "\\");
}

// The destination is opened in the host form when there is one, else as typed, and the log line is
// written only when the opener succeeded.
void TForm1::OpenDestination() {
    runner_.CreerRepertoire();
    const std::string folder = model_.DestinationBox().text;
    const std::string host = Fs().ToHost(folder).value_or(folder);
    if (!ProgramLauncher::Current().Open(host)) {
        CouldNotOpen(folder);
        return;
    }
    runner_.Log(Lg().MessageText("020025") + folder);
}

// The memo panel and image3_ take turns: showing one hides the other. The setting and the check
// marks follow the same value.
void TForm1::ShowMemoPanel(bool on) {
    GlobalSettings(SettingsFile()).Write(settings::general::kShowPostIt, on);
    SetChecked(*FindCommand("MShowPostIt"), on);
    plNotice_->setVisible(on);
    image3_->setVisible(!on);
}

// Both colours are written after the dialog closes, whichever button closed it.
void TForm1::ChooseMemoColours() {
    const GlobalSettings settings(SettingsFile());
    TForm2 window(postIt_, settings.Read(settings::general::kPostCl1),
                  settings.Read(settings::general::kPostCl2), this);
    Lg().Translate();
    if (auto* byDefault = window.findChild<QPushButton*>("BttnDefault")) byDefault->setText(Btn("sDefault"));
    if (auto* close = window.findChild<QPushButton*>("BttnClose")) close->setText(Btn("sClose"));
    window.exec();
    settings.Write(settings::general::kPostCl1, window.Background());
    settings.Write(settings::general::kPostCl2, window.Text());
}

void TForm1::SchedulerSwitches(bool fromAutomationBox) {
    const bool automate = cbAutomation_->isChecked();
    // Both switches are read from their current marks, which Execute has already set.
    const bool tray = items_["MTray"]->isChecked();
    const SchedulerSwitchOutcome outcome =
        ApplySchedulerSwitches({SettingsFile(), ProgramHost(), automate, tray}, RegistryStore::Instance(),
                               ProgramLauncher::Current());
    // The thrown error reaches Execute, which puts the mark back before passing it on.
    if (!outcome.Ok()) {
        // Only what succeeded is confirmed: here, nothing.
        throw std::runtime_error(Lg().MessageText("020943") + SchedulerProgram(ProgramHost()));
    }
    // Only a change from the automation box is confirmed with the information dialog.
    if (!fromAutomationBox) return;
    std::vector<std::string> lines;
    if (automate) {
        for (const char* key : {"020905", "020906", "020907", "020908"})
            lines.push_back(Lg().MessageText(key));
    } else {
        lines.push_back(Lg().MessageText("020900"));
    }
    Dialogs::Current().Ask({ui::FromQt(Btn("sInformation")), "!", lines, {ui::FromQt(Btn("sOk"))}});
}

}  // namespace vpk
