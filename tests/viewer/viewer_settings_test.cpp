// The viewer's settings, its recent archives, the dialogs' rules and the ZIP association.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/file_system.h"
#include "platform/profile_file.h"
#include "platform/registry_store.h"
#include "support/test_support.h"
#include "viewer/dialog_rules.h"
#include "viewer/shell_association.h"
#include "viewer/viewer_settings.h"

namespace vpk::viewer {
namespace {

// Read on a file that does not exist yet yields the defaults checked first; each Write call then
// stores only its own group of keys, and a later Read sees both groups together.
TEST(ViewerSettingsTest, DefaultsAndRoundTrip) {
    test::TempDir dir;
    const std::string file = dir / "vortipak.ini";
    ExploSettings s = ExploSettings::Read(file);
    EXPECT_EQ(s.add.level, 1);
    EXPECT_TRUE(s.add.subFolders && s.add.folderNames && !s.add.password);
    EXPECT_TRUE(s.askDelete && s.askAdd && s.onTop && s.reportExtract && !s.openFolderAfterExtract);
    // By the checks below, this sets the level to 7, turns sub-folders off and turns the password
    // on.
    s.add = {7, false, true, true};
    s.WriteAddChoices(file);
    s.openFolderAfterExtract = true;
    s.WriteExtractChoices(file);
    const ExploSettings back = ExploSettings::Read(file);
    EXPECT_EQ(back.add.level, 7);
    EXPECT_FALSE(back.add.subFolders);
    EXPECT_TRUE(back.add.password);
    EXPECT_TRUE(back.openFolderAfterExtract);
    // Only the add and extract keys were written; the check items were not toggled.
    EXPECT_EQ(profile::ReadString(file, "explo", "askdel", "unset"), "unset");
    // A stored level beyond the range reads back as 9, so Read holds the level at no more than 9
    // (42 gives 9).
    profile::WriteInteger(file, "explo", "level", 42);
    EXPECT_EQ(ExploSettings::Read(file).add.level, 9);
}

// Traced cases on a 1280x800 screen: the 200x200 place at the origin gives a centred 760x480
// window ((1280-760)/2 = 260, (800-480)/2 = 160); a place that fits is kept; an off-screen place
// keeps its size and moves until its far edges meet the screen's (1280-700 = 580, 800-500 = 300);
// a too-small size grows to the minimums while keeping its corner; an oversized place is cut to
// the screen at 0,0.
TEST(ViewerSettingsTest, SavedPlaceIsBroughtOntoTheScreen) {
    const Geometry screen{0, 0, 1280, 800};
    struct Case {
        const char* what;
        Geometry saved, expected;
    } cases[] = {
        {"never saved", {0, 0, 200, 200}, {260, 160, 760, 480}},
        {"fits", {100, 50, 700, 500}, {100, 50, 700, 500}},
        {"off-screen after a monitor change", {3000, 1200, 700, 500}, {580, 300, 700, 500}},
        {"too small", {10, 10, 100, 250}, {10, 10, kMinWidth, kMinHeight}},
        {"larger than the screen", {-50, -50, 4000, 3000}, {0, 0, 1280, 800}},
    };
    for (const Case& c : cases) {
        const Geometry g = ClampToScreen(c.saved, screen);
        // The Geometry values are compared as vectors, so a failure prints all four numbers
        // together with the case's label.
        EXPECT_EQ((std::vector<int>{g.left, g.top, g.width, g.height}),
                  (std::vector<int>{c.expected.left, c.expected.top, c.expected.width, c.expected.height}))
            << c.what;
    }
}

// Eleven adds keep only the nine latest, a11 down to a3. The upper-case a5 matches the stored a5
// without regard to case, so that entry is dropped and the new spelling goes on top. The list
// stays at nine, and a3 survives in the last place.
TEST(RecentArchivesTest, NineAtMostMostRecentFirstEachOnce) {
    test::TempDir dir;
    RecentArchives mru(dir / "vortipak.ini");
    for (int i = 1; i <= 11; ++i) mru.Add("C:\\a" + std::to_string(i) + ".zip");
    mru.Add("");            // a cancelled open adds nothing
    mru.Add("c:\\A5.ZIP");  // the same file, other case: moves to the top once
    mru.Save();
    RecentArchives back(dir / "vortipak.ini");
    back.Load();
    // Save followed by Load on the same ini file keeps the order of the entries.
    ASSERT_EQ(back.Items().size(), RecentArchives::kMaxItems);
    EXPECT_EQ(back.Items()[0], "c:\\A5.ZIP");
    EXPECT_EQ(back.Items()[1], "C:\\a11.zip");
    EXPECT_EQ(back.Items()[8], "C:\\a3.zip");
    // The old lower-case spelling of a5 must not remain anywhere in the list.
    EXPECT_EQ(std::count(back.Items().begin(), back.Items().end(), "C:\\a5.zip"), 0);
}

TEST(DialogRulesTest, NewArchiveName) {
    struct Case {
        std::string folder, name, full;
    } cases[] = {
        {"D:\\save", "report.txt", "D:\\save\\report.zip"},
        {"D:\\save\\", "New", "D:\\save\\New.zip"},
        {"C:\\", "a.b.c", "C:\\a.b.zip"},
        {"C:\\", "", ""},  // OK stays disabled
        {"C:\\", ".profile", "C:\\.profile.zip"},
    };
    for (const Case& c : cases) EXPECT_EQ(NewArchiveName(c.folder, c.name), c.full) << c.name;
}

// Letters, digits, the path characters and the listed punctuation are accepted, along with the
// control codes 8 and 13. A non-ASCII letter and each symbol in the second list are refused.
TEST(DialogRulesTest, ExtractFolderKeys) {
    for (char32_t key : {U'a', U'Z', U'5', U'\\', U':', U'.', U'_', U'~', U' ', U'!', U'#', U'$', U'&', U'*',
                         U'-', U'@', char32_t(8), char32_t(13)})
        EXPECT_TRUE(ExtractFolderKeyAccepted(key)) << int(key);
    for (char32_t key : {U'é', U'"', U'%', U'\'', U'(', U')', U'+', U',', U'/', U';', U'<',
                         U'=', U'>', U'?', U'[',  U']', U'^', U'`', U'{', U'|', U'}'})
        EXPECT_FALSE(ExtractFolderKeyAccepted(key)) << int(key);
}

// An empty first entry gives Nothing whatever the second holds. A 256-character pair gives TooLong
// even though both entries match, so the accepted length is below 256.
TEST(DialogRulesTest, PasswordEntry) {
    const std::string tooLong(256, 'x');
    struct Case {
        std::string first, second;
        PasswordEntry result;
    } cases[] = {
        {"", "", PasswordEntry::Nothing},           {"", "x", PasswordEntry::Nothing},
        {"abc", "abd", PasswordEntry::Mismatch},    {"abc", "abc", PasswordEntry::Accept},
        {tooLong, tooLong, PasswordEntry::TooLong},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckPasswordEntry(c.first, c.second), c.result) << c.first.size();
}

// A file name passes when its folder exists, even if the file itself does not (none.txt). A
// missing folder fails, and so does an empty spec. The C: drive is the host folder returned by
// DriveHost.
TEST(DialogRulesTest, AddSpecUsable) {
    test::TestInstallation install;
    test::WriteHostFile(install.DriveHost('C') + "/data/one.txt", "1");
    struct Case {
        std::string spec;
        bool usable;
    } cases[] = {
        {"C:\\data\\*.*", true},
        {"C:\\data\\one.txt", true},
        {"C:\\data\\none.txt", true},
        {"C:\\missing\\*.*", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AddSpecUsable(c.spec), c.usable) << c.spec;
}

// Each test gets a fresh temporary folder holding the config and data trees and the registry ini,
// and Make hands all of them to a new ShellAssociation.
class ShellAssociationTest : public ::testing::Test {
  protected:
    std::string MimeApps() const { return dir_ / "config/mimeapps.list"; }
    ShellAssociation Make() { return ShellAssociation(dir_ / "config", dir_ / "data", {}, registry_); }
    std::string DefaultFor(const char* type) const {
        return profile::ReadString(MimeApps(), "Default Applications", type, "");
    }
    test::TempDir dir_;
    // registry_ is initialised from dir_, so it must stay declared after dir_.
    RegistryStore registry_{dir_ / "registry.ini"};
};

// The prior zip handler's desktop entry supplies the display name. MakeDefault sets both zip MIME
// types to kDesktopId, writes its desktop file and sets the .zip class in the registry store.
// Remove restores the remembered handler for both types, including x-zip-compressed, which had no
// entry before. It deletes the desktop file, clears the class and leaves text/plain as it was.
TEST_F(ShellAssociationTest, TickingRemembersThePreviousHandlerAndUntickingGivesItBack) {
    test::WriteHostFile(
        MimeApps(),
        "[Default Applications]\napplication/zip=other-archiver.desktop\ntext/plain=ed.desktop\n");
    test::WriteHostFile(dir_ / "data/applications/other-archiver.desktop",
                        "[Desktop Entry]\nName=Other Archiver\n");
    ShellAssociation shell = Make();
    EXPECT_FALSE(shell.IsDefault());
    EXPECT_EQ(shell.CurrentDefaultName(), "Other Archiver");
    std::string problem;
    ASSERT_TRUE(shell.MakeDefault("/opt/vpk/vortipak", " Open with VORTIPAK", problem)) << problem;
    EXPECT_TRUE(shell.IsDefault());
    EXPECT_EQ(DefaultFor("application/x-zip-compressed"), ShellAssociation::kDesktopId);
    EXPECT_TRUE(test::HostExists(dir_ / "data/applications/vortipak-viewer.desktop"));
    EXPECT_EQ(registry_.ReadString(Hive::ClassesRoot, ".zip", ""), "VORTIPAK");

    shell.Remove();
    EXPECT_FALSE(shell.IsDefault());
    EXPECT_EQ(DefaultFor("application/zip"), "other-archiver.desktop");
    EXPECT_EQ(DefaultFor("application/x-zip-compressed"), "other-archiver.desktop");
    EXPECT_EQ(DefaultFor("text/plain"), "ed.desktop");
    EXPECT_FALSE(test::HostExists(dir_ / "data/applications/vortipak-viewer.desktop"));
    EXPECT_EQ(registry_.ReadString(Hive::ClassesRoot, ".zip", ""), "");
}

// Remove only undoes its own entry: once application/zip names another desktop file, IsDefault is
// false and Remove leaves that entry in place.
TEST_F(ShellAssociationTest, UntickingNeverRemovesAnotherProgramsAssociation) {
    ShellAssociation shell = Make();
    std::string problem;
    ASSERT_TRUE(shell.MakeDefault("/opt/vpk/vortipak", "Open with VORTIPAK", problem));
    // Another program takes the default meanwhile.
    profile::WriteString(MimeApps(), "Default Applications", "application/zip", "newer.desktop");
    EXPECT_FALSE(shell.IsDefault());
    shell.Remove();
    EXPECT_EQ(DefaultFor("application/zip"), "newer.desktop");
}

}  // namespace
}  // namespace vpk::viewer
