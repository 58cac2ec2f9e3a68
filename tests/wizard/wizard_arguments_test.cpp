// The start-up rules for every form of the command line.
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "wizard/wizard_arguments.h"
#include "wizard_fixture.h"

namespace vpk::wizard {
namespace {

// The fixture supplies a temporary settings file and drive, so each test starts from its own
// installation.
class Arguments : public test::WizardTest {};

// Only the plain decimal forms 1 to 151 name a query; a sign, a leading zero, trailing letters,
// the empty string, 152 and 1000 are all refused.
TEST(QueryNumber, OnlyCanonicalNumbersNameAQuery) {
    for (const char* yes : {"1", "7", "42", "151"}) EXPECT_TRUE(IsCanonicalQueryNumber(yes)) << yes;
    for (const char* no : {"", "0", "007", "152", "+5", "-1", "5a", "1000"})
        EXPECT_FALSE(IsCanonicalQueryNumber(no)) << no;
}

TEST_F(Arguments, EveryFormOfTheCommandLine) {
    // Sections 2 and 5 are in use; the number rows below depend on exactly this pair.
    UseQueries({2, 5});
    test::TestTree(install_.DriveHost('C'),
                   {{"Work/a.txt", "a"}, {"Q/old.vpk", "[divers]\narch=x\n"}, {"note.txt", "n"}});
    // The list of queries is built once from the settings written above, so every row is examined
    // against the same two queries.
    const NumberedQueries queries(Settings());
    const std::string hostWork = install_.DriveHost('C') + "/Work";
    struct Row {
        std::string arg;
        WizardMode mode;
        ArgumentKind kind;
        int number;
        Page first;
        bool modVpk = false;
        std::string vpkFile = {};
        std::string folder = {};
        std::string error = {};
    } rows[] = {
        {"", WizardMode::Numbered, ArgumentKind::None, 1, paStart},
        {"C:\\Work", WizardMode::Numbered, ArgumentKind::Folder, 1, paDir, false, "", "C:\\Work\\"},
        {"C:\\Work\\", WizardMode::Numbered, ArgumentKind::Folder, 1, paDir, false, "", "C:\\Work\\"},
        // A host path from a file manager is taken in its virtual form.
        {hostWork, WizardMode::Numbered, ArgumentKind::Folder, 1, paDir, false, "", "C:\\Work\\"},
        {"5", WizardMode::Numbered, ArgumentKind::Number, 5, paChange},
        // A free number opens the nearest query in use.
        {"3", WizardMode::Numbered, ArgumentKind::Number, 5, paChange},
        {"9", WizardMode::Numbered, ArgumentKind::Number, 5, paChange},
        {"005", WizardMode::Numbered, ArgumentKind::None, 1, paStart, false, "", "", "010370"},
        {"garbage", WizardMode::Numbered, ArgumentKind::None, 1, paStart, false, "", "", "010370"},
        {"C:\\note.txt", WizardMode::Numbered, ArgumentKind::None, 1, paStart, false, "", "", "010370"},
        {"new.vpk", WizardMode::QueryFile, ArgumentKind::QueryFile, 0, paStart},
        {"MODVPK", WizardMode::QueryFile, ArgumentKind::QueryFile, 0, paStart, true},
        {"modvpk", WizardMode::QueryFile, ArgumentKind::QueryFile, 0, paStart, true},
        {"C:\\Q\\old.vpk", WizardMode::QueryFile, ArgumentKind::QueryFile, 0, paStart, true,
         "C:\\Q\\old.vpk"},
        {install_.DriveHost('C') + "/Q/old.vpk", WizardMode::QueryFile, ArgumentKind::QueryFile, 0, paStart,
         true, "C:\\Q\\old.vpk"},
        {"C:\\Q\\absent.VPK", WizardMode::QueryFile, ArgumentKind::QueryFile, 0, paStart},
    };
    // Every row is checked on every field of the result. An accepted argument carries an empty
    // error key, and a refused one falls back to a numbered start on the start page with number 1.
    // In these rows the free numbers 3 and 9 both open 5, not 2. A missing file ending in ".VPK"
    // still starts query-file mode, with no file to read and modVpk false.
    for (const Row& row : rows) {
        const WizardStart s = ExamineCommandLine(row.arg, queries);
        EXPECT_EQ(s.mode, row.mode) << row.arg;
        EXPECT_EQ(s.kind, row.kind) << row.arg;
        EXPECT_EQ(s.number, row.number) << row.arg;
        EXPECT_EQ(s.firstPage, row.first) << row.arg;
        EXPECT_EQ(s.modVpk, row.modVpk) << row.arg;
        // The file name is compared through SameText rather than ==, and the actual value is
        // printed when the check fails.
        EXPECT_TRUE(SameText(s.vpkFile, row.vpkFile)) << row.arg << " " << s.vpkFile;
        EXPECT_EQ(s.folder, row.folder) << row.arg;
        EXPECT_EQ(s.errorKey, row.error) << row.arg;
    }
}

// With no section written, the free number 1 has no query in use to open, so the session starts a
// new query numbered 1 with no error.
TEST_F(Arguments, AFreeNumberWithNoQueryInUseStartsANewQuery) {
    const WizardStart s = ExamineCommandLine("1", NumberedQueries(Settings()));
    EXPECT_EQ(s.kind, ArgumentKind::None);
    EXPECT_EQ(s.number, 1);
    EXPECT_TRUE(s.errorKey.empty());
}

TEST_F(Arguments, AFolderWhenAllNumbersAreInUseIsRefused) {
    std::string text;
    // Sections 1 to 151 fill every number, so a folder argument has no number left for its new
    // query.
    for (int n = 1; n <= 151; ++n) text += "[" + std::to_string(n) + "]\ndata=C:\\X\\\n";
    WriteSettings(text);
    test::TestTree(install_.DriveHost('C'), {{"Work/a.txt", "a"}});
    const WizardStart s = ExamineCommandLine("C:\\Work", NumberedQueries(Settings()));
    EXPECT_EQ(s.kind, ArgumentKind::None);
    // The folder is refused with a key rather than given a number, and the result kind falls back
    // to None.
    EXPECT_EQ(s.errorKey, "010371");
}

}  // namespace
}  // namespace vpk::wizard
