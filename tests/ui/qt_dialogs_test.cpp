// The Qt dialogs under the conformance test, the user played with clicks and key strokes, and the
// screenshots of the two new forms in every language.
#include "ui/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "lang/language.h"
#include "support/dialogs_conformance.h"
#include "support/test_support.h"
#include "ui/password_dialog.h"
#include "window_checks.h"

namespace vpk {
namespace {

// Drives real Qt dialogs for the shared conformance suite: the suite calls WillPress or WillType
// before it makes a dialog appear, and each call schedules a zero-delay timer that acts once that
// dialog's modal loop is running.
class QtUser : public test::DialogsUser {
  public:
    Dialogs& Under() override { return dialogs_; }
    void WillPress(int button) override {
        QTimer::singleShot(0, [button] {
            // activeModalWidget is the dialog opened by the pending call; a failed ASSERT only
            // leaves the lambda and leaves the dialog open.
            auto* dialog = qobject_cast<ui::TDlg2Btn*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (button == 0) {
                // Button 0 stands for the close box; close() takes the same path as the title-bar
                // close.
                dialog->close();  // the close box
                return;
            }
            // The name is built from the row in use and the position, e.g. row 3, button 2 gives
            // "Btn32"; requiring the button to be visible makes sure the position exists in the
            // row shown.
            auto* pressed =
                dialog->findChild<QPushButton*>(QString("Btn%1%2").arg(dialog->RowCount()).arg(button));
            ASSERT_NE(pressed, nullptr);
            ASSERT_TRUE(pressed->isVisible());
            pressed->click();
        });
    }
    void WillType(std::vector<std::pair<std::string, std::string>> attempts, bool cancel) override {
        // Reset before the dialog opens; the timer increments it, so Mismatches is meaningful only
        // after the dialog has closed.
        mismatches_ = 0;
        QTimer::singleShot(0, [this, attempts, cancel] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(qobject_cast<ui::TPasswordDlg*>(dialog), nullptr);
            auto* edit1 = dialog->findChild<QLineEdit*>("Edit1");
            auto* edit2 = dialog->findChild<QLineEdit*>("Edit2");
            EXPECT_EQ(edit1->echoMode(), QLineEdit::Password);
            EXPECT_EQ(edit2->echoMode(), QLineEdit::Password);
            for (const auto& [first, second] : attempts) {
                // Typed as text: key clicks know only ASCII, and a password may hold "é".
                edit1->insert(QString::fromStdString(first));
                edit2->insert(QString::fromStdString(second));
                // Return submits both fields; matching entries close the dialog, and any attempts
                // after that are never typed.
                QTest::keyClick(edit2, Qt::Key_Return);
                if (!dialog->isVisible()) return;
                // Still open: both fields emptied and the mismatch said.
                EXPECT_TRUE(edit1->text().isEmpty());
                EXPECT_TRUE(edit2->text().isEmpty());
                // Counts only the attempts after which the mismatch line actually shows.
                if (dialog->findChild<QLabel*>("LbMismatch")->isVisible()) ++mismatches_;
            }
            // Reached only while the dialog is still open after every attempt; with cancel set,
            // the Cancel button closes it.
            if (cancel) dialog->findChild<QPushButton*>("BtnCancel")->click();
        });
    }
    int Mismatches() const override { return mismatches_; }

  private:
    // The instance Under returns, so every suite call goes through this same QtDialogs.
    ui::QtDialogs dialogs_;
    int mismatches_ = 0;
};

TEST(DialogsConformance, QtDialogs) {
    QtUser user;
    test::ExpectDialogsConformance(user);
}

// Enter presses the button the request names, so a question can make its cautious answer the default.
TEST(QtDialogsTest, EnterPressesTheDefaultButton) {
    ui::QtDialogs dialogs;
    for (const int defaultButton : {1, 2}) {
        // A single-shot timer fires once, so one is queued per Ask; Return must answer the
        // request's last field, e.g. default 2 gives 2.
        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        EXPECT_EQ(dialogs.Ask({"Confirm", "?", {"Run it?"}, {"Yes", "No"}, {}, defaultButton}),
                  defaultButton);
    }
}

// The wizard's two-line form and the password request, as each language words them.
TEST(QtDialogsTest, WizardFormAndPasswordRequestAreSoundInEveryLanguage) {
    // Owns the last dialog across calls; moving the next one in destroys the previous.
    std::unique_ptr<QWidget> shown;
    test::CheckInEveryLanguage("dlg-wizard", [&](const std::string& language) -> QWidget* {
        TLanguage lg;
        lg.SetFN(LanguageFileName(test::InstallDir(), language));
        auto dialog = std::make_unique<ui::TDlg2Btn>();
        dialog->Setup(ui::TextsOf({lg.ButtonText("sConfirm"),
                                   "?",
                                   {"[ C:\\VPK\\Vpk\\Comptes de la maison.vpk ]", lg.MessageText("000705")},
                                   {lg.ButtonText("sYes"), lg.ButtonText("sNo")},
                                   DialogForm::TwoCentredLines}));
        // TwoCentredLines centres line one and hides Label3; isVisibleTo is used because the
        // dialog is not yet shown, where isVisible would be false for every child.
        EXPECT_EQ(dialog->findChild<QLabel*>("Label1")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        EXPECT_FALSE(dialog->findChild<QLabel*>("Label3")->isVisibleTo(dialog.get()));
        dialog->show();
        shown = std::move(dialog);
        return shown.get();
    });
    test::CheckInEveryLanguage("dlg-password", [&](const std::string& language) -> QWidget* {
        TLanguage lg;
        lg.SetFN(LanguageFileName(test::InstallDir(), language));
        auto dialog = std::make_unique<ui::TPasswordDlg>();
        dialog->Setup({lg.MessageText("000190"),
                       lg.MessageText("000191"),
                       lg.MessageText("000192"),
                       lg.MessageText("000200"),
                       {lg.ButtonText("sOk"), lg.ButtonText("sCancel")}});
        dialog->show();
        // After entries that differ: the mismatch line shows, in full.
        QTest::keyClicks(dialog->findChild<QLineEdit*>("Edit1"), "abc");
        QTest::keyClicks(dialog->findChild<QLineEdit*>("Edit2"), "abd");
        // Differing entries keep the dialog open with LbMismatch shown, so the screenshot is taken
        // in that state and the mismatch line is checked for clipping.
        dialog->findChild<QPushButton*>("BtnOk")->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->findChild<QLabel*>("LbMismatch")->isVisible());
        shown = std::move(dialog);
        return shown.get();
    });
}

}  // namespace
}  // namespace vpk
