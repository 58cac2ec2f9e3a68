// The wizard's add-and-exclude window and its folder chooser: both in every language (screenshots in
// build/screenshots), opened from the wizard's pages, and the chooser's count of a large tree leaving
// the window responsive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "lang/language_choice.h"
#include "lang/language_keys.h"
#include "model/path_routines.h"
#include "platform/text_codec.h"
#include "ui/qt_component_tree.h"
#include "window_checks.h"
#include "window_fixture.h"
#include "wizard/qt/add_form_window.h"
#include "wizard/qt/choix_rep_window.h"
#include "wizard/qt/dir_tree.h"
#include "wizard/qt/wzd_form_window.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;
using wizard::TAddForm;
using wizard::TChoixRepDlg;
using wizard::TWzdForm;

// Each test starts in English. f_ provides the temporary installation and scripted dialogs, tree_
// is the component tree the language object is attached to, and masks_ is the mask history handed
// to the add windows.
class WizardWindowsTest : public ::testing::Test {
  protected:
    WizardWindowsTest() { UseLanguage("English"); }
    // Maps a path relative to drive C onto the host folder behind it, so C("Docs") is what the
    // windows see as C:\Docs.
    std::string C(const std::string& rel) const { return f_.installation.DriveHost('C') + "/" + rel; }
    void UseLanguage(const std::string& language) {
        // A fresh TLanguage is made for every call, so nothing is carried over from the previous
        // language.
        lg_ = std::make_unique<TLanguage>();
        lg_->SetApplication(&tree_);
        lg_->Properties() = language_keys::PropertyList(language_keys::WizardTranslations());
        lg_->SetSeparator(",");
        lg_->SetFN(LanguageFileName(ProgramFolder(), language));
    }
    // Runs what the modal window that opens next should do, once it is up.
    static void WhenModal(std::function<void(QWidget*)> act) {
        // The action is queued with a zero timeout, so it runs on the next turn of the event loop.
        // That turn happens inside the modal loop opened by the caller's next line, so WhenModal
        // must be called before that line. An ASSERT failure inside returns from the lambda only.
        QTimer::singleShot(0, [act = std::move(act)] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            act(modal);
        });
    }
    template <typename T>
    static T* Child(QWidget* w, const char* name) {
        // Uses EXPECT, so a missing child is reported and nullptr is returned to a caller that
        // dereferences it.
        T* child = w->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Replaces the selection. Every row must exist, since item() gives nullptr for a row out of
    // range.
    static void SelectRows(QListWidget* list, std::initializer_list<int> rows) {
        list->clearSelection();
        for (int row : rows) list->item(row)->setSelected(true);
    }

    WindowFixture f_;
    ui::QtComponentTree tree_;
    std::unique_ptr<TLanguage> lg_;
    HistoryList masks_;
};

TEST_F(WizardWindowsTest, BothWindowsInEveryLanguageHaveNoFault) {
    TestTree(C("Docs"), {{"a.txt", "a"}, {"b.txt", "b"}, {"sub/c.txt", "c"}});
    std::unique_ptr<TAddForm> add;
    CheckInEveryLanguage("addform", [&](const std::string& language) {
        UseLanguage(language);
        add = std::make_unique<TAddForm>(*lg_, masks_);
        // Two includes in "path<>flags" form, one exclude, and both check boxes on.
        add->Load({"C:\\Docs\\*.*<>11", "C:\\Docs\\a.txt<>00"}, {"C:\\Docs\\*.tmp"}, {true, true});
        add->SetFolder("C:\\Docs\\");
        add->show();
        QApplication::processEvents();
        return add.get();
    });
    std::unique_ptr<TChoixRepDlg> chooser;
    CheckInEveryLanguage("choixrep", [&](const std::string& language) {
        UseLanguage(language);
        chooser = std::make_unique<TChoixRepDlg>(*lg_, ProgramFolder());
        // The spy is created before SetFolder so a FiguresShown emitted by the count is not
        // missed; wait() then allows it up to 5000 ms.
        QSignalSpy shown(chooser.get(), &TChoixRepDlg::FiguresShown);
        chooser->SetFolder("C:\\Docs\\");
        chooser->show();
        EXPECT_TRUE(shown.wait(5000));
        return chooser.get();
    });
    // A folder's first line is its file count.
    EXPECT_EQ(chooser->InfoLines()[0].back(), '3') << chooser->InfoLines()[0];
}

