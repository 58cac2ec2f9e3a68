// The administration tool's window: the password gate, what OK writes, and the window in every
// language (screenshots in build/screenshots/vpk_admin-*.png).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "lang/language.h"
#include "platform/profile_file.h"
#include "store/admin_lock.h"
#include "store/qt/admin_window.h"
#include "support/test_support.h"
#include "window_checks.h"
#include "window_fixture.h"

namespace vpk {
namespace {

// Written straight into "passw", this stands for the password "abc" the window must accept; it is
// the same text the console test expects.
constexpr std::string_view kDigestOfAbc = "A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D";

template <typename W>
W* Control(QWidget& window, const char* name) {
    // A missing child, or one of another type, is reported by its name before the test goes on
    // with the null pointer.
    auto* control = window.findChild<W*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

class AdminWindowTest : public ::testing::Test {
  protected:
    void SetAdmin(const char* key, std::string_view value) {
        profile::WriteString(ini_, "admini", key, value);
    }
    std::string Stored() const { return profile::ReadString(ini_, "admini", "passw"); }
    // Each call builds a new form on the test's settings file and translates it from the installed
    // language file before showing it.
    std::unique_ptr<TAdminForm> Open(const std::string& language = "English") {
        auto form = std::make_unique<TAdminForm>(ini_);
        TLanguage lang;
        lang.SetFN(LanguageFileName(test::InstallDir(), language));
        form->Translate(lang);
        form->show();
        return form;
    }
    // Sets the text directly, with no key events, so nothing is submitted until a key or button is
    // pressed.
    static void Type(QWidget& window, const char* edit, const QString& text) {
        Control<QLineEdit>(window, edit)->setText(text);
    }

    test::TempDir dir_;
    std::string ini_ = dir_ / "vortipak.ini";
};

// The wrong tries are empty, a different case and a prefix; each must show LbWrong and keep the
// switches, the password group and OK disabled.
TEST_F(AdminWindowTest, WrongPasswordSaysSoAndUnlocksNothing) {
    SetAdmin("passw", kDigestOfAbc);
    SetAdmin("f", "0");
    const std::string before = test::ReadHostFile(ini_);
    auto form = Open();
    EXPECT_TRUE(Control<QGroupBox>(*form, "GbCurrent")->isVisible());
    EXPECT_FALSE(Control<QLabel>(*form, "LbWrong")->isVisible());
    for (const char* wrong : {"", "ABC", "ab"}) {
        Type(*form, "MaskEditCurrent", wrong);
        QTest::keyClick(Control<QLineEdit>(*form, "MaskEditCurrent"), Qt::Key_Return);
        EXPECT_TRUE(Control<QLabel>(*form, "LbWrong")->isVisible()) << wrong;
        EXPECT_FALSE(Control<QGroupBox>(*form, "GbSwitches")->isEnabled()) << wrong;
        EXPECT_FALSE(Control<QGroupBox>(*form, "GbPassword")->isEnabled()) << wrong;
        EXPECT_FALSE(Control<QPushButton>(*form, "BttnOk")->isEnabled()) << wrong;
    }
    // Calling the slot directly bypasses the disabled button; the file is compared byte for byte
    // with its state before the window opened.
    form->BttnOkClick();  // even when called, a locked window writes nothing
    EXPECT_EQ(test::ReadHostFile(ini_), before);
    EXPECT_TRUE(form->isVisible());

    Type(*form, "MaskEditCurrent", "abc");
    Control<QPushButton>(*form, "BttnUnlock")->click();
    EXPECT_FALSE(Control<QLabel>(*form, "LbWrong")->isVisible());
    EXPECT_FALSE(Control<QGroupBox>(*form, "GbCurrent")->isVisible());
    EXPECT_TRUE(Control<QGroupBox>(*form, "GbSwitches")->isEnabled());
    // A checked box stands for a value of 0 in the file.
    EXPECT_TRUE(Control<QCheckBox>(*form, "CbF")->isChecked());  // "f" is locked in the file
    EXPECT_FALSE(Control<QCheckBox>(*form, "CbE")->isChecked());
}

// No password is stored, so the window opens unlocked; F, R and S are checked and must be written
// as 0, every other switch as 1, and OK closes the window.
TEST_F(AdminWindowTest, OkWritesThePasswordAndEverySwitch) {
    auto form = Open();
    EXPECT_FALSE(Control<QGroupBox>(*form, "GbCurrent")->isVisible());  // no password: no question
    Type(*form, "MaskEdit1", "abc");
    Type(*form, "MaskEdit2", "abc");
    for (const char* box : {"CbF", "CbR", "CbS"}) Control<QCheckBox>(*form, box)->setChecked(true);
    Control<QPushButton>(*form, "BttnOk")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Stored(), kDigestOfAbc);
    for (char key : kAdminSwitches) {
        EXPECT_EQ(profile::ReadString(ini_, "admini", std::string(1, key)),
                  std::string("frs").find(key) != std::string::npos ? "0" : "1")
            << key;
    }

    // Reopened: the boxes show the file, the password is asked, and "no password" clears it.
    form.reset();
    // The reopened window asks for "abc"; unchecking R and checking CbClear disables the
    // new-password fields, and OK then writes r as allowed and kNoAdminPasswordDigest.
    form = Open();
    Type(*form, "MaskEditCurrent", "abc");
    form->BttnUnlockClick();
    EXPECT_TRUE(Control<QCheckBox>(*form, "CbR")->isChecked());
    Control<QCheckBox>(*form, "CbR")->setChecked(false);
    Control<QCheckBox>(*form, "CbClear")->setChecked(true);
    EXPECT_FALSE(Control<QLineEdit>(*form, "MaskEdit1")->isEnabled());
    form->BttnOkClick();
    EXPECT_EQ(Stored(), kNoAdminPasswordDigest);
    EXPECT_TRUE(AdminLock(ini_).Allows('r'));
    EXPECT_FALSE(AdminLock(ini_).Check(""));  // an empty answer never unlocks
}

// Differing entries keep the window open, show LbMismatch and empty MaskEdit1; after the chmod the
// write itself fails, and LbFailed and LbError naming the file show instead, while the file keeps
// its original bytes both times.
TEST_F(AdminWindowTest, DifferentEntriesOrARefusedWriteKeepTheWindowOpenAndWriteNothing) {
    test::WriteHostFile(ini_, "[admini]\nf=1\n");
    auto form = Open();
    Type(*form, "MaskEdit1", "abc");
    Type(*form, "MaskEdit2", "abd");
    form->BttnOkClick();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Control<QLabel>(*form, "LbMismatch")->isVisible());
    EXPECT_TRUE(Control<QLineEdit>(*form, "MaskEdit1")->text().isEmpty());
    EXPECT_EQ(test::ReadHostFile(ini_), "[admini]\nf=1\n");

