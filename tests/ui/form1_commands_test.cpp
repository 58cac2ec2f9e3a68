// The main window's commands as the user reaches them: menu items and their pop-up twins, keys, the
// windows they open, and what they start (through a recording launcher: nothing is started for real).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "platform/profile_file.h"
#include "runner/program_launcher.h"
#include "runner/qt/about_window.h"
#include "runner/qt/form1_window.h"
#include "runner/qt/memo_colour_window.h"
#include "store/permanent_password.h"
#include "store/qt/form_psw_ini_window.h"
#include "window_checks.h"
#include "window_fixture.h"

namespace vpk {
namespace {

// Records every start and open instead of performing it; startResult and openResult let a test
// make them fail.
class RecordingLauncher : public ProgramLauncher {
  public:
    int Start(const std::vector<std::string>& argv, bool wait) override {
        started.push_back(argv);
        waited.push_back(wait);
        // True when no window is active or the active one is enabled, so a test can see whether
        // the window was disabled while a start was waited for.
        windowEnabledMeanwhile.push_back(QApplication::topLevelWidgets().isEmpty() ||
                                         QApplication::activeWindow() == nullptr ||
                                         QApplication::activeWindow()->isEnabled());
        return startResult;
    }
    // The comma operator records the target first and then returns openResult.
    bool Open(const std::string& target) override { return opened.push_back(target), openResult; }
    bool OpenAsText(const std::string& file) override { return asText.push_back(file), openResult; }
    bool Mail(const std::string&) override { return false; }
    std::vector<std::vector<std::string>> started;
    std::vector<bool> waited;
    std::vector<bool> windowEnabledMeanwhile;
    std::vector<std::string> opened, asText;
    int startResult = 0;
    bool openResult = true;
};

class Form1CommandsTest : public testing::Test, public test::WindowFixture {
  protected:
    // Installed for the whole test so the window's commands reach the recorder; the destructor
    // removes it before the member it points to is destroyed.
    Form1CommandsTest() { ProgramLauncher::Install(&launcher); }
    ~Form1CommandsTest() override { ProgramLauncher::Install(nullptr); }

    // Restart first, then the language, width and menu settings are written before the window
    // exists, and FormCreate, FormShow and AucunParametre run in that order; the reference is used
    // only until the next Restart.
    TForm1& StartIn(const std::string& language, bool wide = true, bool menu = true) {
        Restart();
        Set("general", "lang", language);
        Set("general", "long", wide ? "1" : "0");
        Set("general", "mainmnu", menu ? "1" : "0");
        TForm1& w = Window();
        w.FormCreate();
        w.FormShow();
        w.AucunParametre();
        return w;
    }
    void Companion(const char* name) {
        // A shell-script stub with the owner's read, write and execute bits, so the program finds
        // an executable companion; the recorder never runs it.
        test::WriteHostFile(ProgramFile(name), "#!/bin/sh\n");
        std::filesystem::permissions(ProgramFile(name), std::filesystem::perms::owner_all);
    }
    QAction* Item(TForm1& w, const char* name) {
        auto* item = w.findChild<QAction*>(name);
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    std::string Text(TForm1& w, const char* key) { return w.Lg().MessageText(key); }

    RecordingLauncher launcher;
};

TEST_F(Form1CommandsTest, WizardCommandsStartTheWizardAndWaitWithTheWindowDisabled) {
    Companion("wzdvpk");
    TForm1& w = StartIn("English");
    ASSERT_TRUE(Item(w, "MNewQ")->isEnabled());
    Item(w, "MNewQ")->trigger();
    Item(w, "MOldQ")->trigger();
    Item(w, "MNewQAdv")->trigger();
    Item(w, "MOldQAdv")->trigger();
    QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);  // Ctrl+R = MNewQ
    const std::string wizard = installation.ProgramHost() + "/wzdvpk";
    // One entry per trigger, in order: MNewQ passes no argument, MOldQ passes "1", MNewQAdv
    // "new.vpk", MOldQAdv "MODVPK", and Ctrl+R repeats MNewQ.
    const std::vector<std::vector<std::string>> expected = {
        {wizard}, {wizard, "1"}, {wizard, "new.vpk"}, {wizard, "MODVPK"}, {wizard}};
    EXPECT_EQ(launcher.started, expected);
    for (const bool wait : launcher.waited) EXPECT_TRUE(wait);
    EXPECT_TRUE(w.isEnabled());  // given back once the wizard ended
    // The last log line must hold message 020040 followed by the wizard's path.
    EXPECT_NE(model.LogLines().back().find(Text(w, "020040") + wizard), std::string::npos);

