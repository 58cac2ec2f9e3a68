// The query wizard's window: every page in French and English (screenshots in build/screenshots), a
// new numbered query driven from the first page to the last, a query file created, reopened, changed
// and deleted, and the backup program running what the pages described.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include "lang/language_keys.h"
#include "model/query_schedule_list.h"
#include "store/permanent_password.h"
#include "ui/qt_component_tree.h"
#include "window_checks.h"
#include "window_fixture.h"
#include "wizard/qt/fpsw_window.h"
#include "wizard/qt/wzd_form_window.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;
using wizard::TWzdForm;

// Each test gets a fresh WindowFixture f_, which supplies the installation's drive and program
// folders, the settings file and the scripted dialogs; the helpers below open the wizard and reach
// its widgets by object name.
class WzdFormTest : public ::testing::Test {
  protected:
    // Maps a path on the installation's C: drive to its host path, e.g. C("Work") gives
    // DriveHost('C') + "/Work", which is where the wizard's C:\Work lives.
    std::string C(const std::string& rel) const { return f_.installation.DriveHost('C') + "/" + rel; }
    // The wizard is built on the program folder with one command-line argument and shown at its
    // minimum size, so the fault checks and screenshots see the tightest layout the window allows.
    std::unique_ptr<TWzdForm> Open(const std::string& argument) {
        auto w = std::make_unique<TWzdForm>(ProgramFolder(), argument);
        w->resize(w->minimumSize());
        w->show();
        return w;
    }
    template <typename T>
    T* Child(TWzdForm& w, const char* name) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; a missing widget is still reported by name.
        T* child = w.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Clearing and then sending real key clicks, unlike setText, emits the edit's textEdited
    // signal as a user would; the new-query test relies on this when typing the folder fills the
    // archive name.
    void Type(TWzdForm& w, const char* name, const QString& text) {
        auto* edit = Child<QLineEdit>(w, name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Runs the backup program of the installation in console mode on one argument.
    int RunBackup(const std::string& argument, std::string* out) {
        // The program and both zip libraries are copied from the install directory only when
        // absent, so a second run within one test reuses the copies made by the first.
        for (const char* file : {"vortipak", "libvpkzip.so", "libvpkunz.so"})
            if (!fs::exists(f_.ProgramFile(file)))
                fs::copy_file(InstallDir() + "/" + file, f_.ProgramFile(file));
        // The program runs from its own folder with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
        // removed from its environment and stdin from /dev/null; stderr is merged into out, and
        // the exit status of the shell command is returned.
        return RunShell("cd '" + f_.installation.ProgramHost() +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./vortipak '" +
                            argument + "' /min </dev/null 2>&1",
                        out);
    }

    // Shared by every helper and test; it is rebuilt for each test, so no settings or files carry
    // over between them.
    WindowFixture f_;
};

TEST_F(WzdFormTest, EveryPageInEveryLanguageHasNoFault) {
    // The folder argument below names C:\Work, so that folder must exist with at least one file
    // before the wizard opens on it.
    TestTree(C("Work"), {{"a.txt", "a"}});
    // The icones folder is copied into the program folder before any window is built in this test.
    fs::copy(InstallDir() + "/icones", f_.ProgramFile("icones"), fs::copy_options::recursive);
    for (const std::string& language : LanguageNames()) {
        f_.Set("general", "lang", language);
        for (const char* argument : {"C:\\Work", "new.vpk"}) {
            auto w = Open(argument);
            // The second argument, a query file name, puts the wizard in query-file mode; the
            // first names a folder for a numbered query.
            const bool qf = std::string(argument) == "new.vpk";
            for (int page = 0; page < wizard::kPageCount; ++page) {
                // Pages a mode never shows are left out.
                if (!qf && page == wizard::paAdd) continue;
                // In query-file mode only the start, change, dir, add and end pages are checked;
                // every other page is skipped.
                if (qf && page != wizard::paStart && page != wizard::paChange && page != wizard::paDir &&
                    page != wizard::paAdd && page != wizard::paEnd)
                    continue;
                // ShowPage jumps straight to a page without the Next checks, and processEvents
                // lets layout and painting settle before the screenshot is taken.
                w->ShowPage(page);
                QApplication::processEvents();
                // For example, folder mode gives "wzdvpk-" + page name + "-" + language tag, and
                // query-file mode inserts "-qf-" after "wzdvpk".
                const std::string name = "wzdvpk" + std::string(qf ? "-qf-" : "-") +
                                         std::string(wizard::PageName(page)) + "-" + LanguageTag(language);
                const QString shot = SaveScreenshot(*w, name);
                // The screenshot path goes into the failure message, so a faulty page can be found
                // among the saved images.
                EXPECT_EQ(WindowFaults(*w), std::vector<std::string>{}) << shot.toStdString();
            }
            // The answer must be queued before close(), since the question is asked while the
            // window is closing.
            f_.dialogs.QueueAnswer(1);  // leave without saving
            w->close();
        }
    }
}

TEST_F(WzdFormTest, ANewNumberedQueryFromTheFirstPageToTheLast) {
    TestTree(C("Work"), {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
    f_.Set("1", "data", "C:\\Other\\");
    // An empty argument starts a new numbered query on the start page.
    auto w = Open("");
    EXPECT_EQ(w->PageIndex(), wizard::paStart);
    w->NextClick();
    ASSERT_EQ(w->PageIndex(), wizard::paDir);
    // Next with an empty folder field stays on the dir page and shows exactly one message.
    w->NextClick();  // no folder yet
    EXPECT_EQ(w->PageIndex(), wizard::paDir);
    ASSERT_EQ(f_.dialogs.Asked().size(), 1u);
    Type(*w, "EdRepertoire", "C:\\Work\\");
    EXPECT_EQ(Child<QLineEdit>(*w, "EdArchiveName")->text(), "Work");
    w->NextClick();
    ASSERT_EQ(w->PageIndex(), wizard::paName);
    Child<QLineEdit>(*w, "EdArchiveName")->setText("Travail");
    Child<QComboBox>(*w, "ComboPath")->setEditText("C:\\Save\\");
    Child<QCheckBox>(*w, "CBDatePrefix")->setChecked(false);
    w->NextClick();
    ASSERT_EQ(w->PageIndex(), wizard::paZipOpt);
    // Level 6 is stored as the string "6" under key "level".
    Child<QSpinBox>(*w, "EdTxComp")->setValue(6);
    // A new query offers AES-256, and says in one line what it costs, once a password is asked for.
    auto* aes = Child<QCheckBox>(*w, "CbAes256");
    auto* note = Child<QLabel>(*w, "LbAesNote");
    // Before any password is asked for, AES-256 is checked but cannot be changed, and its note
    // stays hidden.
    EXPECT_TRUE(aes->isChecked());
    EXPECT_FALSE(aes->isEnabled());
    EXPECT_TRUE(note->isHidden());
    Child<QCheckBox>(*w, "CBPassWord")->setChecked(true);
    EXPECT_TRUE(aes->isEnabled());
    EXPECT_FALSE(note->isHidden());
    SaveScreenshot(*w, "wzdvpk-zipopt-aes");
    // Unchecking AES hides the note again; the box is then set back, so "aes256" is still saved
    // after the password box is cleared.
    aes->setChecked(false);
    EXPECT_TRUE(note->isHidden());
    aes->setChecked(true);
    Child<QCheckBox>(*w, "CBPassWord")->setChecked(false);  // the run below has nobody to ask
    w->NextClick();
    ASSERT_EQ(w->PageIndex(), wizard::paTime);
    // The run box with 20 and 30 in the first hour and minute fields is what puts "20:30" into the
    // schedule line checked below.
    Child<QCheckBox>(*w, "CbVpkRun")->setChecked(true);
    Child<QSpinBox>(*w, "EdHour1")->setValue(20);
    Child<QSpinBox>(*w, "EdMinu1")->setValue(30);
    // Two Next clicks pass the time page and the one after it to reach the end page.
    w->NextClick();
    w->NextClick();
    ASSERT_EQ(w->PageIndex(), wizard::paEnd);
    f_.dialogs.QueueAnswer(1);  // create the destination folder
    w->EndClick();
    EXPECT_TRUE(w->Session().Finished());
    // The settings file is read back through profile::ReadString by section and key; the new
    // query's fields are in section "2".
    const std::string ini = f_.Settings();
    EXPECT_EQ(profile::ReadString(ini, "2", "data"), "C:\\Work\\");
    EXPECT_EQ(profile::ReadString(ini, "2", "arch"), "Travail");
    EXPECT_EQ(profile::ReadString(ini, "2", "dest"), "C:\\Save\\");
    EXPECT_EQ(profile::ReadString(ini, "2", "level"), "6");
    EXPECT_EQ(profile::ReadString(ini, "2", "date"), "0");
    EXPECT_EQ(profile::ReadString(ini, "2", "crypt"), "aes256");
    // The schedule line is stored under RunService keyed by the query number, and the same line is
    // found under wizard/wzd once the window has closed.
    EXPECT_EQ(profile::ReadString(ini, "RunService", "2"), "A T J= LMMJVSD P 20:30             NN 2");
    EXPECT_EQ(profile::ReadString(ini, "1", "data"), "C:\\Other\\");
    // The destination folder exists because the queued answer 1 accepted its creation.
    EXPECT_TRUE(fs::is_directory(C("Save")));
    w->EndClick();
    EXPECT_TRUE(w->Closed());
    EXPECT_EQ(profile::ReadString(ini, "wizard", "wzd"), "A T J= LMMJVSD P 20:30             NN 2");

    std::string out;
    // The backup program runs query "2" with no display; exit status 0 and Travail.zip in C:\Save
    // show that it did what the pages described.
    ASSERT_EQ(RunBackup("2", &out), 0) << out;
    EXPECT_TRUE(HostExists(C("Save/Travail.zip"))) << out;
}

TEST_F(WzdFormTest, AQueryFileCreatedReopenedChangedAndDeleted) {
    TestTree(C("Docs"), {{"a.txt", "alpha"}, {"b.tmp", "temp"}});
    // The query file is expected in the program folder's Vpk subfolder, named after what is typed
    // in EdVpkName.
    const std::string vpk = ProgramFolder() + "Vpk\\Docs.vpk";
    {
        // The "new.vpk" argument starts query-file mode, whose first Next leads to the dir page.
        auto w = Open("new.vpk");
        w->NextClick();
        ASSERT_EQ(w->PageIndex(), wizard::paDir);
        // The include list comes from the add window, which is not part of this build: fill it directly.
        w->Session().Values().includes = {"C:\\Docs\\*.*<>11"};
        w->Session().Values().excludes = {"C:\\Docs\\*.tmp"};
        w->Push();
        w->NextClick();
        ASSERT_EQ(w->PageIndex(), wizard::paAdd);
        EXPECT_EQ(Child<QListWidget>(*w, "ListBox2")->count(), 1);
        w->NextClick();
        ASSERT_EQ(w->PageIndex(), wizard::paName);
        Child<QLineEdit>(*w, "EdArchiveName")->setText("DocsZip");
        Child<QComboBox>(*w, "ComboPath")->setEditText("C:\\Out\\");
        Child<QCheckBox>(*w, "CBDatePrefix")->setChecked(false);
        while (w->PageIndex() != wizard::paEnd) w->NextClick();
        Type(*w, "EdVpkName", "Docs");
        // The label shows the full query file path built from the typed name, which must equal
        // vpk.
        EXPECT_EQ(Child<QLabel>(*w, "FLbvpk")->text().toStdString(), vpk);
        f_.dialogs.QueueAnswer(1);  // create the destination
        w->EndClick();
        ASSERT_TRUE(w->Session().Finished());
        w->EndClick();
    }
    // Fs() works on the installation's virtual paths, so the C:-style path vpk is checked
    // directly.
    ASSERT_TRUE(Fs().FileExists(vpk));
    std::string out;
    // The backup program is given the query file's host path; DocsZip.zip appearing in C:\Out
    // shows the file's settings were followed.
    ASSERT_EQ(RunBackup(f_.installation.ProgramHost() + "/Vpk/Docs.vpk", &out), 0) << out;
    EXPECT_TRUE(HostExists(C("Out/DocsZip.zip"))) << out;

    {
        // Reopened from the command line: read before the pages show, changed and saved in place.
        auto w = Open(vpk);
        // On reopening, the name field is filled from the query file's name before any page is
        // shown.
        EXPECT_EQ(Child<QLineEdit>(*w, "EdVpkName")->text(), "Docs");
        w->NextClick();
        ASSERT_EQ(w->PageIndex(), wizard::paChange);
        w->NextClick();
        ASSERT_EQ(w->PageIndex(), wizard::paDir);
        // Two Next clicks go from the dir page through the add page to the name page, as in the
        // first pass.
        w->NextClick();
        w->NextClick();
        ASSERT_EQ(w->PageIndex(), wizard::paName);
        EXPECT_EQ(Child<QLineEdit>(*w, "EdArchiveName")->text(), "DocsZip");
        Child<QLineEdit>(*w, "EdArchiveName")->setText("DocsTwo");
        while (w->PageIndex() != wizard::paEnd) w->NextClick();
        w->EndClick();
        ASSERT_TRUE(w->Session().Finished());
        w->EndClick();
    }
    // The changed name is saved in the query file itself, under section "divers", key "arch".
    EXPECT_EQ(profile::ReadString(vpk, "divers", "arch"), "DocsTwo");
    // A second run on the same file proves the change took effect: DocsTwo.zip now appears next to
    // DocsZip.zip.
    ASSERT_EQ(RunBackup(f_.installation.ProgramHost() + "/Vpk/Docs.vpk", &out), 0) << out;
    EXPECT_TRUE(HostExists(C("Out/DocsTwo.zip"))) << out;

    {
        // The "MODVPK" argument starts on a page whose Next leads to the change page.
        auto w = Open("MODVPK");
        w->NextClick();
        ASSERT_EQ(w->PageIndex(), wizard::paChange);
        Type(*w, "edVpkFn", QString::fromStdString(vpk));
        // With the delete box checked, Next goes straight from the change page to the end page,
        // and the queued answer 1 confirms the deletion.
        Child<QCheckBox>(*w, "CbDel")->setChecked(true);
        w->NextClick();
        ASSERT_EQ(w->PageIndex(), wizard::paEnd);
        f_.dialogs.QueueAnswer(1);
        w->EndClick();
        ASSERT_TRUE(w->Session().Finished());
        w->EndClick();
    }
    EXPECT_FALSE(Fs().FileExists(vpk));
}

}  // namespace
}  // namespace vpk::test

namespace vpk::test {
namespace {

TEST_F(WzdFormTest, EscCancelsAndTheKeypadPagesThroughQueriesOnlyOnTheChangePage) {
    // Queries 2, 5 and 9 exist, with nothing in 6 to 8, and the "5" argument opens query 5 on the
    // change page.
    for (int n : {2, 5, 9}) f_.Set(std::to_string(n).c_str(), "data", "C:\\D" + std::to_string(n) + "\\");
    auto w = Open("5");
    ASSERT_EQ(w->PageIndex(), wizard::paChange);
    // Focus is set on the window so the simulated key clicks reach it.
    w->setFocus();
    // Keypad plus moves to the next existing query, 9, skipping the empty numbers; keypad minus
    // goes back to 5.
    QTest::keyClick(w.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w->Session().CurrentNumber(), 9);
    QTest::keyClick(w.get(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(w->Session().CurrentNumber(), 5);
    QTest::keyClick(w.get(), Qt::Key_Plus);  // not the keypad's
    EXPECT_EQ(w->Session().CurrentNumber(), 5);
    w->NextClick();
    ASSERT_EQ(w->PageIndex(), wizard::paDir);
    // On the dir page keypad plus is ignored, so the keys change the query only on the change
    // page.
    QTest::keyClick(w.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w->Session().CurrentNumber(), 5);

    // Esc never saves: it asks, and No keeps the wizard open, also on the last page.
    w->ShowPage(wizard::paEnd);
    // Answer 2 leaves the wizard open and unfinished; answer 1 then closes it, for two questions
    // in all.
    f_.dialogs.QueueAnswer(2);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->Closed());
    EXPECT_FALSE(w->Session().Finished());
    f_.dialogs.QueueAnswer(1);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->Closed());
    EXPECT_EQ(f_.dialogs.Asked().size(), 2u);
    // Closing writes the defaults to the "wzd" section even though no query was saved.
    EXPECT_EQ(profile::ReadString(f_.Settings(), "wzd", "level"), "1");  // the defaults were kept at closing
}

}  // namespace
}  // namespace vpk::test

namespace vpk::test {
namespace {

TEST_F(WzdFormTest, ThePermanentPasswordIsTypedTwiceAndStoredEnciphered) {
    for (const std::string& language : LanguageNames()) {
        f_.Set("general", "lang", language);
        // As the wizard's language component: the application's windows and the wizard's texts.
        ui::QtComponentTree tree;
        // The language object is pointed at the component tree and the wizard's translation keys,
        // then loads the language file of the current language.
        TLanguage lg;
        lg.SetApplication(&tree);
        lg.Properties() = language_keys::PropertyList(language_keys::WizardTranslations());
        lg.SetFN(LanguageFileName(ProgramFolder(), language));
        wizard::TFpsw window(lg, f_.Settings());
        // A non-empty label shows that the window's texts were filled from the language file.
        EXPECT_FALSE(window.findChild<QLabel*>("LbPass1")->text().isEmpty()) << language;
        window.show();
        QApplication::processEvents();
        const QString shot = SaveScreenshot(window, "wzdvpk-fpsw-" + LanguageTag(language));
        EXPECT_EQ(WindowFaults(window), std::vector<std::string>{}) << shot.toStdString();
    }
    // The entry checks below use a language object with nothing loaded.
    TLanguage lg;
    wizard::TFpsw window(lg, f_.Settings());
    auto* first = window.findChild<QLineEdit*>("MaskEdit1");
    auto* second = window.findChild<QLineEdit*>("MaskEdit2");
    first->setText("secret1");
    second->setText("secret2");
    // Different entries show one message whose first line is "010350", clear the first field and
    // store nothing.
    window.BttnOkClick();
    ASSERT_EQ(f_.dialogs.Asked().size(), 1u);
    EXPECT_EQ(f_.dialogs.Asked()[0].lines.at(0), "010350");
    EXPECT_EQ(first->text(), "");
    EXPECT_EQ(ReadPermanentPassword(f_.Settings()), "");
    first->setText("secret1");
    second->setText("secret1");
    // Matching entries store the password, which reads back as "secret1", while the raw
    // "dateinstall" value of section "div" must not contain the plain text.
    window.BttnOkClick();
    EXPECT_EQ(ReadPermanentPassword(f_.Settings()), "secret1");
    EXPECT_EQ(profile::ReadString(f_.Settings(), "div", "dateinstall").find("secret1"), std::string::npos);
}

}  // namespace
}  // namespace vpk::test
