// The desktop's launchers of the queries and the file manager's actions, on a temporary XDG tree.
#include "desktop/desktop_entries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/profile_file.h"
#include "support/test_support.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;
using desktop::DesktopPlaces;

// Each test gets a fresh program folder inside a temporary tree, holding the five language files
// and the icon folder copied from the installation. The XDG data, config and desktop folders sit
// in the same tree, so the session's real menus are never touched.
class DesktopEntriesTest : public ::testing::Test {
  protected:
    DesktopEntriesTest() {
        fs::create_directories(program_);
        for (const char* lgn : {"english.lgn", "french.lgn", "deutsch.lgn", "espanol.lgn", "italian.lgn"})
            fs::copy_file(InstallDir() + "/" + lgn, program_ + "/" + lgn);
        fs::copy(InstallDir() + "/icones", program_ + "/icones", fs::copy_options::recursive);
        places_.dataHome = tmp_ / "data";
        places_.configHome = tmp_ / "config";
        places_.desktop = tmp_ / "Desktop";
        // The installation id is part of every launcher's file name, which lets File predict names
        // and lets the rebuild tell this installation's files from another's.
        id_ = desktop::InstallationId(program_);
    }
    // Writes straight into vortipak.ini of the program folder, which the next
    // RebuildDesktopEntries call reads.
    void Set(const std::string& section, const std::string& key, const std::string& value) {
        profile::WriteString(program_ + "/vortipak.ini", section, key, value);
    }
    // The submenu folder the tests expect while lnkstart is unset; the rename test moves it to
    // Backups.
    std::string Group() const { return places_.Applications() + "/Sauvegardes"; }
    std::string File(const std::string& folder, const std::string& id) const {
        return folder + "/vortipak-" + id_ + "-" + id + ".desktop";
    }
    static std::string Line(const std::string& path, const std::string& key) {
        const std::string text = ReadHostFile(path);
        const std::size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos) return "<none>";
        const std::size_t start = at + key.size() + 2;
        // On a last line with no newline, find gives npos, and npos minus start is so large that
        // substr simply takes the rest.
        return text.substr(start, text.find('\n', start) - start);
    }
    // Every file written passes the desktop's own validator.
    static void ExpectValid(const std::vector<std::string>& written) {
        // Without the validator, the check is skipped with a note instead of failing the test.
        if (!ToolAvailable("desktop-file-validate")) {
            std::printf(
                "desktop-file-validate is not installed (package desktop-file-utils): files not validated\n");
            return;
        }
        for (const std::string& path : written) {
            const std::string ext = fs::path(path).extension().string();
            // Only launchers and directory files are validated; the .menu, MIME and other written
            // files are skipped.
            if (ext != ".desktop" && ext != ".directory") continue;
            std::string out;
            // The exit status and any "error" in the output are checked separately, and a failure
            // shows the path and the validator's text.
            EXPECT_EQ(RunShell("desktop-file-validate '" + path + "'", &out), 0) << path << "\n" << out;
            EXPECT_EQ(out.find("error"), std::string::npos) << path << "\n" << out;
        }
    }

    TempDir tmp_;
    // Built from tmp_, which is declared first; members are initialised in declaration order, so
    // moving this above tmp_ would read an unconstructed TempDir.
    std::string program_ = tmp_ / "prog";
    DesktopPlaces places_;
    std::string id_;
};

