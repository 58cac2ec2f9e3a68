/*
 * Exercises the two-button message dialog TDlg2Btn through its Setup entry point. Texts builds a
 * fixed request with a chosen number of lines and a button-count string, and Setup lays the dialog
 * out from it. The tests then read back its height, child geometry, which icon picture shows and
 * which numbered button answers. PressLater queues a click on a zero-delay timer before the modal
 * loop starts, so the click lands inside that loop. Two tests enter higher up instead: through
 * CheckInEveryLanguage with real message keys, and through QtDialogs::Ask, which is expected to
 * show a TDlg2Btn itself.
 */
#include "ui/message_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

#include "lang/language.h"
#include "support/test_support.h"
#include "ui/qt_dialogs.h"
#include "window_checks.h"

namespace vpk::ui {
namespace {

Dlg2BtnTexts Texts(int lines, const QString& count) {
    Dlg2BtnTexts t;
    t.caption = "Confirmation";
    t.icon = "?";
    const char* sample[] = {"The archive C:\\SAVE\\0307Docs.zip already exists.",
                            "Do you want to replace it?",
                            "Free space on A:\\ : 1.38 Mo",
                            "Size of the archive: 2.41 Mo",
                            "Insert another disk and press Retry,",
                            "or Cancel to stop the copy."};
    for (int i = 0; i < lines; ++i) t.lines[i] = sample[i];
    t.buttons = {"Retry", "Abort", "Yes", "Cancel"};
    t.count = count;
    return t;
}

// Clicks the named button once the dialog runs modally.
int PressLater(TDlg2Btn& dialog, const QString& buttonName) {
    // A zero-delay timer fires only once an event loop runs, which here is the loop that exec
    // starts, so the click reaches the dialog while it is modal. With no button of that name,
    // reject closes it as the close box would.
    QTimer::singleShot(0, &dialog, [&dialog, buttonName] {
        if (auto* button = dialog.findChild<QPushButton*>(buttonName))
            button->click();
        else
            dialog.reject();
    });
    dialog.exec();
    // The answer is read from Result, the dialog's own button number, not from the exec return
    // code.
    return dialog.Result();
}

TEST(MessageDialogTest, HeightFollowsTheLinesInUse) {
    struct Case {
        int lines;
        int height;
        const char* screenshot;
    };
    // One and two lines share the two-line height, four lines get the four-line height, and six
    // lines get the full height.
    const Case cases[] = {{1, TDlg2Btn::kTwoLineHeight, "dlg-1-line"},
                          {2, TDlg2Btn::kTwoLineHeight, nullptr},
                          {4, TDlg2Btn::kFourLineHeight, "dlg-4-lines"},
                          {6, TDlg2Btn::kFullHeight, "dlg-6-lines"}};
    for (const auto& c : cases) {
        TDlg2Btn dialog;
        // Six lines are paired with the four-button row and every other case with two, e.g. 6
        // lines gives count "4".
        dialog.Setup(Texts(c.lines, QString::number(c.lines == 6 ? 4 : 2)));
        EXPECT_EQ(dialog.height(), c.height) << c.lines << " lines";
        EXPECT_EQ(dialog.width(), TDlg2Btn::kWidth);
        // Every visible line and the buttons lie inside the client area.
        dialog.show();
        // The pattern keeps only Label1..Label6, so the icon pictures, which are also QLabels, are
        // not checked here.
        for (auto* label : dialog.findChildren<QLabel*>(QRegularExpression("^Label[1-6]$"))) {
            if (!label->isVisible()) continue;
            const QRect r(label->mapTo(&dialog, QPoint(0, 0)), label->size());
            EXPECT_TRUE(dialog.rect().contains(r)) << label->objectName().toStdString();
        }
        for (auto* button : dialog.findChildren<QPushButton*>()) {
            if (!button->isVisible()) continue;
            const QRect r(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog.rect().contains(r)) << button->objectName().toStdString();
        }
        if (c.screenshot) test::SaveScreenshot(dialog, c.screenshot);
        // Comparing against an empty vector makes a failure print every fault WindowFaults found.
        EXPECT_EQ(test::WindowFaults(dialog), std::vector<std::string>{}) << c.lines << " lines";
        dialog.hide();
    }
}

// The questions of the program as each language words them: no line and no button cut off, the
// dialog grows to hold them.
TEST(MessageDialogTest, RealQuestionsAreSoundInEveryLanguage) {
    // Each question pairs a screenshot name with a factory, so the same request is rebuilt from
    // each language as it is loaded.
    struct Question {
        const char* name;
        std::function<DialogRequest(const TLanguage&)> request;
    };
    const Question questions[] = {
        {"dlg-language",
         [](const TLanguage& lg) {
             return DialogRequest{
                 lg.ButtonText("sInformation"), "!", {lg.MessageText("999999")}, {lg.ButtonText("sOk")}};
         }},
        {"dlg-admin",
         [](const TLanguage& lg) {
             // The leading empty line moves the message down to line two; the check below counts
             // empty lines as found.
             return DialogRequest{
                 lg.ButtonText("sInformation"), "!", {"", lg.MessageText("022035")}, {lg.ButtonText("sOk")}};
         }},
        {"dlg-free-space",
         [](const TLanguage& lg) {
             // The largest layout of all: six lines and four buttons, with a fixed size text
             // spliced between two messages on the first line.
             return DialogRequest{
                 lg.ButtonText("sWarning"),
                 "!",
                 {lg.MessageText("020825") + " [ 2,41 Mo ] " + lg.MessageText("020830"),
                  lg.MessageText("020831"), lg.MessageText("020832"), lg.MessageText("020833"),
                  lg.MessageText("020834"), lg.MessageText("020835")},
                 {lg.ButtonText("sRetry"), lg.ButtonText("sAbort"), lg.ButtonText("sYes"),
                  lg.ButtonText("sCancel")}};
         }},
        {"dlg-stop-run",
         [](const TLanguage& lg) {
             return DialogRequest{lg.ButtonText("sConfirm"),
                                  "?",
                                  {lg.MessageText("020910")},
                                  {lg.ButtonText("sYes"), lg.ButtonText("sNo")}};
         }},
    };
    for (const Question& q : questions) {
        // Kept outside the lambda so the returned widget outlives the call while it is inspected;
        // each later call replaces it and destroys the previous dialog.
        std::unique_ptr<TDlg2Btn> dialog;
        test::CheckInEveryLanguage(q.name, [&](const std::string& language) -> QWidget* {
            TLanguage lg;
            lg.SetFN(LanguageFileName(test::InstallDir(), language));
            dialog = std::make_unique<TDlg2Btn>();
            dialog->Setup(TextsOf(q.request(lg)));
            dialog->show();
            // Every text of the request is on the dialog, whole.
            for (const std::string& line : q.request(lg).lines) {
                // A line counts as found only if some visible label holds exactly its text, so a
                // clipped or elided text fails; empty lines pass without a label.
                bool found = line.empty();
                for (auto* label : dialog->findChildren<QLabel*>())
                    found = found || (label->isVisible() && label->text() == QString::fromStdString(line));
                EXPECT_TRUE(found) << language << ": " << line;
            }
            return dialog.get();
        });
    }
}

// Buttons are named Btn<count><position>, with positions counted from the left, and Result returns
// that position: with count 3, Btn32 is the second button, texts[1] "Abort", answering 2.
TEST(MessageDialogTest, ButtonsAreNumberedFromTheLeftAndCloseBoxCancels) {
    TDlg2Btn three;
    three.Setup(Texts(2, "3"));
    EXPECT_EQ(three.findChild<QPushButton*>("Btn32")->text(), "Abort");
    EXPECT_EQ(PressLater(three, "Btn32"), 2);

    TDlg2Btn four;
    four.Setup(Texts(2, "4"));
    EXPECT_EQ(PressLater(four, "Btn41"), 1);

    TDlg2Btn closed;
    closed.Setup(Texts(2, "3"));
    // No button is named "none", so PressLater falls back to reject, which answers 3, the number
    // of the last button in the row.
    EXPECT_EQ(PressLater(closed, "none"), 3) << "the close box answers the last button";

    TDlg2Btn odd;
    odd.Setup(Texts(1, "7"));
    // Count "7" is outside 1..4, so Setup falls back to row 1 and its only button Btn11 answers 1.
    EXPECT_EQ(odd.RowCount(), 1) << "a count out of 1..4 shows the one-button row";
    EXPECT_EQ(PressLater(odd, "Btn11"), 1);
}

TEST(MessageDialogTest, IconCodeShowsItsPicture) {
    const struct {
        const char* code;
        const char* visible;
    } cases[] = {{"?", "ImgAsk"}, {"!", "ImgWar"}, {"#", "ImgNoWay"}, {"x", nullptr}};
    for (const auto& c : cases) {
        TDlg2Btn dialog;
        auto texts = Texts(2, "1");
        texts.icon = c.code;
        dialog.Setup(texts);
        dialog.show();
        for (const char* name : {"ImgAsk", "ImgWar", "ImgNoWay"}) {
            auto* picture = dialog.findChild<QLabel*>(name);
            ASSERT_NE(picture, nullptr);
            // The null check comes first so that no std::string is built from a null pointer.
            EXPECT_EQ(picture->isVisible(), c.visible && std::string(c.visible) == name)
                << c.code << " " << name;
        }
    }
}

TEST(MessageDialogTest, CoreQuestionWithOneTextUsesLineTwo) {
    QtDialogs dialogs;
    // Queued before Ask, so it fires inside Ask's modal loop; the dialog is found by scanning the
    // visible top-level widgets.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<TDlg2Btn*>(w); dialog && dialog->isVisible()) {
                EXPECT_TRUE(dialog->findChild<QLabel*>("Label1")->text().isEmpty());
                EXPECT_EQ(dialog->findChild<QLabel*>("Label2")->text(), "Disk full");
                dialog->findChild<QPushButton*>("Btn22")->click();
            }
        }
    });
    // Btn22 is the second button of the two-button row, so Ask returns 2.
    EXPECT_EQ(dialogs.Ask({"Warning", "!", {"Disk full"}, {"Yes", "No"}}), 2);
}

}  // namespace
}  // namespace vpk::ui