TEST_F(WizardWindowsTest, AddWindowBuildsTheListsOfAQueryFile) {
    // The test files live on the host file system, so a.txt and A.TXT are two separate files here.
    TestTree(C("Docs"), {{"a.txt", "a"}, {"A.TXT", "A"}, {"notes.doc", "n"}});
    TAddForm add(*lg_, masks_);
    // Both boxes off, so entries added from now on carry the flags "00".
    add.Load({}, {}, {false, false});
    add.SetFolder("C:\\Docs\\");
    add.show();
    auto* files = Child<QListWidget>(&add, "FileListBox1");
    ASSERT_EQ(files->count(), 3);
    // Two files differing only in case, added together: two entries with the boxes' flags.
    SelectRows(files, {0, 1});
    add.AddFileButClick();
    auto* selected = Child<QListWidget>(&add, "SelectedList");
    ASSERT_EQ(selected->count(), 2);
    EXPECT_EQ(add.Model().Includes(),
              (std::vector<std::string>{"C:\\Docs\\A.TXT<>00", "C:\\Docs\\a.txt<>00"}));
    // One of them selected, a click on CbSubDir gives it (and only it) the flags.
    SelectRows(selected, {1});
    // Row 1 is made current; the CbSubDir click acts on the current entry, turning its second flag
    // digit to 1.
    selected->setCurrentRow(1, QItemSelectionModel::Select);
    Child<QCheckBox>(&add, "CbSubDir")->click();
    EXPECT_EQ(add.Model().Includes(),
              (std::vector<std::string>{"C:\\Docs\\A.TXT<>00", "C:\\Docs\\a.txt<>01"}));
    // Clicking the first shows its own flags.
    selected->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(Child<QCheckBox>(&add, "CbSubDir")->isChecked());
    // The mask with nothing selected: folder + mask, excluded.
    files->clearSelection();
    // Typing the mask filters the file list down to notes.doc.
    Child<QComboBox>(&add, "ComboWildCar")->setEditText("*.doc");
    EXPECT_EQ(files->count(), 1);
    // With no file selected, the folder plus the mask is what gets excluded.
    add.ExcluBttnClick();
    EXPECT_EQ(add.Model().Excludes(), std::vector<std::string>{"C:\\Docs\\*.doc"});
    auto* excluded = Child<QListWidget>(&add, "ExcludeList");
    excluded->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    QTest::mouseClick(excluded->viewport(), Qt::LeftButton, {},
                      excluded->visualItemRect(excluded->item(0)).center());
    EXPECT_TRUE(excluded->toolTip().contains("sous répertoires")) << excluded->toolTip().toStdString();
    SelectRows(selected, {0});
    add.RemoveButClick();
    EXPECT_EQ(add.Model().Includes(), std::vector<std::string>{"C:\\Docs\\a.txt<>01"});
    EXPECT_EQ(add.Model().Excludes(), std::vector<std::string>{});  // still selected: removed too
}

