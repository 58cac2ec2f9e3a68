// The viewer's operations through its own engine and the real zip libraries, the user played by
// ScriptedDialogs: exact selection, the extraction folder rule, test results and cancel, the add password.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "engine/zip_engine.h"
#include "lang/language.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "support/test_support.h"
#include "viewer/archive_grid.h"
#include "viewer/dialog_rules.h"
#include "viewer/viewer_session.h"
#include "zip_test_archive.h"

namespace vpk::viewer {
namespace {

namespace fs = std::filesystem;

// Each test opens archives on the installation's C: drive through a real TZipEngine; messages and
// answers go through ScriptedDialogs, and password errors are routed to the session.
class ViewerSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without the built unzip library the engine cannot run, so the whole suite is skipped
        // instead of failing.
        if (!test::HostExists(test::InstallDir() + "/libvpkunz.so")) GTEST_SKIP() << "libraries not built";
        // Every message box goes to dialogs_; TearDown removes it, so no later test reaches this
        // object once the fixture is destroyed.
        Dialogs::Install(&dialogs_);
        language_.SetFN(test::SourceDir() + "/assets/files/english.lgn");
        ViewerSession::ConfigureEngine(engine_);
        engine_.SetDLLDirectory(test::InstallDir());
        // When the library reports a missing or wrong password, the session's PasswordError
        // supplies a new one; the password test counts these asks.
        engine_.OnPasswordError = [this](TZipEngine&, std::string& password, const std::string&,
                                         std::uint32_t&) { session_.PasswordError(password); };
        // With the add and delete confirmations off, the only dialogs are the ones each test
        // queues answers for.
        session_.confirmAdd = false;
        session_.confirmDelete = false;
    }
    void TearDown() override { Dialogs::Install(nullptr); }

    std::string C(const std::string& relative) const { return install_.DriveHost('C') + "/" + relative; }

    // An archive of stored entries on C:, opened.
    void Open(const std::vector<std::string>& names, const std::string& file = "a.zip") {
        std::vector<test::TestEntry> entries;
        for (const auto& name : names) {
            test::TestEntry e;
            e.name = name;  // stored with "/" as Unix tools write it (a Unix name's "\" is a character)
            std::replace(e.name.begin(), e.name.end(), '\\', '/');
            e.host = 3;
            e.data = "data of " + name;
            entries.push_back(e);
        }
        test::WriteHostFile(C(file), test::BuildTestArchive(entries));
        // Setting the file name opens the archive and loads its entries, so Names() and IndexOf
        // see it at once.
        engine_.SetZipFileName("C:\\" + file);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : engine_.Entries()) names.push_back(e.name);
        return names;
    }
    // Matching is exact and case-sensitive, so "a.txt" and "A.TXT" are different entries; -1 means
    // the name is absent.
    int IndexOf(const std::string& name) const {
        for (std::size_t i = 0; i < engine_.Entries().size(); ++i)
            if (engine_.Entries()[i].name == name) return static_cast<int>(i);
        return -1;
    }
    // The first line of the last message shown.
    std::string LastMessage() const {
        if (dialogs_.Asked().empty() || dialogs_.Asked().back().lines.empty()) return {};
        return dialogs_.Asked().back().lines.front();
    }
    // Searches every line of every message shown so far, not just the last one.
    bool Shown(const std::string& line) const {
        for (const auto& request : dialogs_.Asked())
            for (const auto& l : request.lines)
                if (l == line) return true;
        return false;
    }

    test::TestInstallation install_;
    ScriptedDialogs dialogs_;
    TLanguage language_;
    TZipEngine engine_;
    // Declared after engine_ and language_ because members are built in declaration order and the
    // session holds references to both.
    ViewerSession session_{engine_, language_};
};

