// The archive viewer and its dialogs: a real archive of 200 entries sorted by size, the selection
// mapped through the sort proxy after the columns were moved, closing and Escape during an operation,
// and every window in the six languages (screenshots in build/screenshots/viewer*.png).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "lang/language.h"
#include "platform/file_system.h"
#include "support/test_support.h"
#include "ui/history_combo.h"
#include "viewer/archive_grid.h"
#include "viewer/qt/viewer_dialogs.h"
#include "viewer/qt/viewer_window.h"
#include "window_checks.h"
#include "window_fixture.h"

namespace vpk {
namespace {

using viewer::kName;
using viewer::kSize;

// Each test gets its own temporary installation and scripted dialogs from the fixture. SetUp skips
// the test when the zip library is missing from the install folder, since every test here opens or
// builds a real archive.
class ViewerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::HostExists(test::InstallDir() + "/libvpkzip.so")) GTEST_SKIP() << "libraries not built";
    }
    // The language is written to the settings before the viewer is constructed, so the viewer
    // starts in it. The engine is pointed at the install folder for its libraries. Add and delete
    // confirmations are switched off so that ZipAdd and VDelClick run without waiting on a dialog.
    std::unique_ptr<TForm4> Open(const std::string& language = "English") {
        fixture_.Set("general", "lang", language);
        auto form =
            std::make_unique<TForm4>(fixture_.Settings(), LanguageFileName(ProgramFolder(), language));
        form->Engine().SetDLLDirectory(test::InstallDir());
        form->Session().confirmAdd = false;
        form->Session().confirmDelete = false;
        return form;
    }
    // An archive of `count` files of different sizes, made by the viewer's own add.
    std::string MakeArchive(int count) {
        const std::string source = fixture_.installation.DriveHost('C') + "/src";
        // Sizes are (i * 7919) % 3001 bytes, so they fall in 0..3000. For example, i = 0 gives an
        // empty file and i = 1 gives 1917 bytes of 'b'.
        for (int i = 0; i < count; ++i)
            test::WriteHostFile(source + "/f" + std::to_string(i) + ".txt",
                                std::string(std::size_t((i * 7919) % 3001), 'a' + i % 26));
        // This viewer is destroyed on return. The archive stays on drive C for the caller to
        // reopen in a fresh viewer.
        auto form = Open();
        form->OpenArchive("C:\\two-hundred.zip");
        viewer::AddChoices choices;
        choices.folderNames = false;
        // EXPECT, not ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(form->Session().ZipAdd("C:\\src\\*.*", choices));
        return "C:\\two-hundred.zip";
    }
    // Reads through the model the grid view shows, so cells come in displayed (sorted) order and
    // the last one is the total row. With 200 entries that makes 201 cells.
    static std::vector<std::string> Shown(TForm4& form, int column) {
        std::vector<std::string> cells;
        QAbstractItemModel* model = form.GridView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            cells.push_back(model->index(row, column).data().toString().toStdString());
        return cells;
    }

    test::WindowFixture fixture_;
};