    // A wizard that cannot start: a message naming it, and the log says so.
    launcher.startResult = -1;
    const std::size_t asked = dialogs.Asked().size();
    Item(w, "MNewQ")->trigger();
    ASSERT_EQ(dialogs.Asked().size(), asked + 1);
    EXPECT_EQ(dialogs.Asked().back().lines.back(), Text(w, "020943") + wizard);
    EXPECT_NE(model.LogLines().back().find(Text(w, "020001")), std::string::npos);
}

TEST_F(Form1CommandsTest, MirroredItemsShareOneMarkAndOneSetting) {
    TForm1& w = StartIn("English");
    struct Case {
        const char* item;
        const char* twin;
        const char* key;
    };
    // Each item and its twin share a checked mark and one "general" key: if SeeZip starts
    // unchecked, triggering it checks MSeeZip and writes voirzip=1, and triggering MSeeZip then
    // unchecks both and writes 0.
    for (const Case c : {Case{"SeeZip", "MSeeZip", "voirzip"}, Case{"DskTurn", "MDskTurn", "DskTurnGame"},
                         Case{"AffichageHint", "MHint", "vhint"}, Case{"SaveLog", "MSaveInLog", "log"},
                         Case{"Gif", "Mgif", "gif"}}) {
        const bool before = Item(w, c.item)->isChecked();
        Item(w, c.item)->trigger();
        EXPECT_EQ(Item(w, c.twin)->isChecked(), !before) << c.item;
        EXPECT_EQ(profile::ReadString(Settings(), "general", c.key, ""), before ? "0" : "1") << c.item;
        Item(w, c.twin)->trigger();  // the twin acts alike (the rotation item included)
        EXPECT_EQ(Item(w, c.item)->isChecked(), before) << c.twin;
        EXPECT_EQ(profile::ReadString(Settings(), "general", c.key, ""), before ? "1" : "0") << c.twin;
    }
}

TEST_F(Form1CommandsTest, KeysFollowTheirItemsAndCtrlAStaysInTheMemo) {
    Companion("vpk_admin");
    TForm1& w = StartIn("English");
    auto* memo = w.findChild<QPlainTextEdit*>("PostIt");
    memo->setPlainText("Call the bank");
    memo->setFocus();
    // With the memo focused, Ctrl+A is select-all; Ctrl+End then Ctrl+D appends the date line,
    // which ends in " :".
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(launcher.started.empty());  // select-all, not the administration program
    EXPECT_EQ(memo->textCursor().selectedText(), "Call the bank");
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_D, Qt::ControlModifier);  // the date line
    EXPECT_TRUE(memo->toPlainText().endsWith(" :"));

    // F9 narrows and widens without writing "long".
    ASSERT_TRUE(w.WideWindow());
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_FALSE(w.WideWindow());
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_TRUE(w.WideWindow());
    // "long" is still the "1" that StartIn wrote, so F9 changes only the window.
    EXPECT_EQ(profile::ReadString(Settings(), "general", "long", ""), "1");

    // Outside a text field Ctrl+A starts the administration program, which ends this one after saving.
    w.findChild<QWidget*>("ListBox3")->setFocus();
    QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], std::vector<std::string>{installation.ProgramHost() + "/vpk_admin"});
    EXPECT_FALSE(launcher.waited[0]);
    EXPECT_EQ(ended, 1);
    EXPECT_NE(test::ReadHostFile(ProgramFile("postit.txt")).find("Call the bank"), std::string::npos);
    EXPECT_EQ(ejects, 0);
}