TEST_F(DesktopEntriesTest, LaunchersOfTheQueriesWithTheirNamesArgumentsAndIcons) {
    // Queries 3, 7 and 9 have data and so get launchers; query 10 has only a name and gets none.
    Set("3", "data", "C:\\Docs\\");
    Set("3", "arch", "Mes documents");
    Set("3", "note", "Tous les soirs");
    Set("7", "data", "C:\\Photos\\");
    Set("7", "sfx", "1");
    Set("9", "data", "C:\\X\\");
    // A name full of separators checks that launcher files are named from the query number and
    // never from the name.
    Set("9", "arch", "..\\..\\evil/x.lnk");
    Set("10", "arch", "not in use");  // no data: no launcher
    // Two query files both named Work.vpk, one in a subfolder, must each become a launcher.
    TestTree(program_ + "/Vpk",
             {{"Work.vpk", "[divers]\ndata=C:\\W\\\n"}, {"old/Work.vpk", "[divers]\nicoIndex=3\n"}});
    const auto result = desktop::RebuildDesktopEntries(program_, places_);
    EXPECT_TRUE(result.failed.empty());
    ExpectValid(result.written);

    const std::string program = program_ + "/vortipak";
    EXPECT_EQ(Line(File(Group(), "query-3"), "Name"), "Mes documents");
    EXPECT_EQ(Line(File(Group(), "query-3"), "Comment"), "Tous les soirs");
    EXPECT_EQ(Line(File(Group(), "query-3"), "Exec"), program + " 3");
    EXPECT_EQ(Line(File(Group(), "query-3"), "Icon"), program_ + "/icones/0.png");
    // Query 7 has no arch, so Name falls back to NoName, and its sfx=1 picks icon 1 in place of 0.
    EXPECT_EQ(Line(File(Group(), "query-7"), "Name"), "NoName");
    EXPECT_EQ(Line(File(Group(), "query-7"), "Icon"), program_ + "/icones/1.png");  // self-extracting
    // A name from the data stays in Name=: the file is named from the id.
    EXPECT_EQ(Line(File(Group(), "query-9"), "Name"), "..\\\\..\\\\evil/x");
    EXPECT_FALSE(fs::exists(File(Group(), "query-10")));
    // Besides the queries, the group holds a launcher for all queries (TOUS) and one for
    // restoring; the configuration launcher sits in the applications root.
    EXPECT_EQ(Line(File(Group(), "all"), "Exec"), program + " TOUS");
    EXPECT_EQ(Line(File(Group(), "restore"), "Exec"), program + " _REST_A");
    EXPECT_EQ(Line(File(places_.Applications(), "config"), "Exec"), program);
    EXPECT_FALSE(fs::exists(File(places_.Applications(), "queryfiles")));  // off unless asked
    // Two query files of one name in different folders: two launchers.
    int work = 0;
    // Launchers of query files have ids the test cannot predict, so they are found by Name and
    // counted instead.
    for (const auto& e : fs::directory_iterator(Group())) {
        if (Line(e.path().string(), "Name") != "Work") continue;
        ++work;
        EXPECT_NE(Line(e.path().string(), "Exec").find(program + " " + program_ + "/Vpk/"),
                  std::string::npos);
    }
    EXPECT_EQ(work, 2);
    // The submenu: its .menu lists our entries, its .directory names it.
    const std::string menu =
        ReadHostFile(places_.configHome + "/menus/applications-merged/vortipak-" + id_ + ".menu");
    // The .menu names each entry by its group folder, a dash, then the launcher's file name.
    EXPECT_NE(menu.find("<Filename>Sauvegardes-vortipak-" + id_ + "-query-3.desktop</Filename>"),
              std::string::npos);
    EXPECT_EQ(Line(places_.dataHome + "/desktop-directories/vortipak-" + id_ + ".directory", "Name"),
              "Sauvegardes");
}

TEST_F(DesktopEntriesTest, StaleLaunchersGoAndNothingElse) {
    Set("3", "data", "C:\\Docs\\");
    Set("7", "data", "C:\\Photos\\");
    // This first rebuild creates the launchers that the second one must remove.
    desktop::RebuildDesktopEntries(program_, places_);
    // A user's own launcher beside ours, and another installation's.
    const std::string mine = Group() + "/my-editor.desktop";
    WriteHostFile(mine, "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n");
    // Another installation's id appears in both the file name and X-Vpk-Shortcut, so this file
    // must survive the rebuild.
    const std::string other = Group() + "/vortipak-00000000-query-7.desktop";
    WriteHostFile(other,
                  "[Desktop Entry]\nType=Application\nName=x\nExec=x\nX-Vpk-Shortcut=00000000:query-7\n");
    // Emptying query 7's data and setting blnkcfg to 0 should remove exactly two files, query-7
    // and the configuration launcher, which removed.size() confirms.
    Set("7", "data", "");
    Set("general", "blnkcfg", "0");
    const auto result = desktop::RebuildDesktopEntries(program_, places_);
    EXPECT_TRUE(fs::exists(File(Group(), "query-3")));
    EXPECT_FALSE(fs::exists(File(Group(), "query-7")));
    EXPECT_FALSE(fs::exists(File(places_.Applications(), "config")));
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(result.removed.size(), 2u);

    // The group renamed: the old folder loses our files, and is removed only because we made it.
    Set("general", "lnkstart", "Backups\\");
    desktop::RebuildDesktopEntries(program_, places_);
    EXPECT_TRUE(fs::exists(File(places_.Applications() + "/Backups", "query-3")));
    EXPECT_FALSE(fs::exists(File(Group(), "query-3")));
    EXPECT_TRUE(fs::exists(mine));  // the user's launcher keeps the old folder
}