TEST_F(ViewerWindowTest, RealArchiveSortedBySizeInEveryLanguage) {
    const std::string archive = MakeArchive(200);
    std::unique_ptr<TForm4> form;
    test::CheckInEveryLanguage("viewer", [&](const std::string& language) -> QWidget* {
        form.reset();  // one viewer at a time, as the program has it
        form = Open(language);
        form->OpenArchive(archive);
        form->resize(900, 520);
        form->ClickSort(kSize);  // descending: the first click turns the starting order round
        form->ClickSort(kSize);  // ascending
        form->show();
        return form.get();
    });
    const auto sizes = Shown(*form, kSize);
    // 200 entries plus the total row.
    ASSERT_EQ(sizes.size(), 201u);
    // The loop stops before the last cell because the total row holds no number, and stoull would
    // throw on its text.
    for (std::size_t i = 1; i + 1 < sizes.size(); ++i)
        EXPECT_LE(std::stoull(sizes[i - 1]), std::stoull(sizes[i])) << i;
    EXPECT_EQ(Shown(*form, kName).back(), "Total");
    EXPECT_EQ(form->GridView()->horizontalHeader()->sortIndicatorSection(), kSize);
    // The total row is bold red.
    const QModelIndex total = form->GridView()->model()->index(200, kName);
    EXPECT_TRUE(total.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(total.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

TEST_F(ViewerWindowTest, SelectionActsOnTheSelectedEntriesAfterColumnsMoved) {
    const std::string archive = MakeArchive(12);
    auto form = Open();
    form->OpenArchive(archive);
    form->show();
    form->ClickSort(kSize);
    QHeaderView* header = form->GridView()->horizontalHeader();
    // Moving sections changes only the visual order; kName and the other model columns keep their
    // numbers, which is what Shown and the selection use.
    header->moveSection(header->visualIndex(viewer::kFolder), 0);  // the name no longer comes first
    header->moveSection(header->visualIndex(kName), 5);
    // Rows 2 and 4 as shown, and the total row.
    const auto names = Shown(*form, kName);
    form->GridView()->selectionModel()->clearSelection();
    // With 12 entries, row 12 is the total row. Having it in the selection must neither delete
    // anything nor stop the two real entries from going.
    for (int row : {2, 4, 12})
        form->GridView()->selectionModel()->select(form->GridView()->model()->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->VDelClick();
    const auto left = Shown(*form, kName);
    // 12 entries less the 2 deleted, plus the total row.
    EXPECT_EQ(left.size(), 11u);
    for (int row : {2, 4})
        EXPECT_EQ(std::count(left.begin(), left.end(), names[std::size_t(row)]), 0)
            << names[std::size_t(row)];
    EXPECT_EQ(left.back(), "Total");
}

TEST_F(ViewerWindowTest, ClosingDuringAnOperationStopsItFirst) {
    const std::string archive = MakeArchive(200);
    auto form = Open();
    form->OpenArchive(archive);
    form->show();
    bool commandsOffDuringRun = false;
    bool stillThere = false;
    // The mutable first flag makes the hook act only on the first FileStart. The close then
    // happens exactly once, while the test operation is in progress.
    form->Engine().OnProgress = [&, first = true](TZipEngine&, ProgressType type, const std::string&,
                                                  std::int64_t) mutable {
        if (type != ProgressType::FileStart || !first) return;
        first = false;
        commandsOffDuringRun = !form->findChild<QAction*>("VDel")->isEnabled() &&
                               !form->findChild<QAction*>("TbOpen")->isEnabled();
        fixture_.dialogs.QueueAnswer(1);  // stop and close? yes
        // The queued answer 1 answers the stop-and-close question asked by this close.
        form->close();                    // the close box, while the engine's call is on the stack
        stillThere = form->isVisible();
    };
    form->VTestClick();
    EXPECT_TRUE(commandsOffDuringRun);
    EXPECT_TRUE(stillThere);
    // By the time VTestClick returns, the operation has been stopped.
    EXPECT_FALSE(form->Running());
    bool asked = false;
    // The question is found by scanning every line of every dialog the scripted dialogs were
    // asked.
    for (const auto& request : fixture_.dialogs.Asked())
        for (const auto& line : request.lines) asked |= line.find("Stop and close") != std::string::npos;
    EXPECT_TRUE(asked);
    QTest::qWait(50);  // the close follows once the call returned
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ViewerWindowTest, NoArchiveDisablesTheActionsAndKeepsTheRecentListClean) {
    auto form = Open();
    form->show();
    EXPECT_FALSE(form->findChild<QAction*>("VExtr")->isEnabled());
    EXPECT_FALSE(form->findChild<QAction*>("TbDel")->isEnabled());
    EXPECT_TRUE(form->findChild<QAction*>("TbOpen")->isEnabled());
    // With no archive the grid still has its total row, whose ratio reads "0 % " with a trailing
    // space.
    EXPECT_EQ(Shown(*form, viewer::kRatio).back(), "0 % ");
    form->close();
    // Closing with no archive adds nothing to the recent list, but the window width is still saved
    // in the "explo" section.
    EXPECT_EQ(profile::ReadString(fixture_.Settings(), "MRU Items", "1", ""), "");
    EXPECT_NE(profile::ReadString(fixture_.Settings(), "explo", "width", ""), "");
}

TEST_F(ViewerWindowTest, DialogsInEveryLanguage) {
    std::unique_ptr<TForm4> form;
    std::unique_ptr<QDialog> dialog;
    // The dialog is reset before the form because each dialog is created with the form as its Qt
    // parent. Destroying the form first would delete the dialog through Qt and leave the
    // unique_ptr holding a dangling pointer.
    const auto each = [&](const char* name, const std::function<QDialog*(TForm4&)>& make) {
        test::CheckInEveryLanguage(name, [&](const std::string& language) -> QWidget* {
            dialog.reset();
            form.reset();
            form = Open(language);
            dialog.reset(make(*form));
            dialog->show();
            return dialog.get();
        });
    };
    each("viewer-password", [&](TForm4& f) { return new TForm5(f.Lgv(), &f); });
    each("viewer-extract", [&](TForm4& f) { return new TForm6(f.Lgv(), fixture_.Settings(), &f); });
    each("viewer-new", [&](TForm4& f) { return new TForm7(f.Lgv(), fixture_.Settings(), &f); });
    // The dialog must go before the loop below resets the form that parents it.
    dialog.reset();
    // The add dialog belongs to the viewer, made and translated with it.
    test::CheckInEveryLanguage("viewer-add", [&](const std::string& language) -> QWidget* {
        form.reset();
        form = Open(language);
        // AddDialog hands out a reference to a dialog the viewer owns, so the test keeps no
        // pointer of its own to delete.
        TForm8& add = form->AddDialog();
        add.show();
        return &add;
    });
}

TEST_F(ViewerWindowTest, DialogRulesOnTheControls) {
    auto form = Open();
    {
        TForm7 dialog(form->Lgv(), fixture_.Settings(), form.get());
        dialog.comboBox1->setEditText("C:\\save");
        dialog.edit1->setText("report.txt");
        // The title is derived as folder + "\" + name, with the .txt extension replaced by .zip.
        EXPECT_EQ(dialog.windowTitle(), "C:\\save\\report.zip");
        dialog.edit1->clear();
        EXPECT_FALSE(dialog.ok->isEnabled());
    }
    {
        TForm6 dialog(form->Lgv(), fixture_.Settings(), form.get());
        dialog.cbAllFiles->click();
        EXPECT_FALSE(dialog.cbSelectedFiles->isChecked());
        dialog.comboExtractPath->setEditText("");
        // Typed one key at a time so the box's input rules apply. The parentheses and the percent
        // sign are dropped, leaving C:\abc.
        QTest::keyClicks(dialog.comboExtractPath->lineEdit(), "C:\\a(b)%c");
        EXPECT_EQ(dialog.Folder(), "C:\\abc");
    }
    {
        TForm5 dialog(form->Lgv(), form.get());
        dialog.maskEdit1->setText("one");
        dialog.maskEdit2->setText("two");
        // Two different passwords: both fields are cleared and the dialog stays open, so result()
        // is still 0.
        dialog.BtnOkClick();
        EXPECT_TRUE(dialog.maskEdit1->text().isEmpty() && dialog.maskEdit2->text().isEmpty());
        EXPECT_EQ(dialog.result(), 0);  // still open
        EXPECT_EQ(dialog.maskEdit1->maxLength(), 255);
    }
}

}  // namespace
}  // namespace vpk