    ::chmod(ini_.c_str(), 0444);
    Control<QCheckBox>(*form, "CbF")->setChecked(true);
    form->BttnOkClick();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(Control<QLabel>(*form, "LbMismatch")->isVisible());
    EXPECT_TRUE(Control<QLabel>(*form, "LbFailed")->isVisible());
    EXPECT_TRUE(Control<QLabel>(*form, "LbError")->text().contains("vortipak.ini"));
    EXPECT_EQ(test::ReadHostFile(ini_), "[admini]\nf=1\n");
}

TEST_F(AdminWindowTest, FrenchTextsAndTheConvenienceLockLine) {
    // A stored password keeps the window locked, and the convenience-lock line is still expected
    // in its translated form.
    SetAdmin("passw", kDigestOfAbc);
    auto form = Open("French");
    EXPECT_EQ(form->windowTitle(), "Administration de VORTIPAK");
    EXPECT_EQ(Control<QCheckBox>(*form, "CbF")->text(), "Formater des disques");
    EXPECT_EQ(Control<QPushButton>(*form, "BttnCancel")->text(), "Annuler");
    EXPECT_TRUE(Control<QLabel>(*form, "LbConvenience")->text().startsWith("C'est un verrou de commodité"));
}

TEST_F(AdminWindowTest, EveryLanguageFitsWithScreenshots) {
    std::unique_ptr<TAdminForm> form;
    // Unlocked, as the administrator works in it.
    test::CheckInEveryLanguage("vpk_admin", [&](const std::string& language) -> QWidget* {
        form.reset();  // one window of that name at a time: translation finds windows by name
        // Opened with no password, so every language is checked with the window unlocked.
        form = Open(language);
        return form.get();
    });
    // Asking for the password, after a wrong try, so the refusal line shows too.
    SetAdmin("passw", kDigestOfAbc);
    test::CheckInEveryLanguage("vpk_admin-locked", [&](const std::string& language) -> QWidget* {
        form.reset();
        form = Open(language);
        // A wrong password, so the locked window is checked with its refusal line showing.
        Type(*form, "MaskEditCurrent", "x");
        form->BttnUnlockClick();
        EXPECT_TRUE(Control<QLabel>(*form, "LbWrong")->isVisible()) << language;
        return form.get();
    });
}

// What the tool writes is what the backup program's interactive start asks for: the right password
// unlocks the locked commands, a wrong one leaves them locked.
TEST(AdminToolAndBackupProgramTest, PasswordSetInTheToolIsAskedAtAnInteractiveStart) {
    // For each case the tool stores "s3cret" with the l switch written as 0; the main window then
    // starts, and only the right answer at its prompt enables the Mlog menu.
    for (const auto& [typed, unlocked] : {std::pair{"s3cret", true}, std::pair{"wrong", false}}) {
        SCOPED_TRACE(typed);
        test::WindowFixture f;
        {
            TAdminForm tool(f.Settings());
            tool.show();
            Control<QLineEdit>(tool, "MaskEdit1")->setText("s3cret");
            Control<QLineEdit>(tool, "MaskEdit2")->setText("s3cret");
            Control<QCheckBox>(tool, "CbL")->setChecked(true);
            tool.BttnOkClick();
            ASSERT_FALSE(tool.isVisible());
        }
        TForm1& w = f.Window();
        w.FormCreate();
        // The timer fires inside the event loop of the modal prompt that AucunParametre opens; it
        // types into the prompt's MaskEdit1 and presses Return.
        QTimer::singleShot(0, [text = QString(typed)] {
            QWidget* prompt = QApplication::activeModalWidget();
            ASSERT_NE(prompt, nullptr);
            QTest::keyClicks(prompt->findChild<QWidget*>("MaskEdit1"), text);
            QTest::keyClick(prompt, Qt::Key_Return);
        });
        w.AucunParametre();
        EXPECT_EQ(w.findChild<QMenu*>("Mlog")->menuAction()->isEnabled(), unlocked);
    }
}

}  // namespace
}  // namespace vpk