TEST_F(WizardWindowsTest, QueryFileModeOpensTheAddWindowAndSharesTheMaskHistory) {
    // The add window is modal, so what it must do is queued with WhenModal before the click that
    // opens it.
    TestTree(C("Docs"), {{"a.txt", "a"}});
    TWzdForm w(ProgramFolder(), "new.vpk");
    w.show();
    w.ShowPage(wizard::paDir);
    auto* label = Child<QLabel>(&w, "L3DExclu");
    ASSERT_TRUE(label->isEnabled());
    WhenModal([](QWidget* modal) {
        auto* add = qobject_cast<TAddForm*>(modal);
        ASSERT_NE(add, nullptr);
        add->SetFolder("C:\\Docs\\");
        // CbPath on and CbSubDir off give the flags "10", as seen in the includes below.
        Child<QCheckBox>(add, "CbPath")->setChecked(true);
        Child<QCheckBox>(add, "CbSubDir")->setChecked(false);
        Child<QComboBox>(add, "ComboWildCar")->setEditText("*.odt");
        add->AddFileButClick();
        // The entry added before reject() still reaches the wizard, as the checks below show.
        add->reject();  // the close box
    });
    QTest::mouseClick(label, Qt::LeftButton);
    // Leaving the add window moves the wizard to its add page.
    EXPECT_EQ(w.PageIndex(), wizard::paAdd);
    auto* listBox2 = Child<QListWidget>(&w, "ListBox2");
    ASSERT_EQ(listBox2->count(), 1);
    EXPECT_EQ(listBox2->item(0)->text(), "C:\\Docs\\*.odt");
    EXPECT_EQ(w.Session().Values().includes, std::vector<std::string>{"C:\\Docs\\*.odt<>10"});
    // The mask typed in the add window is in the wizard's own mask list.
    EXPECT_GE(Child<QComboBox>(&w, "ComboWildCar")->findText("*.odt"), 0);
    // Answers the question that closing the wizard asks.
    f_.dialogs.QueueAnswer(1);
    w.close();
}

TEST_F(WizardWindowsTest, ChooserHandsTheFolderOverOnEnterAndNotOnEsc) {
    fs::create_directories(C("Work/Deep"));
    TWzdForm w(ProgramFolder(), "");
    w.show();
    // From the first page, Next leads to the folder page, as the assert confirms.
    w.NextClick();
    ASSERT_EQ(w.PageIndex(), wizard::paDir);
    auto* browse = Child<QPushButton>(&w, "BttnBrowse");
    ASSERT_TRUE(browse->isEnabled());
    auto* folder = Child<QLineEdit>(&w, "EdRepertoire");
    folder->setText("C:\\Kept\\");
    WhenModal([](QWidget* modal) {
        auto* chooser = qobject_cast<TChoixRepDlg*>(modal);
        ASSERT_NE(chooser, nullptr);
        chooser->SetFolder("C:\\Work\\Deep");
        // Esc cancels the chooser, so the edit keeps the text set above.
        QTest::keyClick(chooser, Qt::Key_Escape);
    });
    browse->click();
    EXPECT_EQ(folder->text(), "C:\\Kept\\");
    WhenModal([](QWidget* modal) {
        auto* chooser = qobject_cast<TChoixRepDlg*>(modal);
        ASSERT_NE(chooser, nullptr);
        chooser->SetFolder("C:\\Work\\Deep");
        // Return in the folder tree accepts: the folder comes back with a trailing backslash, and
        // its last part becomes the archive name.
        QTest::keyClick(chooser->findChild<wizard::TDirTree*>("DirTree1"), Qt::Key_Return);
    });
    browse->click();
    EXPECT_EQ(folder->text(), "C:\\Work\\Deep\\");
    EXPECT_EQ(Child<QLineEdit>(&w, "EdArchiveName")->text(), "Deep");
    f_.dialogs.QueueAnswer(1);
    w.close();
}

