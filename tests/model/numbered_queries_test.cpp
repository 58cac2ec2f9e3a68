#include "model/numbered_queries.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

#include "model/exclusion_value.h"
#include "model/path_routines.h"
#include "model/profile_section.h"
#include "model_fixture.h"
#include "platform/platform_error.h"
#include "platform/profile_file.h"

namespace vpk {
namespace {

using test::ModelTest;
using test::TestTree;

// Each number becomes a section with a non-empty data key, so every number in the set counts as
// used; the [general] section shows that a named section is never counted.
std::string SettingsWithQueries(const std::set<int>& used) {
    std::string ini = "[general]\nlang=French\n";
    for (int n : used) ini += "[" + std::to_string(n) + "]\ndata=C:\\Q" + std::to_string(n) + "\\\narch=Q\n";
    return ini;
}

class NumberedQueriesTest : public ModelTest {
  protected:
    // A new NumberedQueries is built from Settings() on every call, so each check reads the
    // settings file as the previous step left it.
    NumberedQueries Queries() const { return NumberedQueries(Settings()); }
};

// Worked case "gap at 3": with {1,2,4,5} used, the first free number is 3 and the last used is 5.
// The next used number after 2 is 4, and the previous used number before 4 is 2. The "all used"
// case fills 1 to 151, and FirstFreeSection then gives 151. In the "none" and "only 1" cases, a
// scan that finds nothing is expected to give 1.
TEST_F(NumberedQueriesTest, NumberScans) {
    std::set<int> all;
    for (int n = 1; n <= 151; ++n) all.insert(n);
    struct Case {
        const char* what;
        std::string ini;
        int firstFree, lastUsed;
        int nextFrom, next, previousFrom, previous;
    } cases[] = {
        {"gap at 3", SettingsWithQueries({1, 2, 4, 5}), 3, 5, 2, 4, 4, 2},
        {"all used", SettingsWithQueries(all), 151, 151, 150, 151, 151, 150},
        {"only 1", SettingsWithQueries({1}), 2, 1, 1, 1, 2, 1},
        {"none", "", 1, 1, 1, 1, 5, 1},
        {"holes far apart", SettingsWithQueries({7, 150}), 1, 150, 7, 150, 150, 7},
        // Keys without "data" do not make a query.
        {"empty data is free", SettingsWithQueries({1, 3}) + "[2]\ndata=\narch=Old\nlevel=9\n", 2, 3, 1, 3, 3,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.ini);
        EXPECT_EQ(Queries().FirstFreeSection(), c.firstFree);
        // Only the case that fills all 151 numbers leaves no free section.
        EXPECT_EQ(Queries().HasFreeSection(), c.what != std::string("all used"));
        EXPECT_EQ(Queries().LastUsedSection(), c.lastUsed);
        EXPECT_EQ(Queries().NextUsedSection(c.nextFrom), c.next);
        EXPECT_EQ(Queries().PreviousUsedSection(c.previousFrom), c.previous);
    }
}

// Deleting section 3 removes the section and also the "3" key of [RunService], and leaves the "4"
// key alone. The freed number then becomes the first free one.
TEST_F(NumberedQueriesTest, DeleteLeavesAGapThatTheNextQueryTakes) {
    WriteSettings(SettingsWithQueries({1, 2, 3, 4, 5}) + "[RunService]\n3=line three\n4=line four\n");
    Queries().DeleteSectionNumber(3);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Queries().IsSectionUsed(n), n != 3) << n;
    EXPECT_FALSE(profile::SectionExists(Settings(), "3"));
    EXPECT_EQ(profile::ReadKeys(Settings(), "RunService"), std::vector<std::string>{"4"});
    EXPECT_EQ(Queries().FirstFreeSection(), 3);
}

// Every key is written in a fixed order, even one the record leaves unset. The exclusions are
// joined, each with a leading bar. The third argument goes to general/timeoutsec, and the schedule
// line goes to [RunService] under the section number.
TEST_F(NumberedQueriesTest, WriteUsesTheWizardKeyOrderAndKeepsUnknownKeys) {
    QueryRecord q;
    q.data = "C:\\DATA\\";
    q.arch = "Compta";
    q.dest = "A:\\";
    q.scheduleLine = "1111111 12:30 7";
    q.exclu = {"*.tmp", "*.bak"};
    Queries().WriteSectionNumber(4, q, 35);
    // There are 31 keys in all; the write in ValuesThatCannotBeStoredAsTheyAre checks this same
    // count.
    const std::vector<std::string> order = {
        "data",     "filter",  "arch",   "dest",    "sfx",    "date",    "subdir",    "storepath",
        "pass",     "update",  "level",  "maxfile", "note",   "qw95",    "autoclose", "eject",
        "spath",    "runfile", "scmd",   "msgsfx",  "smsg",   "iboxmsg", "stitre",    "iconame",
        "icoIndex", "sow",     "endmsg", "autorun", "chglst", "exclu",   "crypt"};
    EXPECT_EQ(profile::ReadKeys(Settings(), "4"), order);
    EXPECT_EQ(profile::ReadString(Settings(), "4", "exclu"), "|*.tmp|*.bak");
    EXPECT_EQ(profile::ReadString(Settings(), "general", "timeoutsec"), "35");
    EXPECT_EQ(profile::ReadString(Settings(), "RunService", "4"), "1111111 12:30 7");

    // Rewriting: a key the wizard does not know stays; scheduling off removes the line.
    profile::WriteString(Settings(), "4", "custom", "keep me");
    q.scheduleLine.clear();
    q.arch = "Compta2";
    Queries().WriteSectionNumber(4, q, 35);
    EXPECT_EQ(profile::ReadString(Settings(), "4", "custom"), "keep me");
    EXPECT_EQ(profile::ReadString(Settings(), "4", "arch"), "Compta2");
    EXPECT_TRUE(profile::ReadKeys(Settings(), "RunService").empty());
}

// Only the value aes256 selects AES, matched in any case. A missing, empty or zipcrypto value
// reads as false for both readers. A write stores either "aes256" or "zipcrypto", never an empty
// value.
TEST_F(NumberedQueriesTest, CipherKeyAbsentMeansTheTraditionalCipher) {
    const QueryTexts texts{"Auto-extraction", "Demander"};
    struct Case {
        const char* line;  // the "crypt" line of the section, or none
        bool aes;
    };
    const Case cases[] = {{"", false},
                          {"crypt=aes256\n", true},
                          {"crypt=AES256\n", true},
                          {"crypt=zipcrypto\n", false},
                          {"crypt=\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WriteSettings(std::string("[9]\ndata=C:\\DATA\\\npass=1\n") + c.line);
        for (const auto reader : {QueryReader::Wizard, QueryReader::Backup})
            EXPECT_EQ(Queries().ReadSectionNumber(9, reader, texts).aes256, c.aes);
    }
    for (const bool aes : {true, false}) {
        QueryRecord q;
        q.data = "C:\\DATA\\";
        q.pass = true;
        q.aes256 = aes;
        Queries().WriteSectionNumber(4, q, 20);
        EXPECT_EQ(profile::ReadString(Settings(), "4", "crypt"), aes ? "aes256" : "zipcrypto");
        EXPECT_EQ(Queries().ReadSectionNumber(4, QueryReader::Backup, texts).aes256, aes);
    }
}

// Only data is stored here, so every other field comes from the reader's defaults. The Wizard
// takes dest from the HistoryCfgDir "last" key, while the Backup reader uses C:\. Only the Backup
// reader falls back to "NoName", to the first text for stitre and to icon index 9999.
TEST_F(NumberedQueriesTest, MissingKeysTakeEachReadersDefaults) {
    WriteSettings("[9]\ndata=C:\\DATA\\\n[HistoryCfgDir]\nn0=E:\\SAVE\\\nlast=E:\\SAVE\\\n");
    const QueryTexts texts{"Auto-extraction", "Demander"};
    const QueryRecord w = Queries().ReadSectionNumber(9, QueryReader::Wizard, texts);
    const QueryRecord b = Queries().ReadSectionNumber(9, QueryReader::Backup, texts);
    struct Case {
        const char* key;
        std::string wizard, backup;
    } cases[] = {
        {"filter", w.filter, b.filter},
        {"arch", w.arch, b.arch},
        {"dest", w.dest, b.dest},
        {"stitre", w.stitre, b.stitre},
        {"spath", w.spath, b.spath},
        {"iconame", w.iconame, b.iconame},
        {"icoIndex", std::to_string(w.icoIndex), std::to_string(b.icoIndex)},
        {"level/maxfile/iboxmsg", std::to_string(w.level * 100 + w.maxfile * 10 + w.iboxmsg),
         std::to_string(b.level * 100 + b.maxfile * 10 + b.iboxmsg)},
    };
    const std::string icons = ProgramFolder() + "icones.dll";
    const std::pair<std::string, std::string> expected[] = {
        {"*.*", "*.*"},   {"", "NoName"}, {"E:\\SAVE\\", "C:\\"}, {"", "Auto-extraction"},
        {"C:\\", "C:\\"}, {icons, ""},    {"0", "9999"},          {"151", "151"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].wizard, expected[i].first) << cases[i].key;
        EXPECT_EQ(cases[i].backup, expected[i].second) << cases[i].key;
    }
    for (const QueryRecord* q : {&w, &b}) {
        EXPECT_TRUE(q->subdir && q->storepath && q->update && q->date && q->eject && q->autoclose &&
                    q->endmsg);
        EXPECT_FALSE(q->sfx || q->pass || q->qw95 || q->msgsfx || q->sow || q->autorun || q->chglst ||
                     q->runfile);
        EXPECT_TRUE(q->note.empty() && q->smsg.empty() && q->scmd.empty() && q->exclu.empty());
        EXPECT_TRUE(q->scheduleLine.empty());
    }
    // Defaults have icoIndex 9999 and sfx off, and this case gives an effective index of 0;
    // compare the sfx case in StoredValuesAndBadNumbers, which gives 1.
    EXPECT_EQ(EffectiveIconIndex(b), 0);
}

// "0x0C" is read as hexadecimal 12. An empty icoIndex gives 9999. The 1500-character note comes
// back cut to 1023 characters, and "|ab|b" splits on the bars into {"ab","b"}.
TEST_F(NumberedQueriesTest, StoredValuesAndBadNumbers) {
    const std::string longNote(1500, 'n');
    WriteSettings(
        "[2]\ndata=C:\\DATA\\\ndest=a:\\backups\\\nlevel=fast\nmaxfile=0x0C\nsfx=2\ndate=0\n"
        "subdir=yes\nicoIndex=\nnote=" +
        longNote + "\nexclu=|ab|b\n[RunService]\n2=sched\n");
    const QueryRecord b = Queries().ReadSectionNumber(2, QueryReader::Backup);
    EXPECT_EQ(b.dest, "A:\\BACKUPS\\");  // the backup program upper-cases the destination
    EXPECT_EQ(b.level, 1);               // not a number: the default
    EXPECT_EQ(b.maxfile, 12);
    EXPECT_TRUE(b.sfx);  // any value other than 0 is set
    EXPECT_FALSE(b.date);
    EXPECT_TRUE(b.subdir);  // not a number: the default
    EXPECT_EQ(b.icoIndex, 9999);
    EXPECT_EQ(EffectiveIconIndex(b), 1);  // self-extracting
    EXPECT_EQ(b.note, std::string(1023, 'n'));
    EXPECT_EQ(b.exclu, (std::vector<std::string>{"ab", "b"}));
    EXPECT_EQ(b.scheduleLine, "sched");
    const QueryRecord w = Queries().ReadSectionNumber(2, QueryReader::Wizard);
    EXPECT_EQ(w.dest, "a:\\backups\\");
}

// The spath text in parentheses equals the second text, so it is stored as "><" and read back
// without the parentheses. With storepath set, the relative scmd is stored behind the last folder
// name of data (DATA), and the Wizard reads it back upper-cased and relative.
TEST_F(NumberedQueriesTest, WizardConversionsOfSpathAndScmd) {
    TestTree(OnC("DATA/Tools"), {{"setup.exe", "MZ"}});
    const QueryTexts texts{"", "Demander le dossier"};
    QueryRecord q;
    q.data = "C:\\DATA\\";
    q.spath = "(Demander le dossier)";
    q.runfile = true;
    q.scmd = "Tools\\setup.exe";
    Queries().WriteSectionNumber(1, q, 20, texts);
    EXPECT_EQ(profile::ReadString(Settings(), "1", "spath"), "><");
    EXPECT_EQ(profile::ReadString(Settings(), "1", "scmd"), "DATA\\Tools\\setup.exe");
    QueryRecord back = Queries().ReadSectionNumber(1, QueryReader::Wizard, texts);
    EXPECT_EQ(back.spath, "Demander le dossier");
    EXPECT_EQ(back.scmd, "TOOLS\\SETUP.EXE");
    EXPECT_TRUE(back.runfile);
    // The backup program passes "><" on unchanged.
    EXPECT_EQ(Queries().ReadSectionNumber(1, QueryReader::Backup, texts).spath, "><");

    // Without stored paths the name is stored alone and reads back whole.
    q.storepath = false;
    q.scmd = "readme.txt";
    Queries().WriteSectionNumber(1, q, 20, texts);
    EXPECT_EQ(profile::ReadString(Settings(), "1", "scmd"), "readme.txt");
    back = Queries().ReadSectionNumber(1, QueryReader::Wizard, texts);
    EXPECT_EQ(back.scmd, "README.TXT");
    // runfile is read back as false when scmd names no file in the query folder, even though the
    // record had it set.
    EXPECT_FALSE(back.runfile);  // no such file in the query folder

    // Not ticked: an empty value.
    q.runfile = false;
    Queries().WriteSectionNumber(1, q, 20, texts);
    EXPECT_EQ(profile::ReadString(Settings(), "1", "scmd"), "");
}

// Every stored form, whether it has folders, a "><" prefix or a foreign folder, is shown as its
// upper-cased file name alone, and an empty value stays empty.
TEST(ScmdShownTest, Forms) {
    struct Case {
        const char *stored, *data, *shown;
    } cases[] = {
        {"DATA\\SUB\\x.exe", "C:\\DATA\\SUB\\", "X.EXE"}, {"DATA\\x.exe", "C:\\DATA\\", "X.EXE"},
        {"OTHER\\y.exe", "C:\\DATA\\", "Y.EXE"},          {"><run.bat", "C:\\DATA\\", "RUN.BAT"},
        {"solo.exe", "C:\\DATA\\", "SOLO.EXE"},           {"", "C:\\DATA\\", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ScmdShown(c.stored, c.data), c.shown) << c.stored;
}

// Line breaks inside a value become single spaces, and breaks at either end are dropped. The total
// of 31 keys proves that no stray key was made.
TEST_F(NumberedQueriesTest, ValuesThatCannotBeStoredAsTheyAre) {
    WriteSettings("[4]\ndata=C:\\OLD\\\n");
    QueryRecord q;
    q.data = "C:\\DATA\\";
    // A comment typed on two lines is kept on one: no key of its own, no failed write half-way.
    q.note = "Compta 2026\r\nsecond line\nthird";
    q.smsg = "\nInsert disk\r";
    Queries().WriteSectionNumber(1, q, 20);
    const QueryRecord back = Queries().ReadSectionNumber(1, QueryReader::Backup);
    EXPECT_EQ(back.note, "Compta 2026 second line third");
    EXPECT_EQ(back.smsg, "Insert disk");
    EXPECT_EQ(profile::ReadKeys(Settings(), "1").size(), 31u);

    // Exclusions that would come back cut are refused before anything is written.
    const std::string before = SettingsText();
    // Each entry is 15 characters, so joined with bars the value has 120 × 16 = 1920 characters,
    // far over the 1023-character limit.
    q.exclu.assign(120, "C:\\DATA\\tmp\\*.*");
    try {
        Queries().WriteSectionNumber(4, q, 20);
        FAIL() << "an exclusion value of " << ExclusionValue(q.exclu).size() << " characters was written";
    } catch (const EValueTooLong& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("exclu"));
    }
    EXPECT_EQ(SettingsText(), before);
    // The limit counts characters: 1023 of them, an accented one among them, fit; 1024 do not.
    q.exclu = {std::string(1022, 'x') + "é"};
    EXPECT_THROW(Queries().WriteSectionNumber(4, q, 20), EValueTooLong);
    q.exclu = {std::string(1021, 'x') + "é"};
    Queries().WriteSectionNumber(4, q, 20);
    EXPECT_EQ(Queries().ReadSectionNumber(4, QueryReader::Backup).exclu, q.exclu);
}

// A folder sitting where the settings file belongs makes the write throw a PlatformError that
// names the file. Reading from that path still yields the Backup defaults.
TEST_F(NumberedQueriesTest, RefusedWriteNamesTheFile) {
    std::filesystem::create_directories(ProgramFile("vortipak.ini"));  // a folder where the file should be
    try {
        Queries().WriteSectionNumber(1, QueryRecord(), 20);
        FAIL() << "the write was not refused";
    } catch (const PlatformError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("vortipak.ini"));
    }
    // Reads of such a file give the defaults.
    EXPECT_EQ(Queries().ReadSectionNumber(1, QueryReader::Backup).arch, "NoName");
}

}  // namespace
}  // namespace vpk
