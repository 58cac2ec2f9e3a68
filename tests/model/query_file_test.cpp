/*
 * Tests the query-file functions, ReadVpk, WriteVPK, WriteApplicationFolder and DeleteQueryFile,
 * together with the schedule list that lives in the settings [RunServiceVpk] section. The fixture
 * writes raw text through a host path and calls the functions with the virtual path of the same
 * file. kStoredQuery holds [divers] query keys and [add]/[exc] entries that start with "(app)",
 * which [application] PatchExeVpk expands. It also holds sections and an unknown key that the
 * wizard does not edit. The tests cover defaults for a missing file, preservation on rewrite, key
 * order, keeping the schedule list in step, and the order in which refused writes fail.
 */
#include "model/query_file.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "model/path_routines.h"
#include "model/profile_section.h"
#include "model/query_schedule_list.h"
#include "model_fixture.h"
#include "platform/platform_error.h"
#include "platform/profile_file.h"

namespace vpk {
namespace {

using test::ReadHostFile;
using test::WriteHostFile;
using ::testing::HasSubstr;

class QueryFileTest : public test::ModelTest {
  protected:
    // The Vpk folder is made up front so that a write of Compta.vpk has its parent folder.
    QueryFileTest() { std::filesystem::create_directories(ProgramFile("Vpk")); }
    std::string VpkHost() const { return ProgramFile("Vpk/Compta.vpk"); }
    // The schedule test takes substr(3) of this path, which assumes it starts with a
    // three-character drive prefix such as "C:\".
    std::string Vpk() const { return Fs().ToVirtual(VpkHost()); }
};

constexpr const char* kStoredQuery =
    "[divers]\r\n"
    "arch=Compta\r\n"
    "dest=a:\\\r\n"
    "subdir=0\r\n"
    "level=9\r\n"
    "spath=><\r\n"
    "scmd=lisezmoi.txt\r\n"
    "future=kept\r\n"
    "[add]\r\n"
    "1=(app)data\\*.*<>01\r\n"
    "2=(app)compta.ini\r\n"
    "3=E:\\EXTRA\\*.xls<>11\r\n"
    "[exc]\r\n"
    "1=(app)data\\*.tmp\r\n"
    "[application]\r\n"
    "NameExeVpk=compta.exe\r\n"
    "PatchExeVpk=C:\\COMPTA\\\r\n"
    "[RunBeforeAdd]\r\n"
    "ToRun=C:\\COMPTA\\close.exe\r\n"
    "[RunBeforeDel]\r\n"
    "ToDel=C:\\COMPTA\\tmp\\\r\n";

// A missing file gives no error, only defaults and empty lists. The Wizard's arch default here is
// "SansNom", while the numbered-section Wizard reads an empty arch.
TEST_F(QueryFileTest, MissingFileReadsAsDefaultsWithEmptyLists) {
    const QueryFileContent b = ReadVpk("C:\\VPK\\none.vpk", QueryReader::Backup, Settings());
    EXPECT_EQ(b.query.arch, "NoName");
    EXPECT_EQ(b.query.dest, "C:\\");
    EXPECT_TRUE(b.query.subdir && b.query.storepath);
    EXPECT_TRUE(b.includes.empty() && b.excludes.empty());
    EXPECT_TRUE(b.applicationFolder.empty() && b.runBeforeAdd.empty());

    WriteSettings("[HistoryCfgDir]\nn0=F:\\SAVE\\\nlast=F:\\SAVE\\\n");
    const QueryFileContent w = ReadVpk("C:\\VPK\\none.vpk", QueryReader::Wizard, Settings());
    EXPECT_EQ(w.query.arch, "SansNom");
    EXPECT_EQ(w.query.dest, "F:\\SAVE\\");
    EXPECT_EQ(w.query.iboxmsg, 1);
    EXPECT_EQ(w.query.icoIndex, 0);
    EXPECT_EQ(w.query.spath, "C:\\");
    EXPECT_EQ(w.query.iconame, ProgramFolder() + "icones.dll");
}

// FullIncludes and FullExcludes replace "(app)" with PatchExeVpk ("C:\COMPTA\") and leave other
// entries as they are. The Backup reader upper-cases dest, and stitre falls back to the first
// text.
TEST_F(QueryFileTest, ReadsEveryPartOfAStoredFile) {
    WriteHostFile(VpkHost(), kStoredQuery);
    const QueryFileContent b = ReadVpk(Vpk(), QueryReader::Backup, Settings(), {"Titre", "Demander"});
    EXPECT_EQ(b.query.arch, "Compta");
    EXPECT_EQ(b.query.dest, "A:\\");
    EXPECT_FALSE(b.query.subdir);
    EXPECT_TRUE(b.query.storepath);
    EXPECT_EQ(b.query.level, 9);
    EXPECT_EQ(b.query.spath, "><");  // query files are not converted
    EXPECT_EQ(b.query.stitre, "Titre");
    EXPECT_EQ(b.includes,
              (std::vector<std::string>{"(app)data\\*.*<>01", "(app)compta.ini", "E:\\EXTRA\\*.xls<>11"}));
    EXPECT_EQ(b.FullIncludes(), (std::vector<std::string>{"C:\\COMPTA\\data\\*.*<>01",
                                                          "C:\\COMPTA\\compta.ini", "E:\\EXTRA\\*.xls<>11"}));
    EXPECT_EQ(b.FullExcludes(), std::vector<std::string>{"C:\\COMPTA\\data\\*.tmp"});
    EXPECT_EQ(b.InitialEntryFlags(), (EntryFlags{true, false}));
    EXPECT_EQ(b.applicationName, "compta.exe");
    EXPECT_EQ(b.runBeforeAdd, "C:\\COMPTA\\close.exe");
    EXPECT_EQ(b.runBeforeDel, "C:\\COMPTA\\tmp\\");

    const QueryFileContent w = ReadVpk(Vpk(), QueryReader::Wizard, Settings(), {"Titre", "Demander"});
    EXPECT_EQ(w.query.dest, "a:\\");
    EXPECT_EQ(w.query.spath, "><");
    EXPECT_EQ(w.query.stitre, "");
    EXPECT_FALSE(w.query.runfile);  // "lisezmoi.txt" names no existing file
    EXPECT_EQ(w.query.iconame, ProgramFolder() + "icones.dll");

    // An icon file that exists is kept, also when named from the program folder.
    WriteHostFile(ProgramFile("own.ico"), "icon");
    // The icon name is kept exactly as stored, whether it is relative or absolute, once the file
    // exists.
    for (const std::string& icon : {std::string("own.ico"), ProgramFolder() + "own.ico"}) {
        profile::WriteString(Vpk(), "divers", "iconame", icon);
        EXPECT_EQ(ReadVpk(Vpk(), QueryReader::Wizard, Settings()).query.iconame, icon);
    }
}

// The Wizard does not set runfile for lisezmoi.txt, so the write skips scmd and the stored line
// remains. [add] is rewritten as a whole, so its three keys become one, and an empty exclusion
// list leaves [exc] with no keys.
TEST_F(QueryFileTest, RewriteKeepsWhatTheWizardDoesNotEdit) {
    WriteHostFile(VpkHost(), kStoredQuery);
    QueryFileContent content = ReadVpk(Vpk(), QueryReader::Wizard, Settings());
    content.query.arch = "Compta2";
    content.includes = {"(app)data\\*.*<>11"};
    content.excludes.clear();
    WriteVPK(Vpk(), content, Settings());

    const std::string text = ReadHostFile(VpkHost());
    for (const char* kept : {"[application]\r\nNameExeVpk=compta.exe\r\nPatchExeVpk=C:\\COMPTA\\\r\n",
                             "[RunBeforeAdd]\r\nToRun=C:\\COMPTA\\close.exe\r\n",
                             "[RunBeforeDel]\r\nToDel=C:\\COMPTA\\tmp\\\r\n", "future=kept\r\n",
                             "subdir=0\r\n", "scmd=lisezmoi.txt\r\n"})
        EXPECT_THAT(text, HasSubstr(kept));
    EXPECT_EQ(profile::ReadKeys(Vpk(), "add"), std::vector<std::string>{"1"});
    EXPECT_EQ(profile::ReadString(Vpk(), "add", "1"), "(app)data\\*.*<>11");
    EXPECT_TRUE(profile::ReadKeys(Vpk(), "exc").empty());
    EXPECT_EQ(profile::ReadString(Vpk(), "divers", "arch"), "Compta2");
    EXPECT_EQ(profile::ReadString(Vpk(), "divers", "spath"), "><");

    // The backup program's only write.
    WriteApplicationFolder(Vpk(), "D:\\COMPTA\\");
    EXPECT_EQ(ReadVpk(Vpk(), QueryReader::Backup, Settings()).applicationFolder, "D:\\COMPTA\\");
    EXPECT_EQ(ReadVpk(Vpk(), QueryReader::Backup, Settings()).applicationName, "compta.exe");

    // DeleteQueryFile reports true once it has removed the file.
    EXPECT_TRUE(DeleteQueryFile(Vpk()));
    EXPECT_FALSE(Fs().FileExists(Vpk()));
}

// A fresh file gets 25 [divers] keys in this order. scmd is left out while runfile is off,
// whatever scmd holds.
TEST_F(QueryFileTest, DiversKeyOrderAndScmdOnlyWhenTicked) {
    QueryFileContent content;
    content.query.runfile = false;
    content.query.scmd = "ignored.txt";
    WriteVPK(Vpk(), content, Settings());
    EXPECT_EQ(
        profile::ReadKeys(Vpk(), "divers"),
        (std::vector<std::string>{"arch",    "dest",   "sfx",     "date",      "pass",  "update", "level",
                                  "maxfile", "note",   "qw95",    "autoclose", "eject", "msgsfx", "smsg",
                                  "iboxmsg", "stitre", "iconame", "icoIndex",  "sow",   "endmsg", "runfile",
                                  "autorun", "chglst", "spath",   "crypt"}));
    content.query.runfile = true;
    content.query.scmd = "C:\\DATA\\setup.exe";
    WriteVPK(Vpk(), content, Settings());
    EXPECT_EQ(profile::ReadString(Vpk(), "divers", "scmd"), "C:\\DATA\\setup.exe");
}

// A listed line that names this file is replaced in place, matched regardless of drive letter and
// case. The same line is also stored as key "1" of the file's own [RunService] section.
TEST_F(QueryFileTest, ScheduleListFollowsTheQueryFile) {
    const std::string other = "1000000 08:00 C:\\VPK\\Vpk\\Autre.vpk";
    // The stored line names the same file on another drive letter and in other case.
    const std::string mine = "0111110 12:00 D:\\" + Vpk().substr(3);
    std::string upperMine = mine;
    // Upper-casing the whole line proves that the match ignores case.
    for (char& c : upperMine) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    WriteSettings("[RunServiceVpk]\nn0=" + other + "\nn1=" + upperMine + "\n");

    QueryFileContent content;
    content.query.scheduleLine = "0000001 23:00 " + Vpk();
    WriteVPK(Vpk(), content, Settings());
    EXPECT_EQ(ReadQueryScheduleList(Settings()),
              (std::vector<std::string>{other, content.query.scheduleLine}));
    EXPECT_EQ(profile::ReadString(Vpk(), "RunService", "1"), content.query.scheduleLine);

    content.query.scheduleLine.clear();
    WriteVPK(Vpk(), content, Settings());
    // Clearing the line removes it from the list and the keys stay numbered from n0; the file's
    // own [RunService] section is emptied.
    EXPECT_EQ(ReadQueryScheduleList(Settings()), std::vector<std::string>{other});
    EXPECT_EQ(profile::ReadKeys(Settings(), "RunServiceVpk"), std::vector<std::string>{"n0"});
    EXPECT_TRUE(profile::ReadKeys(Vpk(), "RunService").empty());

    // Scheduling on for a file not in the list appends its line.
    content.query.scheduleLine = "1111111 06:00 " + Vpk();
    WriteVPK(Vpk(), content, Settings());
    EXPECT_EQ(ReadQueryScheduleList(Settings()),
              (std::vector<std::string>{other, content.query.scheduleLine}));
    // Deleting the query file leaves its line.
    DeleteQueryFile(Vpk());
    EXPECT_EQ(ReadQueryScheduleList(Settings()).size(), 2u);
}

// The hand-written numbering has gaps (n0, n2, n10) and an empty n3. Reading skips the empty line,
// and the update rewrites the list as contiguous n0, n1 keys.
TEST_F(QueryFileTest, ScheduleListEditedByHandLosesNoLine) {
    WriteSettings(
        "[RunServiceVpk]\nn0=1000000 08:00 C:\\A.vpk\nn2=1000000 09:00 C:\\B.vpk\nn3=\n"
        "n10=1000000 10:00 C:\\C.vpk\n");
    EXPECT_EQ(ReadQueryScheduleList(Settings()).size(), 3u);
    UpdateQueryScheduleList(Settings(), "C:\\B.vpk", "");
    EXPECT_EQ(SettingsText(), "[RunServiceVpk]\nn0=1000000 08:00 C:\\A.vpk\nn1=1000000 10:00 C:\\C.vpk\n");
    // Turning off a file that is not listed leaves the file alone.
    UpdateQueryScheduleList(Settings(), "C:\\D.vpk", "");
    EXPECT_EQ(SettingsText(), "[RunServiceVpk]\nn0=1000000 08:00 C:\\A.vpk\nn1=1000000 10:00 C:\\C.vpk\n");
}

// An include of more than 1100 characters cannot be read back whole, so WriteVPK throws before
// writing, and the text stays byte-identical.
TEST_F(QueryFileTest, AnEntryTooLongToReadBackLeavesTheFileAsItWas) {
    WriteHostFile(VpkHost(), kStoredQuery);
    QueryFileContent content = ReadVpk(Vpk(), QueryReader::Wizard, Settings());
    content.includes.push_back("C:\\" + std::string(1100, 'd') + "\\*.*<>11");
    EXPECT_THROW(WriteVPK(Vpk(), content, Settings()), EValueTooLong);
    EXPECT_EQ(ReadHostFile(VpkHost()), kStoredQuery);
}

// The query file is written in full before the settings write fails. The spath check uses the
// default "(none)" so that it shows the key was actually written.
TEST_F(QueryFileTest, RefusedScheduleListWriteComesAfterTheWholeFile) {
    std::filesystem::create_directories(ProgramFile("vortipak.ini"));
    QueryFileContent content;
    content.query.arch = "Partial";
    content.query.spath = "D:\\OUT\\";
    content.includes = {"C:\\DATA\\*.*<>11"};
    content.query.scheduleLine = "1111111 06:00 " + Vpk();
    try {
        WriteVPK(Vpk(), content, Settings());
        FAIL() << "the write was not refused";
    } catch (const PlatformError& e) {
        EXPECT_THAT(e.what(), HasSubstr("vortipak.ini"));
    }
    EXPECT_EQ(profile::ReadString(Vpk(), "divers", "arch"), "Partial");
    EXPECT_EQ(profile::ReadString(Vpk(), "add", "1"), "C:\\DATA\\*.*<>11");
    EXPECT_EQ(profile::ReadString(Vpk(), "divers", "spath", "(none)"), "D:\\OUT\\");
}

}  // namespace
}  // namespace vpk