TEST_F(ViewerSessionTest, DeleteActsOnExactlyTheSelectedEntries) {
    struct Case {
        std::string selected;
        std::vector<std::string> left;
    } cases[] = {
        {"a.txt", {"A.TXT", "b?.txt", "b1.txt", "bx.txt"}},
        {"b?.txt", {"a.txt", "A.TXT", "b1.txt", "bx.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        Open({"a.txt", "A.TXT", "b?.txt", "b1.txt", "bx.txt"});
        ASSERT_TRUE(session_.Delete({IndexOf(c.selected)}));
        // Reopening the same file reloads the entries from disk, so the check sees what was really
        // written.
        engine_.SetZipFileName(engine_.ZipFileName());
        EXPECT_EQ(Names(), c.left);
        // rfind with position 0 is a prefix test; the message goes on with the elapsed time.
        EXPECT_EQ(LastMessage().rfind("1 file(s) deleted in ", 0), 0u) << LastMessage();
    }
}

TEST_F(ViewerSessionTest, DeleteWithOnlyTheTotalRowSelectedDeletesNothing) {
    Open({"x.txt", "y.txt"});
    ArchiveGrid grid;
    grid.Reset(&engine_.Entries());
    // The total row maps to no entry, so Delete gets an empty list and refuses it.
    EXPECT_FALSE(session_.Delete(grid.EntriesOfRows({grid.RowCount() - 1})));
    EXPECT_EQ(LastMessage(), "Error - no files selected");
    engine_.SetZipFileName(engine_.ZipFileName());
    EXPECT_EQ(Names(), (std::vector<std::string>{"x.txt", "y.txt"}));
}

TEST_F(ViewerSessionTest, ExtractionFolderRules) {
    test::WriteHostFile(C("plain-file"), "x");
    struct Case {
        const char* what;
        std::string folder;
        // Zero means no answer is queued, since no question is expected.
        int answer;  // to "create it?"
        bool extracted;
        std::string message;
    } cases[] = {
        {"existing", "C:\\out1", 0, true, "2 file(s) extracted."},
        {"missing, created", "C:\\new\\deep\\out", 1, true, "2 file(s) extracted."},
        {"missing, declined", "C:\\declined", 2, false, "[ C:\\declined\\ ]"},
        {"cannot be created", "C:\\plain-file\\sub", 1, false, "[ C:\\plain-file\\sub\\ ]"},
        {"relative", "out2", 0, false, "[ out2\\ ]  Nothing was extracted: the folder does not exist."},
    };
    fs::create_directories(C("out1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open({"x.txt", "d\\y.txt"});
        if (c.answer) dialogs_.QueueAnswer(c.answer);
        ExtractChoices choices;
        choices.folder = c.folder;
        choices.allFiles = true;  // an empty list: everything
        choices.folderNames = true;
        EXPECT_EQ(session_.Extract(choices, {}), c.extracted);
        EXPECT_EQ(LastMessage(), c.message);
        // A relative folder has no host path, so host is empty and the check expects nothing was
        // extracted there.
        std::string host = Fs().ToHost(WithTrailingBackslash(c.folder)).value_or("");
        EXPECT_EQ(test::HostExists(host + "/d/y.txt") && !host.empty(), c.extracted);
    }
    // A declined folder must not have been created.
    EXPECT_FALSE(test::HostExists(C("declined")));
}

TEST_F(ViewerSessionTest, ExtractSelectedNeedsASelection) {
    Open({"x.txt", "y.txt"});
    fs::create_directories(C("out"));
    ExtractChoices choices;
    choices.folder = "C:\\out";
    // With allFiles left off, an empty selection is refused; the single selected entry is then the
    // only file extracted.
    EXPECT_FALSE(session_.Extract(choices, {}));
    EXPECT_EQ(LastMessage(), "Error - no files selected");
    EXPECT_TRUE(session_.Extract(choices, {IndexOf("y.txt")}));
    EXPECT_TRUE(test::HostExists(C("out/y.txt")));
    EXPECT_FALSE(test::HostExists(C("out/x.txt")));
}

TEST_F(ViewerSessionTest, TestCountsTheDamagedEntry) {
    std::vector<test::TestEntry> entries;
    for (const char* name : {"good1.txt", "bad.txt", "good2.txt"}) {
        test::TestEntry e;
        e.name = name;
        e.data = std::string("contents of ") + name;
        entries.push_back(e);
    }
    std::string bytes = test::BuildTestArchive(entries);
    // Entries are stored verbatim, so the text can be found in the bytes; changing one byte makes
    // bad.txt's data disagree with its stored CRC.
    bytes[bytes.find("contents of bad.txt")] = 'X';  // the stored CRC no longer matches
    test::WriteHostFile(C("damaged.zip"), bytes);
    engine_.SetUnattended(true);  // the library's own CRC box is not what this test is about
    engine_.SetZipFileName("C:\\damaged.zip");
    ASSERT_TRUE(session_.Test());
    // Only bad.txt is counted; the two good entries still pass.
    EXPECT_EQ(LastMessage(), "Test failed: entries in error:  1");
}

TEST_F(ViewerSessionTest, ACancelledTestSaysCancelled) {
    Open({"1.txt", "2.txt", "3.txt", "4.txt"});
    engine_.OnProgress = [this](TZipEngine&, ProgressType type, const std::string&, std::int64_t) {
        // Cancelling at the first entry's start still lets Test return true, but it reports that
        // not every entry was tested.
        if (type == ProgressType::FileStart) session_.Cancel();  // Escape during the first entry
    };
    ASSERT_TRUE(session_.Test());
    EXPECT_EQ(LastMessage(), "Test cancelled: not every entry was tested.");
}

TEST_F(ViewerSessionTest, AddPasswordIsKeptApartFromExtraction) {
    test::WriteHostFile(C("src/secret.txt"), "secret contents");
    engine_.SetZipFileName("C:\\enc.zip");
    int asked = 0;
    // The dialog is called once when adding; extraction starts without a password, and the
    // library's password error calls it again through PasswordError.
    session_.passwordDialog = [&](std::string& password) {
        ++asked;
        password = "pass word";
        return true;
    };
    dialogs_.QueueAnswer(1);  // protect with a password? yes
    AddChoices choices;
    choices.password = true;
    choices.folderNames = false;
    ASSERT_TRUE(session_.ZipAdd("C:\\src\\secret.txt", choices));
    // Reopening reads the new archive's entries from disk.
    engine_.SetZipFileName("C:\\enc.zip");
    ASSERT_EQ(Names(), std::vector<std::string>{"secret.txt"});
    EXPECT_TRUE(engine_.Entries()[0].Encrypted());
    EXPECT_EQ(asked, 1);
    // Extraction starts without a password: the library asks through the password-error handler.
    fs::create_directories(C("out"));
    ExtractChoices extract;
    extract.folder = "C:\\out";
    extract.allFiles = true;
    ASSERT_TRUE(session_.Extract(extract, {}));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(test::ReadHostFile(C("out/secret.txt")), "secret contents");
    // The password used for adding is still the add password after extraction.
    EXPECT_EQ(session_.AddPassword(), "pass word");
}

TEST_F(ViewerSessionTest, RefusalsBeforeTheEngine) {
    struct Case {
        const char* what;
        std::function<bool()> call;
        std::string message;
    } cases[] = {
        {"add without archive", [&] { return session_.ZipAdd("C:\\x", {}); },
         "Error - open a zip file first"},
        {"delete in an empty archive", [&] { return session_.Delete({0}); }, "Error - no files to delete"},
        {"test an empty archive", [&] { return session_.Test(); }, "Error - nothing to Test"},
        {"extract from a missing file",
         [&] {
             engine_.SetZipFileName("C:\\missing.zip");
             return session_.Extract({"C:\\"}, {0});
         },
         "Error: file not found: C:\\missing.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(LastMessage(), c.message);
    }
}

TEST_F(ViewerSessionTest, AReadOnlyArchiveRefusesAddAndDeleteAndSaysSo) {
    Open({"keep.txt", "also.txt"}, "ro.zip");
    // The archive is marked read-only through the installation's file system before any change is
    // tried.
    ASSERT_TRUE(Fs().SetReadOnly("C:\\ro.zip", true));
    test::WriteHostFile(C("src/new.txt"), "new");
    const std::string readOnly = "The archive is read-only: nothing can be added to it or deleted from it.";
    EXPECT_FALSE(session_.ZipAdd("C:\\src\\new.txt", {}));
    EXPECT_EQ(LastMessage(), readOnly);
    EXPECT_FALSE(session_.Delete({0}));
    EXPECT_EQ(LastMessage(), readOnly);
    engine_.SetZipFileName("C:\\ro.zip");
    // Reopening shows both entries still there and nothing added.
    EXPECT_EQ(Names(), (std::vector<std::string>{"keep.txt", "also.txt"}));
}

TEST_F(ViewerSessionTest, ADroppedFolderIsAddedWithItsFiles) {
    test::TestTree(C("drop"), {{"one.txt", "1"}, {"sub/two.txt", "2"}});
    // A folder becomes the folder with \*.* appended; a file is returned unchanged.
    EXPECT_EQ(DroppedSpec("C:\\drop", true), "C:\\drop\\*.*");
    EXPECT_EQ(DroppedSpec("C:\\drop\\one.txt", false), "C:\\drop\\one.txt");
    engine_.SetZipFileName("C:\\dropped.zip");
    AddChoices choices;
    choices.folderNames = false;
    ASSERT_TRUE(session_.ZipAdd(DroppedSpec("C:\\drop", true), choices));
    engine_.SetZipFileName("C:\\dropped.zip");
    // Two entries match the tree's two files, the one in sub included.
    EXPECT_EQ(engine_.EntryCount(), 2);
}

}  // namespace
}  // namespace vpk::viewer

namespace vpk::viewer {
namespace {

TEST_F(ViewerSessionTest, PrivateCopiesHoldExactlyTheEntriesAndGoAway) {
    Open({"a.txt", "A.TXT", "d\\b?.txt"});
    std::string folder;
    {
        PrivateCopies copies(install_.Root());
        // The third argument is true here, and the copies are read back by the paths returned, in
        // selection order.
        const auto paths = session_.CopyEntries(copies, {IndexOf("A.TXT"), IndexOf("d\\b?.txt")}, true);
        folder = copies.Folder();
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_EQ(test::ReadHostFile(paths[0]), "data of A.TXT");
        EXPECT_EQ(test::ReadHostFile(paths[1]), "data of d\\b?.txt");
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        // The private folder is open to its owner only, and each copy has no write bit set.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(paths[0].c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0222, 0u);  // opened read-only
        // Exactly four items exist beneath the folder, counted recursively.
        EXPECT_EQ(std::distance(fs::recursive_directory_iterator(folder), fs::recursive_directory_iterator()),
                  4);
    }
    // Leaving the scope destroys copies, which removes the folder and everything in it.
    EXPECT_FALSE(test::HostExists(folder));
}

TEST_F(ViewerSessionTest, NumberedVolumesAreJoinedIntoOneArchive) {
    Open({"one.txt", "two.txt", "three.txt"}, "whole.zip");
    const std::string bytes = test::ReadHostFile(C("whole.zip"));
    // The archive is cut into three pieces; the last gets the remainder when the size is not
    // divisible by three.
    const std::size_t third = bytes.size() / 3;
    test::WriteHostFile(C("split.zip.001"), bytes.substr(0, third));
    test::WriteHostFile(C("split.zip.002"), bytes.substr(third, third));
    test::WriteHostFile(C("split.zip.003"), bytes.substr(2 * third));
    PrivateCopies copies(install_.Root());
    // Joining must start from a .001 piece that exists; otherwise an empty path is returned.
    EXPECT_TRUE(copies.JoinVolumes(C("split.zip.002")).empty());  // not a first piece
    EXPECT_TRUE(copies.JoinVolumes(C("missing.zip.001")).empty());
    const std::string joined = copies.JoinVolumes(C("split.zip.001"));
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(test::ReadHostFile(joined), bytes);
    // The joined file is on the host, so it is turned back into a virtual path before the engine
    // opens it.
    engine_.SetZipFileName(Fs().ToVirtual(joined));
    EXPECT_EQ(Names(), (std::vector<std::string>{"one.txt", "two.txt", "three.txt"}));
}

}  // namespace
}  // namespace vpk::viewer
