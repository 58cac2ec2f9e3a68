// The folder chooser's figures and folder manager, on the drives of a temporary installation.
#include "wizard/folder_chooser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "model/model_fixture.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;
using wizard::FolderManager;
using wizard::FolderRefusal;

// ModelTest supplies Fs(), install_ and OnC. The manager is given the program folder as a virtual
// path with a trailing backslash, the same string Program() builds.
class FolderChooserTest : public ModelTest {
  protected:
    std::string Program() const { return Fs().ToVirtual(install_.ProgramHost()) + "\\"; }
    FolderManager manager_{Fs().ToVirtual(install_.ProgramHost()) + "\\"};
};

// Key is passed to the line builders as the text lookup. It returns the key followed by a colon,
// so each line reads key:value.
std::string Key(std::string_view key) {
    return std::string(key) + ":";
}

// With 4096-byte clusters, a zero-byte file still takes one cluster on disk. The last line is 4096
// of 40960 used bytes, that is 10%.
TEST_F(FolderChooserTest, EmptyFileTakesOneClusterOnDisk) {
    TestTree(OnC("Docs"), {{"empty.txt", ""}});
    const std::atomic<bool> stop{false};
    const TreeCount c = CountHostTree(OnC("Docs"), 4096, stop);
    EXPECT_TRUE(c.complete);
    EXPECT_EQ(c.files, 1u);
    EXPECT_EQ(c.bytes, 0u);
    EXPECT_EQ(c.onDisk, 4096u);
    VolumeFigures volume;
    volume.usedBytes = 40960;
    const auto lines = wizard::FolderLines(volume, c, Key);
    EXPECT_EQ(lines[0], "010082:1");
    EXPECT_EQ(lines[2], "010087:0");
    EXPECT_EQ(lines[3], "010088:4 096");
    EXPECT_EQ(lines[4], "010089:4 096");
    EXPECT_EQ(lines[5], "010086:10%");
}

// The link to "/" is counted as one file of 1 byte, the length of its target, taking one cluster,
// and the host tree behind it is never walked. The 5000-byte file rounds up to two clusters
// (8192). Only sub is counted as a folder, not the root. With the stop flag already set, the count
// reports itself incomplete.
TEST_F(FolderChooserTest, CountingSumsSizesAndNeverFollowsLinks) {
    TestTree(OnC("T"), {{"a.bin", std::string(5000, 'x')}, {"sub/b.bin", std::string(4096, 'y')}});
    fs::create_directory_symlink("/", OnC("T/root-link"));  // followed, it would count the host
    const std::atomic<bool> stop{false};
    const TreeCount c = CountHostTree(OnC("T"), 4096, stop);
    EXPECT_EQ(c.folders, 1u);
    EXPECT_EQ(c.files, 3u);  // the link is a small file of its own
    EXPECT_EQ(c.bytes, 5000u + 4096u + 1u);
    EXPECT_EQ(c.onDisk, 8192u + 4096u + 4096u);
    const std::atomic<bool> stopped{true};
    EXPECT_FALSE(CountHostTree(OnC("T"), 4096, stopped).complete);
}

// These figures come from the real host volume, so only relations between them are checked. The
// first drive line has eight characters after its key.
TEST_F(FolderChooserTest, VolumeFiguresOfTheHost) {
    const auto v = HostVolumeFigures(OnC(""));
    ASSERT_TRUE(v);
    EXPECT_GT(v->clusterSize, 0u);
    EXPECT_GE(v->totalBytes, v->freeBytes);
    const auto lines = wizard::DriveLines(*v, TreeCount{}, Key);
    EXPECT_EQ(lines[0].size(), std::string("010081:").size() + 8);
}

// ShareText gives the share of whole left over after part, rounded down: 25 of 100 leaves 75%, and
// 2 of 3 leaves 33%. Nothing left shows as <1%, and a zero whole gives an empty text. Grouped
// separates thousands with spaces.
TEST_F(FolderChooserTest, ShareText) {
    struct Row {
        std::uint64_t whole, part;
        const char* text;
    };
    for (const Row& r : {Row{0, 0, ""}, Row{100, 25, "75%"}, Row{100, 100, "<1%"}, Row{100, 0, "100%"},
                         Row{3, 2, "33%"}, Row{100, 250, "<1%"} /* more part than whole: held at 100 */})
        EXPECT_EQ(wizard::ShareText(r.whole, r.part), r.text) << r.whole << " " << r.part;
    EXPECT_EQ(wizard::Grouped(1234567), "1 234 567");
    EXPECT_EQ(wizard::Grouped(999), "999");
}