TEST_F(WizardWindowsTest, ChooserManagesFoldersButNeverARootOrTheProgramFolder) {
    fs::create_directories(C("Projects"));
    TChoixRepDlg chooser(*lg_, ProgramFolder());
    chooser.show();
    chooser.SetFolder("C:\\Projects\\");
    chooser.Up1Click();
    // After Up1Click, C:\!_Projects exists on disk and is the chooser's folder.
    EXPECT_TRUE(fs::is_directory(C("!_Projects")));
    EXPECT_EQ(chooser.Folder(), "C:\\!_Projects\\");
    // Queued as the answer to the name prompt that InsDirClick opens.
    f_.dialogs.QueueText("a?b");
    chooser.InsDirClick();  // refused: a message, nothing made
    // The new folder is still empty.
    EXPECT_EQ(fs::directory_iterator(C("!_Projects")), fs::directory_iterator());
    // For the drive root and for the program folder, delete asks exactly one question, and its
    // first line is message 010381 in the current language.
    for (const std::string& protectedFolder : {std::string("C:\\"), ProgramFolder()}) {
        chooser.SetFolder(protectedFolder);
        ASSERT_TRUE(SameText(chooser.Folder(), protectedFolder)) << chooser.Folder();
        const std::size_t asked = f_.dialogs.Asked().size();
        f_.dialogs.QueueAnswer(1);
        chooser.DeldirClick();
        ASSERT_EQ(f_.dialogs.Asked().size(), asked + 1);
        EXPECT_EQ(f_.dialogs.Asked().back().lines.at(0), lg_->MessageText("010381"));
    }
    // The program folder is still on disk after both delete attempts.
    EXPECT_TRUE(fs::is_directory(f_.installation.ProgramHost()));
}

// 100,000 empty files in 100 folders.
void BigTree(const std::string& root) {
    // 100 folders × 1000 files = 100,000. Files are made empty with open/close; an ASSERT failure
    // returns from this function only.
    for (int d = 0; d < 100; ++d) {
        const std::string folder = root + "/d" + std::to_string(d);
        fs::create_directories(folder);
        for (int f = 0; f < 1000; ++f) {
            const int fd = ::open((folder + "/f" + std::to_string(f)).c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
}

TEST_F(WizardWindowsTest, CountingALargeTreeLeavesTheWindowResponsive) {
    BigTree(C("Big"));
    TChoixRepDlg chooser(*lg_, ProgramFolder());
    chooser.show();
    QApplication::processEvents();
    int paints = 0;
    // The filter returns false, so paint events still reach the chooser; it only counts them.
    struct PaintCounter : QObject {
        int& n;
        explicit PaintCounter(int& count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } counter(paints);
    chooser.installEventFilter(&counter);

    // Esc during a count stops it and keeps the window open; the figures stay as they were.
    const std::vector<std::string> before = chooser.InfoLines();
    // Choosing a folder starts the count, as the assert confirms.
    chooser.SetFolder("C:\\Big\\");
    ASSERT_TRUE(chooser.Counting());
    // Esc during the count stops the count, not the window.
    QTest::keyClick(&chooser, Qt::Key_Escape);
    EXPECT_FALSE(chooser.Counting());
    EXPECT_TRUE(chooser.isVisible());
    QTest::qWait(50);
    EXPECT_EQ(chooser.InfoLines(), before);

    // A whole count: the event loop keeps turning and the window repaints meanwhile.
    QSignalSpy shown(&chooser, &TChoixRepDlg::FiguresShown);
    chooser.SetFolder("C:\\");
    chooser.SetFolder("C:\\Big\\");
    ASSERT_TRUE(chooser.Counting());
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    int paintsWhileCounting = 0;
    // Each turn, for up to 60 s, asks for a repaint, runs events for at most 5 ms, counts paints
    // only while the count runs, and records the longest gap between turns. That gap must stay
    // under 250 ms.
    while (chooser.Counting() && clock.elapsed() < 60000) {
        const int p = paints;
        chooser.update();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (chooser.Counting()) paintsWhileCounting += paints - p;
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
        QThread::msleep(2);
    }
    // The signal may already have arrived during the loop (count 1), or it may still need waiting
    // for.
    ASSERT_TRUE(shown.wait(5000) || shown.count() == 1);
    EXPECT_GT(paintsWhileCounting, 0);
    EXPECT_LT(longest, 250) << "the event loop stalled";
    // 100,000 files are shown with a space as the thousands separator.
    EXPECT_EQ(chooser.InfoLines()[0], "Files: 100 000");
    EXPECT_EQ(chooser.InfoLines()[1], "Folders: 100");
    SaveScreenshot(chooser, "choixrep-counted");
    // With no count running, Esc cancels the window.
    QTest::keyClick(&chooser, Qt::Key_Escape);
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(chooser.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace vpk::test