TEST_F(Form1CommandsTest, TheCloseTimerWaitsWhileADialogIsOpen) {
    // With timeoutsec 2, two ticks of CloseTimerTimer end the program once the dialog is closed.
    Set("general", "timeoutsec", "2");
    TForm1& w = StartIn("English");
    w.findChild<QCheckBox*>("CbAutoClose")->click();
    ASSERT_TRUE(w.CloseTimerActive());
    bool sawDialog = false;
    // The timer fires inside the modal colour dialog that Pcolor opens; five ticks there must not
    // end the program, and the dialog is closed so the trigger returns.
    QTimer::singleShot(0, [&] {
        QWidget* colour = QApplication::activeModalWidget();
        sawDialog = colour && colour->objectName() == "Form2";
        for (int i = 0; i < 5; ++i) w.CloseTimerTimer();
        EXPECT_EQ(ended, 0);  // five seconds under an open dialog, and still there
        if (colour) colour->close();
    });
    Item(w, "Pcolor")->trigger();
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(ended, 0);
    w.CloseTimerTimer();
    w.CloseTimerTimer();
    EXPECT_EQ(ended, 1);  // counting again once the dialog closed
}

TEST_F(Form1CommandsTest, AReadOnlySettingsFileRefusesTheLanguageSwitchWithAMessage) {
    // The settings file is made read-only after start-up, so only the switch's own write fails.
    TForm1& w = StartIn("French");
    const std::string host = ProgramFile("vortipak.ini");
    ASSERT_EQ(::chmod(host.c_str(), 0444), 0);
    const std::size_t asked = dialogs.Asked().size();
    Item(w, "MnuEnglish")->trigger();
    ASSERT_EQ(dialogs.Asked().size(), asked + 1);
    EXPECT_NE(dialogs.Asked().back().lines.at(0).find("vortipak.ini"), std::string::npos);
    // Message 999999 is the one shown after a successful switch, so it must not appear in any
    // message.
    for (const auto& request : dialogs.Asked())
        for (const auto& line : request.lines) EXPECT_EQ(line.find(Text(w, "999999")), std::string::npos);
    EXPECT_TRUE(Item(w, "MnuFrench")->isChecked());
    EXPECT_FALSE(Item(w, "MnuEnglish")->isChecked());
    ::chmod(host.c_str(), 0644);
}

TEST_F(Form1CommandsTest, LogViewResetAndTheFilesOpenAsText) {
    TForm1& w = StartIn("English");
    // ViewLog opens the run log as text and creates the file when it is missing.
    Item(w, "ViewLog")->trigger();
    ASSERT_EQ(launcher.asText.size(), 1u);
    EXPECT_EQ(launcher.asText[0], ProgramFile("VPKLogrun.txt"));
    EXPECT_TRUE(test::HostExists(ProgramFile("VPKLogrun.txt")));
    QTest::keyClick(&w, Qt::Key_F11, Qt::AltModifier);  // the settings file, as text
    EXPECT_EQ(launcher.asText.back(), ProgramFile("vortipak.ini"));

    // Answer 1 confirms the reset: the log moves to VPKLogrun.txt.1 and the model keeps a single
    // log line.
    dialogs.QueueAnswer(1);
    Item(w, "DelLog")->trigger();
    EXPECT_TRUE(test::HostExists(ProgramFile("VPKLogrun.txt.1")));
    EXPECT_EQ(model.LogLines().size(), 1u);

    // Nothing to open them with: the user is told which file.
    launcher.openResult = false;
    const std::size_t asked = dialogs.Asked().size();
    QTest::keyClick(&w, Qt::Key_F9, Qt::AltModifier);
    ASSERT_EQ(dialogs.Asked().size(), asked + 1);
    EXPECT_EQ(dialogs.Asked().back().lines.back(), Text(w, "020942") + ProgramFile("VPKLogrun.txt"));
}