// ToggleTop prefixes a folder directly under a drive root with "!_" and strips the prefix on the
// second call. Its contents move with it, and the returned path has no trailing backslash.
TEST_F(FolderChooserTest, TopOfListingRoundTrip) {
    fs::create_directories(OnC("Projects/Deep"));
    std::string renamed;
    ASSERT_EQ(manager_.ToggleTop("C:\\Projects\\", &renamed), FolderRefusal::None);
    EXPECT_EQ(renamed, "C:\\!_Projects");
    EXPECT_TRUE(fs::is_directory(OnC("!_Projects/Deep")));
    ASSERT_EQ(manager_.ToggleTop(renamed, &renamed), FolderRefusal::None);
    EXPECT_EQ(renamed, "C:\\Projects");
    // A deeper folder keeps its name: refused.
    EXPECT_EQ(manager_.ToggleTop("C:\\Projects\\Deep"), FolderRefusal::Unchanged);
}

// Each refused rename must leave the folder where it was. The existence check ignores case and
// also covers files, so NOTES.TXT clashes with notes.txt.
TEST_F(FolderChooserTest, RenameAndCreateRules) {
    fs::create_directories(OnC("projects"));
    fs::create_directories(OnC("Other"));
    WriteHostFile(OnC("notes.txt"), "n");
    struct Row {
        const char* name;
        FolderRefusal expected;
    };
    for (const Row& r : {Row{"a?b", FolderRefusal::BadName}, Row{"  ", FolderRefusal::BadName},
                         Row{"..", FolderRefusal::BadName}, Row{"a|b", FolderRefusal::BadName},
                         Row{"other", FolderRefusal::Exists}, Row{"NOTES.TXT", FolderRefusal::Exists}}) {
        EXPECT_EQ(manager_.Rename("C:\\projects", r.name), r.expected) << r.name;
        EXPECT_TRUE(fs::is_directory(OnC("projects"))) << r.name;
    }
    // A change of case only is allowed.
    std::string renamed;
    // The result starts with the original spelling, so a case-only change is allowed.
    EXPECT_EQ(manager_.Rename("C:\\projects\\", "Projects", &renamed), FolderRefusal::None);
    EXPECT_TRUE(fs::is_directory(OnC("Projects")));
    EXPECT_FALSE(fs::exists(OnC("projects")));
    // The new name is reduced to its last part.
    EXPECT_EQ(manager_.Rename("C:\\Projects", "x\\Work", &renamed), FolderRefusal::None);
    EXPECT_EQ(renamed, "C:\\Work");
    // A new folder's name is checked alike.
    EXPECT_EQ(manager_.Create("C:\\Work", "a?"), FolderRefusal::BadName);
    // A path-like name is refused for a new folder.
    EXPECT_EQ(manager_.Create("C:\\Work", "..\\x"), FolderRefusal::BadName);
    EXPECT_EQ(manager_.Create("C:\\Work\\", "SansNom", &renamed), FolderRefusal::None);
    EXPECT_EQ(renamed, "C:\\Work\\SansNom");
    // Create refuses an existing name spelt in other case.
    EXPECT_EQ(manager_.Create("C:\\Work\\", "sansnom"), FolderRefusal::Exists);
}

// Protected covers drive roots with or without a backslash, Z: for the host root, the program
// folder and its parent, and the C: root reached through Z: by its host path. Each folder is tried
// for both Delete and Rename. The final check confirms the program folder is still there.
TEST_F(FolderChooserTest, DriveRootsAndTheProgramFolderAreNeverDeletedOrRenamed) {
    const std::string programParent = Fs().ToVirtual(fs::path(install_.ProgramHost()).parent_path().string());
    // C:\ seen through Z: (the host's "/") is a drive root as well.
    const std::string cThroughZ = "Z:" + std::string(Fs().ToHost("C:\\").value_or(""));
    for (const std::string& folder :
         {std::string("C:\\"), std::string("C:"), std::string("Z:\\"), Program(), programParent, cThroughZ}) {
        EXPECT_EQ(manager_.Delete(folder), FolderRefusal::Protected) << folder;
        EXPECT_EQ(manager_.Rename(folder, "Elsewhere"), FolderRefusal::Protected) << folder;
    }
    EXPECT_TRUE(fs::is_directory(install_.ProgramHost()));
}

// XDG_DATA_HOME is pointed inside the installation, so Delete moves the folder into the
// Trash/files tree there. A second Delete of the same, now missing, folder returns None.
TEST_F(FolderChooserTest, DeleteSendsTheFolderToTheTrash) {
    const std::string dataHome = install_.Root() + "/xdg-data";
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    TestTree(OnC("Old"), {{"a.txt", "a"}});
    EXPECT_EQ(manager_.Delete("C:\\Old\\"), FolderRefusal::None);
    EXPECT_FALSE(fs::exists(OnC("Old")));
    EXPECT_TRUE(fs::exists(dataHome + "/Trash/files/Old/a.txt"));
    EXPECT_EQ(manager_.Delete("C:\\Old\\"), FolderRefusal::None);  // not there: nothing to do
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace vpk::test
