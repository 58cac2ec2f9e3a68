// The split, restore and repair windows: laid out in every language, and what a user can do to them
// while they work: closing the split window mid-cut, a restore folder without first pieces, a repair
// that saves nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "engine/zip_engine.h"
#include "lang/language.h"
#include "lang/language_keys.h"
#include "platform/event_pump.h"
#include "repair/qt/repair_window.h"
#include "split/qt/split_windows.h"
#include "ui/qt_component_tree.h"
#include "ui/qt_event_pump.h"
#include "ui/qt_text.h"
#include "window_checks.h"
#include "window_fixture.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;

class ToolWindowsTest : public ::testing::Test {
  protected:
    // The language carries the backup window's property list and is attached to tree_, so every
    // window the tests create is translated through it; Language switches its file.
    ToolWindowsTest() {
        lg_.Properties() = language_keys::PropertyList(language_keys::BackupTranslations());
        lg_.SetApplication(&tree_);
        Language("English");
    }
    void Language(const std::string& name) { lg_.SetFN(LanguageFileName(ProgramFolder(), name)); }
    split::ToolHost Tools() {
        split::ToolHost host;
        // Lookups go through lg_ at call time, so a later Language switch reaches windows made
        // afterwards; log lines are collected in log_ for assertions.
        host.text = [this](std::string_view key) { return lg_.MessageText(key); };
        host.button = [this](std::string_view key) { return lg_.ButtonText(key); };
        host.log = [this](const std::string& line) { log_.push_back(line); };
        host.programFolder = ProgramFolder();
        return host;
    }
    template <typename T>
    static T* Child(QWidget& w, const char* name) {
        T* child = w.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    std::string C(const std::string& relative) const {
        // Maps a relative path to the host folder behind drive C, e.g. "saves/big.zip" is what the
        // windows see as C:\saves\big.zip.
        return f_.installation.DriveHost('C') + "/" + relative;
    }

    WindowFixture f_;
    TLanguage lg_;
    ui::QtComponentTree tree_;
    std::vector<std::string> log_;
};

TEST_F(ToolWindowsTest, TheThreeWindowsInEveryLanguage) {
    WriteHostFile(C("saves/big.zip"), std::string(3'000'000, 'z'));
    // A .001 piece in the parts folder gives the restore window a first piece to list.
    WriteHostFile(C("saves/parts/big.001"), "1");
    std::unique_ptr<QDialog> window;
    CheckInEveryLanguage("formcut", [&](const std::string& language) -> QWidget* {
        // The previous window is destroyed before the next language loads, so only one window of
        // this kind exists while it is checked.
        window.reset();
        Language(language);
        auto cut = std::make_unique<TFormCut>(lg_, f_.Settings(), Tools());
        cut->Preset("C:\\saves\\big.zip", "A:\\");
        cut->show();
        window = std::move(cut);
        return window.get();
    });
    CheckInEveryLanguage("formrest", [&](const std::string& language) -> QWidget* {
        window.reset();
        Language(language);
        auto rest = std::make_unique<TFormRest>(lg_, f_.Settings(), Tools());
        Child<QComboBox>(*rest, "ComboBoxPath001")->setEditText("C:\\saves\\parts");
        rest->show();
        window = std::move(rest);
        return window.get();
    });
    CheckInEveryLanguage("form3", [&](const std::string& language) -> QWidget* {
        window.reset();
        Language(language);
        auto repair = std::make_unique<TForm3>(lg_);
        repair->ChooseSource("C:\\saves\\big.zip");
        repair->show();
        window = std::move(repair);
        return window.get();
    });
}

TEST_F(ToolWindowsTest, ClosingTheSplitWindowMidCutAsksThenStopsAndClosesAfterTheCut) {
    ui::QtEventPump pump;
    // With an event pump installed, the cut processes events while it runs, which lets the timer
    // below fire in the middle of CutClick; it is removed once the cut returns.
    EventPump::Install(&pump);
    WriteHostFile(C("big.zip"), std::string(6'000'000, 'z'));
    TFormCut cut(lg_, f_.Settings(), Tools());
    Child<QCheckBox>(cut, "CBSetup")->setChecked(false);
    cut.Preset("C:\\big.zip", "C:\\parts\\");
    cut.show();
    // The answer to the question that closing the window asks.
    f_.dialogs.QueueAnswer(1);  // yes, stop
    bool closedDuringCut = false;
    QTimer::singleShot(0, &cut, [&] {
        EXPECT_TRUE(cut.Running());
        // Everything but the stop button waits for the cut.
        EXPECT_FALSE(Child<QPushButton>(cut, "Cut")->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(cut, "Cancel")->isEnabled());
        cut.close();
        // True when the window is still visible right after close(), that is, while the cut is
        // still running.
        closedDuringCut = cut.isVisible();
    });
    // Blocks for the whole cut; the queued timer fires from the pump during it.
    cut.CutClick();
    EventPump::Install(nullptr);
    EXPECT_TRUE(closedDuringCut) << "the window stays while the cut is on the stack";
    EXPECT_FALSE(cut.isVisible());
    EXPECT_FALSE(cut.Result());
    ASSERT_EQ(f_.dialogs.Asked().size(), 1u);
    // The question's second line must hold the quit message.
    EXPECT_EQ(f_.dialogs.Asked()[0].lines.at(1), lg_.MessageText("Msg_QuitSplitFile"));
    EXPECT_NE(std::find(log_.begin(), log_.end(), lg_.MessageText("020049")), log_.end());
    // The stopped cut must also remove its piece from the target folder.
    EXPECT_FALSE(HostExists(C("parts/big.001"))) << "a stopped cut leaves no piece";
}

TEST_F(ToolWindowsTest, AFolderWithoutFirstPiecesLeavesTheListEmptyAndShowsTheHint) {
    // The folder holds only a text file and no .001 piece.
    WriteHostFile(C("empty/notes.txt"), "x");
    TFormRest rest(lg_, f_.Settings(), Tools());
    Child<QComboBox>(rest, "ComboBoxPath001")->setEditText("C:\\empty");
    rest.show();
    EXPECT_EQ(Child<QComboBox>(rest, "ComboBox1")->count(), 0);
    EXPECT_TRUE(Child<QLabel>(rest, "Label2")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(rest, "BttnRestore")->isEnabled());
    WriteHostFile(C("empty/x.001"), "1");
    // The list is not rescanned on its own; SearchFolder picks up the new piece, hides the hint
    // and reports its path in drive form.
    rest.SearchFolder();
    EXPECT_FALSE(Child<QLabel>(rest, "Label2")->isVisible());
    EXPECT_EQ(rest.FirstPiece(), "C:\\empty\\x.001");
}

TEST_F(ToolWindowsTest, ARepairThatSavesNothingWritesNothingAndLeavesViewDisabled) {
    // Destination is derived by adding SOS to the source name (bad.zip gives badSOS.zip), and that
    // file already holds user content that must survive a repair that keeps nothing.
    WriteHostFile(C("bad.zip"), std::string(5000, '\0'));
    WriteHostFile(C("badSOS.zip"), "a good archive of the user's");
    TForm3 repair(lg_);
    bool viewed = false;
    repair.openViewer = [&](const std::string&) { viewed = true; };
    repair.show();
    repair.ChooseSource("C:\\bad.zip");
    EXPECT_EQ(repair.Destination(), "C:\\badSOS.zip");
    repair.RunFixClick();
    EXPECT_EQ(repair.LastOutcome(), ZipFixRun::Outcome::NothingKept);
    EXPECT_EQ(ReadHostFile(C("badSOS.zip")), "a good archive of the user's");
    const QString memo = Child<QPlainTextEdit>(repair, "Memo1")->toPlainText();
    const std::string counts = lg_.MessageText("000760");
    // The memo's last line must be the counts message with every %d replaced by 0;
    // QString::replace changes every occurrence.
    EXPECT_TRUE(memo.trimmed().endsWith(ui::ToQt(counts).replace("%d", "0"))) << memo.toStdString();
    EXPECT_FALSE(Child<QPushButton>(repair, "View")->isEnabled());
    // With View disabled, ViewClick must not call openViewer.
    repair.ViewClick();
    EXPECT_FALSE(viewed);
}

TEST_F(ToolWindowsTest, TheRepairedArchiveOpensInTheViewerAndATypedNameGetsItsFolderAndExtension) {
    // A small archive made by the engine, its central directory cut off.
    fs::copy_file(InstallDir() + "/english.lgn", C("notes.txt"));
    TZipEngine engine;
    engine.SetUnattended(true);
    engine.SetDLLDirectory(InstallDir());
    engine.SetZipFileName("C:\\ok.zip");
    engine.FSpecArgs() = {"C:\\notes.txt"};
    engine.AddFiles();
    ASSERT_TRUE(HostExists(C("ok.zip")));
    std::string bytes = ReadHostFile(C("ok.zip"));
    // Dropping the last 30 bytes damages only the end of the archive and leaves the stored entry
    // in place.
    WriteHostFile(C("cut.zip"), bytes.substr(0, bytes.size() - 30));
    TForm3 repair(lg_);
    std::string viewed;
    repair.openViewer = [&](const std::string& archive) { viewed = archive; };
    repair.show();
    repair.ChooseSource("C:\\cut.zip");
    auto* edit1 = Child<QLineEdit>(repair, "Edit1");
    edit1->clear();
    // A bare name typed into Edit1 gets the source's folder and the .zip extension: "mended" gives
    // C:\mended.zip.
    QTest::keyClicks(edit1, "mended");
    EXPECT_EQ(repair.Destination(), "C:\\mended.zip");
    repair.RunFixClick();
    ASSERT_EQ(repair.LastOutcome(), ZipFixRun::Outcome::Repaired);
    ASSERT_TRUE(Child<QPushButton>(repair, "View")->isEnabled());
    repair.ViewClick();
    EXPECT_EQ(viewed, "C:\\mended.zip");
}

}  // namespace
}  // namespace vpk::test
