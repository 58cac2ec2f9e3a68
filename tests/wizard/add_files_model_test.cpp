// The include and exclude lists of the add-and-exclude-files window.
#include "wizard/add_files_model.h"

#include <gtest/gtest.h>

namespace vpk::wizard {
namespace {

using Strings = std::vector<std::string>;
// In the stored forms below, the two flags print as the two digits after "<>", first field first,
// so kBoth shows as 11 and kNone as 00.
constexpr EntryFlags kBoth{true, true};
constexpr EntryFlags kNone{false, false};

// Add returns the new entry's index. Repeating the same folder and mask, even in other case, adds
// nothing and keeps the first flags: the entry stays 11 although the third Add passes kNone.
TEST(AddFilesModel, FolderAndMaskIsStoredWithTheBoxesFlagsOnce) {
    AddFilesModel m;
    EXPECT_EQ(m.Add("C:\\Docs\\", {}, "*.*", kBoth), 0);
    m.Add("C:\\Docs\\", {}, "*.*", kBoth);
    m.Add("c:\\docs\\", {}, "*.*", kNone);  // the same folder, spelt otherwise
    ASSERT_EQ(m.IncludeEntries().size(), 1u);
    EXPECT_EQ(m.IncludeEntries()[0].shown, "C:\\Docs\\*.*");
    EXPECT_EQ(m.Includes(), Strings{"C:\\Docs\\*.*<>11"});
}

// Selected files become one entry each with the flags given. SetFlags takes entry indexes and
// changes only those entries.
TEST(AddFilesModel, SelectedFilesKeepTheirOwnFlagsAndOneGainsNewOnes) {
    AddFilesModel m;
    m.Add("C:\\Docs\\", {"a.txt", "b.txt"}, "*.*", kNone);
    EXPECT_EQ(m.Includes(), (Strings{"C:\\Docs\\a.txt<>00", "C:\\Docs\\b.txt<>00"}));
    m.SetFlags({1}, EntryFlags{false, true});
    EXPECT_EQ(m.Includes(), (Strings{"C:\\Docs\\a.txt<>00", "C:\\Docs\\b.txt<>01"}));
    // The stored flags show as they are: sub-folders without paths does not tick paths.
    EXPECT_EQ(m.FlagsOf(1), (EntryFlags{false, true}));
}

TEST(AddFilesModel, FilesDifferingOnlyInCaseAreTwoEntries) {
    AddFilesModel m;
    m.Add("C:\\Docs\\", {"Report.txt", "report.txt"}, "*.*", kNone);
    m.Exclude("C:\\Docs\\", {"x.TMP", "x.tmp"}, "*.*");
    m.Exclude("c:\\DOCS\\", {"x.tmp"}, "*.*");
    EXPECT_EQ(m.IncludeEntries().size(), 2u);
    EXPECT_EQ(m.Excludes(), (Strings{"C:\\Docs\\x.TMP", "C:\\Docs\\x.tmp"}));
}

// Remove takes include indexes first, then exclude indexes. Here include 1 is B\b.txt and exclude
// 0 is the A\*.tmp mask.
TEST(AddFilesModel, RemovingKeepsShownAndStoredAligned) {
    AddFilesModel m;
    m.Add("C:\\A\\", {}, "*.*", kBoth);
    m.Add("C:\\B\\", {"b.txt"}, "*.*", kNone);
    m.Add("C:\\C\\", {}, "*.doc", EntryFlags{true, false});
    m.Exclude("C:\\A\\", {}, "*.tmp");
    m.Exclude("C:\\A\\", {"x.bak"}, "*.*");
    m.Remove({1}, {0});
    ASSERT_EQ(m.IncludeEntries().size(), 2u);
    EXPECT_EQ(m.IncludeEntries()[1].shown, "C:\\C\\*.doc");
    EXPECT_EQ(m.Includes(), (Strings{"C:\\A\\*.*<>11", "C:\\C\\*.doc<>10"}));
    EXPECT_EQ(m.Excludes(), Strings{"C:\\A\\x.bak"});
}

// Sort ignores case, putting alpha before Mid before Zeta. After sorting, Add inserts at the
// sorted place, so Beta lands at 1. Index 2 is then Mid, which Remove drops.
TEST(AddFilesModel, SortingMovesStoredFormsWithTheirEntries) {
    AddFilesModel m;
    m.Add("C:\\Zeta\\", {}, "*.*", kBoth);
    m.Add("C:\\alpha\\", {"a.txt"}, "*.*", kNone);
    m.Add("C:\\Mid\\", {}, "*.*", EntryFlags{false, true});
    m.Sort();
    EXPECT_EQ(m.Includes(), (Strings{"C:\\alpha\\a.txt<>00", "C:\\Mid\\*.*<>01", "C:\\Zeta\\*.*<>11"}));
    EXPECT_EQ(m.FlagsOf(1), (EntryFlags{false, true}));
    // New entries go to their sorted place.
    m.Add("C:\\Beta\\", {}, "*.*", EntryFlags{true, false});
    EXPECT_EQ(m.IncludeEntries()[1].stored, "C:\\Beta\\*.*<>10");
    // Removing after the sort removes the entry's own stored form.
    m.Remove({2}, {});
    EXPECT_EQ(m.Includes(), (Strings{"C:\\alpha\\a.txt<>00", "C:\\Beta\\*.*<>10", "C:\\Zeta\\*.*<>11"}));
}

// A loaded entry without "<>" takes the flags in force. At first that is the given default 10, so
// a.txt gets 10. After D\*.*<>01, b.txt gets 01.
TEST(AddFilesModel, EntriesReadWithoutFlagsKeepTheFlagsInForceBeforeThem) {
    AddFilesModel m;
    m.Load({"C:\\a.txt", "C:\\D\\*.*<>01", "C:\\b.txt"}, {"C:\\D\\*.tmp"}, EntryFlags{true, false});
    EXPECT_EQ(m.Includes(), (Strings{"C:\\a.txt<>10", "C:\\D\\*.*<>01", "C:\\b.txt<>01"}));
    m.Sort();  // the reorder changes nobody's flags
    EXPECT_EQ(m.Includes(), (Strings{"C:\\a.txt<>10", "C:\\b.txt<>01", "C:\\D\\*.*<>01"}));
    EXPECT_EQ(m.Excludes(), Strings{"C:\\D\\*.tmp"});
}

// The include hint adds a line for the flags. The exclude hint adds the note on sub-folders only
// for a mask, not for a named file.
TEST(AddFilesModel, Hints) {
    EXPECT_EQ(IncludeEntryHint("C:\\D\\*.*", EntryFlags{false, true}),
              "C:\\D\\*.*\nAVEC stockage des sous répertoires");
    EXPECT_EQ(ExcludeEntryHint("C:\\D\\x.bak"), "C:\\D\\x.bak");
    EXPECT_EQ(
        ExcludeEntryHint("C:\\D\\*.tmp"),
        "C:\\D\\*.tmp\n( L'exclusion de ces fichiers est valable pour\nle répertoire désigné ET ses sous "
        "répertoires. )");
}

}  // namespace
}  // namespace vpk::wizard