TEST_F(Form1CommandsTest, HelpOpensOurDocumentAndIsOfferedOnlyWhenInstalled) {
    TForm1& w = StartIn("English");
    // No help file is installed yet, so MHelp is disabled; ApplyCommandRights rechecks after the
    // file is written.
    EXPECT_FALSE(Item(w, "MHelp")->isEnabled());
    test::WriteHostFile(ProgramFile("help/en/index.html"), "<html></html>");
    w.ApplyCommandRights();
    QTest::keyClick(&w, Qt::Key_F1);
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], "file://" + ProgramFile("help/en/index.html") + "#main");
    // No web or mail address yet: their items are not shown.
    EXPECT_FALSE(Item(w, "Mweb")->isVisible());
    EXPECT_FALSE(Item(w, "Mmail")->isVisible());
}

TEST_F(Form1CommandsTest, FormatEmptiesTheRemovableDiskAfterAskingAndMovesTheDestinationThere) {
    TForm1& w = StartIn("English");
    // The removable drive A gets one file; ApplyCommandRights rechecks the drives so F5 can act on
    // it.
    test::TestTree(installation.DriveHost('A'), {{"old.zip", "x"}});
    w.ApplyCommandRights();
    dialogs.QueueAnswer(2);  // no
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_TRUE(test::HostExists(installation.DriveHost('A') + "/old.zip"));
    dialogs.QueueAnswer(1);
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_FALSE(test::HostExists(installation.DriveHost('A') + "/old.zip"));
    EXPECT_EQ(model.DestinationBox().text, "A:\\");
    EXPECT_NE(model.LogLines().back().find(Text(w, "020042")), std::string::npos);
    // F6 has no second removable drive here: nothing happens.
    const std::size_t asked = dialogs.Asked().size();
    QTest::keyClick(&w, Qt::Key_F6);
    EXPECT_EQ(dialogs.Asked().size(), asked);
}

TEST_F(Form1CommandsTest, PermanentPasswordWindowKeepsItsWordsAndTheFilePrivate) {
    TForm1& w = StartIn("English");
    const std::string file = Settings();
    struct Case {
        QString first, second;
        bool closes;
        std::string stored;
    };
    // Differing entries and a Chinese-character password are both refused with a message and store
    // nothing; only the matching "Secret99" closes the window and is stored.
    for (const Case& c :
         {Case{"abc1", "abc2", false, ""},
          Case{QString::fromUtf8("\u4e2d\u6587pw"), QString::fromUtf8("\u4e2d\u6587pw"), false, ""},
          Case{"Secret99", "Secret99", true, "Secret99"}}) {
        TFormPswIni window(file, [&w](std::string_view key) { return w.Lg().MessageText(key); });
        window.Load();
        window.findChild<QLineEdit*>("MaskEdit1")->setText(c.first);
        window.findChild<QLineEdit*>("MaskEdit2")->setText(c.second);
        bool told = false;
        // Closes the message box as soon as it is shown, so Store can return, and notes that one
        // appeared.
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                told = true;
                box->close();
            }
        });
        EXPECT_EQ(window.Store(), c.closes) << c.first.toStdString();
        EXPECT_EQ(told, !c.closes);
        EXPECT_EQ(ReadPermanentPassword(file), c.stored);
    }
    struct stat st {};
    ASSERT_EQ(::stat(ProgramFile("vortipak.ini").c_str(), &st), 0);
    // After storing, the settings file must carry only the owner's read and write bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Every window these commands open, in every language: nothing cut off or overlapping.