TEST_F(DesktopEntriesTest, DesktopFolderLaunchersAreExecutableAndTheirFolderOursToRemove) {
    Set("3", "data", "C:\\Docs\\");
    // botherlnk=1 asks for a second set of launchers in a folder on the desktop, expected below as
    // Sauvez Moi.
    Set("general", "botherlnk", "1");
    const auto result = desktop::RebuildDesktopEntries(program_, places_);
    ExpectValid(result.written);
    const std::string folder = places_.desktop + "/Sauvez Moi";
    struct stat st {};
    ASSERT_EQ(::stat(File(folder, "query-3").c_str(), &st), 0);
    // Launchers placed on the desktop must carry the owner's execute bit.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    Set("general", "botherlnk", "0");
    desktop::RebuildDesktopEntries(program_, places_);
    // Turning the option off removes the whole folder, because the rebuild created it.
    EXPECT_FALSE(fs::exists(folder));
    // The desktop itself or the applications root is never a group folder.
    Set("general", "botherlnk", "1");
    // With both folder names empty, launchers would land on the desktop or in the applications
    // root; the rebuild must put none there.
    Set("general", "lnkother", "");
    Set("general", "lnkstart", "");
    desktop::RebuildDesktopEntries(program_, places_);
    EXPECT_FALSE(fs::exists(File(places_.desktop, "query-3")));
    EXPECT_FALSE(fs::exists(File(places_.Applications(), "query-3")));
}

TEST_F(DesktopEntriesTest, FileManagerActionsOpenTheWizardAndNeverTakeFolders) {
    const std::string mimeapps = places_.configHome + "/mimeapps.list";
    // The file already holds another program's default, so the test can check that ours is added
    // beside it and later removed alone.
    WriteHostFile(mimeapps, "[Default Applications]\ntext/plain=editor.desktop\n");
    auto result = desktop::SetFileManagerActions(program_, places_, true);
    ExpectValid(result.written);
    EXPECT_TRUE(desktop::FileManagerActionsInstalled(program_, places_));
    const std::string open = File(places_.Applications(), "vpk-open");
    const std::string folder = File(places_.Applications(), "folder");
    EXPECT_EQ(Line(open, "Exec"), program_ + "/wzdvpk %f");
    EXPECT_EQ(Line(open, "MimeType"), "application/x-vortipak-query;");
    EXPECT_EQ(Line(folder, "MimeType"), "inode/directory;");
    EXPECT_EQ(Line(folder, "Name"), "Back up with VORTIPAK");
    EXPECT_EQ(Line(folder, "Name[fr]"), "Sauvegarder avec VORTIPAK");
    // Without a program that confirms such runs, there is no "run" action.
    EXPECT_FALSE(fs::exists(File(places_.Applications(), "vpk-run")));
    const std::string apps = ReadHostFile(mimeapps);
    EXPECT_NE(apps.find("text/plain=editor.desktop"), std::string::npos);
    EXPECT_NE(apps.find("application/x-vortipak-query=vortipak-" + id_ + "-vpk-open.desktop"),
              std::string::npos);
    // The folder action offers itself for inode/directory but never becomes that type's default.
    EXPECT_EQ(apps.find("inode/directory"), std::string::npos);
    // The query MIME type is declared in a shared-mime-info package that carries a French
    // translation.
    EXPECT_NE(ReadHostFile(places_.dataHome + "/mime/packages/vortipak-query.xml").find("xml:lang=\"fr\""),
              std::string::npos);

    result = desktop::SetFileManagerActions(program_, places_, true, "020958");
    const std::string run = File(places_.Applications(), "vpk-run");
    EXPECT_EQ(Line(run, "Exec"), program_ + "/vortipak %f /ask");
    EXPECT_EQ(Line(run, "Name"), "Run this backup");
    EXPECT_EQ(Line(run, "Name[fr]"), "Lancer cette sauvegarde");
    EXPECT_EQ(Line(run, "MimeType"), "application/x-vortipak-query;");
    ExpectValid(result.written);
    // Ticking twice changes nothing more; off removes ours only.
    EXPECT_EQ(ReadHostFile(mimeapps), apps);
    desktop::SetFileManagerActions(program_, places_, false);
    EXPECT_FALSE(desktop::FileManagerActionsInstalled(program_, places_));
    for (const char* id : {"vpk-open", "vpk-run", "folder"})
        EXPECT_FALSE(fs::exists(File(places_.Applications(), id)));
    // Switching off restores the file exactly as the user wrote it.
    EXPECT_EQ(ReadHostFile(mimeapps), "[Default Applications]\ntext/plain=editor.desktop\n");
}

}  // namespace
}  // namespace vpk::test
