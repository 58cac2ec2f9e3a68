// Page control rules: previews, the archive name from the folder, date order, patterns, message box.
#include <gtest/gtest.h>

#include "wizard/page_controls.h"
#include "wizard_fixture.h"

namespace vpk::wizard {
namespace {

// WizardTest provides install_, Fs() and a fixed clock.
class PageControls : public test::WizardTest {};

// A drive root gives DISK_ plus its letter. A trailing backslash is ignored and a bare name is its
// own result. For the long path, "C:\" plus 60 a's plus "\" ends at 64 characters, the b's and a
// backslash at 95, so the first 100 characters end with five c's.
TEST(ArchiveName, FromTheFolderBox) {
    const std::string longPath =
        "C:\\" + std::string(60, 'a') + "\\" + std::string(30, 'b') + "\\" + std::string(30, 'c');
    const struct {
        std::string folder, name;
    } rows[] = {
        {"D:\\", "DISK_D"},
        {"C:\\Users\\Ann\\Work", "Work"},
        {"C:\\Users\\Ann\\Work\\", "Work"},
        {"Work", "Work"},
        {"", ""},
        // Only the first 100 characters count.
        {longPath, "ccccc"},
    };
    for (const auto& row : rows) EXPECT_EQ(ArchiveNameFromFolder(row.folder), row.name) << row.folder;
}

// DatePreview's first flag enables the preview and its second chooses day before month. The
// captions place that preview between the given prefix and suffix.
TEST_F(PageControls, PreviewsAndDateOrder) {
    // The fixture's clock stands at 3 July.
    EXPECT_EQ(DatePreview(true, true), "0307");
    EXPECT_EQ(DatePreview(true, false), "0703");
    EXPECT_EQ(DatePreview(false, true), "");
    EXPECT_EQ(DayMonthCaption("Day-month (", ")"), "Day-month (0307)");
    EXPECT_EQ(MonthDayCaption("Month-day (", ")"), "Month-day (0703)");
    // DestinationPreview joins the folder, the date prefix and the name with .Zip, or with .Exe
    // when sfx is set. The date is left out when q.date is false, and an empty name returns the
    // third argument as it stands.
    QueryRecord q;
    q.dest = "D:\\Save";
    q.arch = "Work";
    EXPECT_EQ(DestinationPreview(q, true, "000002"), "D:\\Save\\0307Work.Zip");
    q.sfx = true;
    q.date = false;
    EXPECT_EQ(DestinationPreview(q, true, "000002"), "D:\\Save\\Work.Exe");
    q.arch.clear();
    EXPECT_EQ(DestinationPreview(q, true, "000002"), "000002");
    test::TestTree(install_.DriveHost('C'), {{"Work/a.txt", "a"}});
    // FolderPreview joins the folder and mask only when the folder exists; otherwise it returns
    // the third argument.
    EXPECT_EQ(FolderPreview("C:\\Work", "*.txt", "000001"), "C:\\Work\\*.txt");
    EXPECT_EQ(FolderPreview("C:\\Missing", "*.*", "000001"), "000001");
}

// For icones.dll, with or without the program folder, the picture is icones\<index>.png under the
// program folder, or generic.png when that index has none. An existing .ico file is its own
// picture, while a missing one falls back to the icon set at its index.
TEST_F(PageControls, IconPicturesComeFromTheIconSet) {
    const std::string prog = Fs().ToVirtual(install_.ProgramHost()) + "\\";
    test::TestTree(install_.ProgramHost(),
                   {{"icones/0.png", "p"}, {"icones/3.png", "p"}, {"icones/generic.png", "g"}});
    test::TestTree(install_.DriveHost('C'), {{"pics/mine.ico", "i"}});
    const struct {
        std::string file;
        int index;
        std::string picture;
    } rows[] = {
        {prog + "icones.dll", 3, prog + "icones\\3.png"},
        {"icones.dll", 0, prog + "icones\\0.png"},
        {prog + "icones.dll", 7, prog + "icones\\generic.png"},  // no picture of its own
        {"C:\\pics\\mine.ico", 5, "C:\\pics\\mine.ico"},
        {"C:\\pics\\missing.ico", 3, prog + "icones\\3.png"},  // a missing file: the icon set
    };
    for (const auto& row : rows) EXPECT_EQ(IconPicture(row.file, row.index, prog), row.picture) << row.file;
}

// AddPattern refuses a duplicate, a blank pattern and any text containing "|". Unlike the
// extract-folder keys, a non-ASCII letter such as é is accepted here.
TEST(Patterns, AddedOnceAndNeverWithTheSeparator) {
    std::vector<std::string> list;
    EXPECT_TRUE(AddPattern(list, "*.tmp"));
    EXPECT_FALSE(AddPattern(list, "*.tmp"));
    EXPECT_FALSE(AddPattern(list, "*.a|*.b"));  // pasted text would split into two patterns
    EXPECT_FALSE(AddPattern(list, "  "));
    EXPECT_TRUE(AddPattern(list, "été*.doc"));
    EXPECT_EQ(list, (std::vector<std::string>{"*.tmp", "été*.doc"}));
    for (char32_t c : {U'a', U'Z', U'5', U'*', U'.', U'~', U'@', U'\\', U'é', char32_t(8), char32_t(13)})
        EXPECT_TRUE(PatternKeyAccepted(c)) << int(c);
    for (char32_t c : {U'|', U'/', U'?', U'<', U'"', U'%'}) EXPECT_FALSE(PatternKeyAccepted(c)) << int(c);
}

// The arguments are the current type, whether the clicked box is the OK/Esc one, and its new
// state. Ticking a box gives its type, 2 for OK/Esc and 3 for Yes/No, and unticking gives 1.
// MessageBoxBoxes maps each type back to its box.
TEST(MessageBox, TheBoxesMirrorTheType) {
    const struct {
        int type;
        bool okEsc;
        bool ticked;
        int after;
    } rows[] = {
        {2, false, true, 3},  // CbYesNo ticked while CbOkEsc was
        {3, true, true, 2},   // CbOkEsc ticked
        {2, true, false, 1},  // unticking the ticked box: OK alone
        {3, false, false, 1}, {1, true, true, 2},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MessageBoxTypeAfterClick(row.type, row.okEsc, row.ticked), row.after) << row.type;
    EXPECT_EQ(MessageBoxBoxes(1).okEsc || MessageBoxBoxes(1).yesNo, false);
    EXPECT_TRUE(MessageBoxBoxes(2).okEsc);
    EXPECT_TRUE(MessageBoxBoxes(3).yesNo);
}

// The icon index is disabled for .ico files whatever their case. RunFileRelative strips the folder
// without regard to case or a trailing backslash, and gives an empty result for a file outside it.
// PlainFileName refuses empty, blank and ".." names and names with path or wildcard characters.
TEST(Icons, RunFileAndNames) {
    EXPECT_FALSE(IconIndexEnabled("C:\\a\\b.ICO"));
    EXPECT_FALSE(IconIndexEnabled("x.ico"));
    EXPECT_TRUE(IconIndexEnabled("C:\\VPK\\icones.dll"));
    EXPECT_EQ(RunFileRelative("C:\\Data\\", "C:\\Data\\docs\\readme.txt"), "docs\\readme.txt");
    EXPECT_EQ(RunFileRelative("C:\\Data", "c:\\data\\readme.txt"), "readme.txt");
    EXPECT_EQ(RunFileRelative("C:\\Data\\", "C:\\Other\\readme.txt"), "");
    for (const char* ok : {"Docs", "my query", "été"}) EXPECT_TRUE(PlainFileName(ok)) << ok;
    for (const char* bad : {"", " ", "..", "a\\b", "a/b", "a:b", "a*", "a?", "a\"", "a<", "a>", "a|"})
        EXPECT_FALSE(PlainFileName(bad)) << bad;
}

}  // namespace
}  // namespace vpk::wizard