TEST_F(Form1CommandsTest, CommandWindowsAreSoundInEveryLanguage) {
    std::unique_ptr<QDialog> dialog;
    // For each language the main window is restarted, the dialog is built from it, translated and
    // shown; the old dialog is reset first so it is gone before the window it was built from is
    // replaced.
    const auto check = [&](const std::string& name, auto make) {
        test::CheckInEveryLanguage(name, [&](const std::string& language) -> QWidget* {
            dialog.reset();
            TForm1& w = StartIn(language);
            dialog.reset(make(w));
            w.Lg().Translate();
            dialog->show();
            return dialog.get();
        });
    };
    check("memo-colour", [](TForm1& w) -> QDialog* {
        auto* form = new TForm2(w.findChild<QPlainTextEdit*>("PostIt"), -2147483633, 16711680);
        // These two buttons get their texts from ButtonText by hand, with the keys sDefault and
        // sClose.
        form->findChild<QPushButton*>("BttnDefault")
            ->setText(QString::fromStdString(w.Lg().ButtonText("sDefault")));
        form->findChild<QPushButton*>("BttnClose")
            ->setText(QString::fromStdString(w.Lg().ButtonText("sClose")));
        return form;
    });
    check("about", [](TForm1& w) -> QDialog* { return new TAboutForm(w.Lg()); });
    check("permanent-password", [this](TForm1& w) -> QDialog* {
        auto* form =
            new TFormPswIni(Settings(), [&w](std::string_view key) { return w.Lg().MessageText(key); });
        form->Load();
        return form;
    });
    dialog.reset();
}

// A person looks at these: the main window with each menu open, the memo, in French and English; and the
// language switch re-translating the open window with its five menus in sight.
TEST_F(Form1CommandsTest, ScreenshotsOfEveryMenuAndTheSwitchKeepsTheMenuBarWhole) {
    // Makes the memo visible, so it appears in the screenshots.
    Set("general", "showpostit", "1");
    for (const std::string& language : {std::string("French"), std::string("English")}) {
        TForm1& w = StartIn(language);
        w.findChild<QPlainTextEdit*>("PostIt")->setPlainText(
            QString::fromUtf8("Appeler la banque\n13/12 : disque A plein"));
        const std::string tag = test::LanguageTag(language);
        test::SaveScreenshot(w, "main-memo-" + tag);
        auto* bar = w.findChild<QMenuBar*>("MainMnu");
        for (const char* name :
             {"MQuery", "Mlog", "Mactions", "MOptions", "Mwhat", "PopupMenu1", "MnuPostIt"}) {
            auto* menu = w.findChild<QMenu*>(name);
            ASSERT_NE(menu, nullptr) << name;
            const bool inBar = bar->actions().contains(menu->menuAction());
            // Menus in the bar open under their bar entry; the pop-up menus open at a fixed point
            // 120, 60 inside the window.
            const QPoint at =
                inBar ? w.mapToGlobal(bar->actionGeometry(menu->menuAction()).bottomLeft() + bar->pos())
                      : w.mapToGlobal(QPoint(120, 60));
            menu->popup(at);
            QApplication::processEvents();
            // The menu is a window of its own: painted over the main window where it opened.
            QPixmap shot(std::max(w.width(), menu->x() - w.x() + menu->width()),
                         std::max(w.height(), menu->y() - w.y() + menu->height()));
            shot.fill(Qt::darkGray);
            QPainter painter(&shot);
            painter.drawPixmap(0, 0, w.grab());
            painter.drawPixmap(menu->x() - w.x(), menu->y() - w.y(), menu->grab());
            painter.end();
            // The composite is written to the path SaveScreenshot returns for this menu and
            // language.
            const QString path = test::SaveScreenshot(w, "main-menu-" + std::string(name) + "-" + tag);
            EXPECT_TRUE(shot.save(path));
            EXPECT_EQ(test::WindowFaults(*menu), std::vector<std::string>{}) << name << " " << language;
            menu->hide();
        }
    }
    // The switch from the menu, into every language: the open window follows, menu bar included.
    TForm1& w = StartIn("French");
    // Every language once, ending back on French; each switch must check its item, leave no faults
    // and end with message 999999.
    for (const char* item :
         {"MnuEnglish", "MnuDeutsch", "mnuSpanish", "mnuItalian", "MnuCustom", "MnuFrench"}) {
        Item(w, item)->trigger();
        EXPECT_TRUE(Item(w, item)->isChecked());
        EXPECT_EQ(test::WindowFaults(w), std::vector<std::string>{}) << item;
        EXPECT_EQ(dialogs.Asked().back().lines.back(), Text(w, "999999")) << item;
    }
}

}  // namespace
}  // namespace vpk
