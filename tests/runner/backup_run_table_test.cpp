// Whole backup runs through the console mode of vortipak, one row per situation: the query, the state of
// the source and of the destination, the archive expected at the destination (or none anywhere), the
// exit status and the lines the run log must hold. A job nobody watches is judged by exactly these.
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <zlib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "console_fixture.h"
#include "platform/run_lock.h"
#include "runner/run_leftovers.h"
#include "store/permanent_password.h"

namespace vpk::test {
namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::string>>;

// Today's date prefix as the program writes it (day then month, the default).
std::string Today() {
    // localtime_r gives the local day and month, each padded to two digits. Example: 5 March
    // becomes 0503, which is the prefix the archive names below are checked against.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%02d%02d", local.tm_mday, local.tm_mon + 1);
    return prefix;
}

// Takes its argument by value so that a braced list can be sorted in place and compared with
// Files, which also sorts.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

struct Entry {
    std::string content;
    // Compared with the Encrypted flag of the archive entry in HoldsExactly.
    bool encrypted = false;
};
using Content = std::map<std::string, Entry>;  // entry name ("\" separators) → what it holds

// These declarations come before RunCase is complete so that gtest finds this PrintTo for the
// parameter and prints a failing row by its name alone.
class BackupRunTable;
struct RunCase;
void PrintTo(const RunCase& row, std::ostream* os);

struct RunCase {
    std::string name;
    std::vector<std::string> args;
    Env env;
    std::function<void(BackupRunTable&)> arrange;  // source, destination and settings before the run
    // The program's expected exit status. The rows expect 0, 1, 2 or 3.
    int exit = 0;
    std::string archive;  // "C:save/{today}Docs.zip": drive, path on it, today's date prefix; empty: none
    Content content;      // what that archive holds
    std::vector<std::string> logLines;  // in this order in the run log (other lines may come between)
    std::function<void(BackupRunTable&)> check;  // anything else the row is about
};

void PrintTo(const RunCase& row, std::ostream* os) {
    *os << row.name;
}

class BackupRunTable : public ConsoleFixture, public ::testing::WithParamInterface<RunCase> {
  public:
    void SetUp() override {
        ConsoleFixture::SetUp();
        if (IsSkipped()) return;
        TestTree(C("data"), {{"a.txt", "alpha"}, {"b/c.txt", "gamma"}});
        fs::create_directories(C("save"));
        Query("1", "C:\\data\\", "C:\\save\\", "Docs");
    }

    std::string Drive(char letter) const { return install_.DriveHost(letter); }
    std::string ProgramFolder() const { return install_.ProgramHost(); }
    using RunnerFixture::C;
    using RunnerFixture::Query;
    using RunnerFixture::Setting;
    void AddDrive(char letter, const std::string& type, std::uint64_t capacity, bool withDisk) {
        install_.AddDrive(letter, type, capacity, withDisk);
        // The drive table is read by the program from the program folder: keep Z: in it.
        const std::string table = install_.ProgramHost() + "/drives.ini";
        WriteHostFile(table, ReadHostFile(table) + "[Z]\npath=" + install_.Root() + "\n");
    }
    // No language chosen, every shipped language file beside the program.
    void UnchosenLanguage() {
        profile::WriteString(ProgramFolder() + "/vortipak.ini", "general", "lang", "");
        for (const char* file : {"french.lgn", "deutsch.lgn", "espanol.lgn", "italian.lgn"})
            WriteHostFile(ProgramFolder() + "/" + file, ReadHostFile(InstallDir() + "/" + file));
    }
    // Gives a later run a staging archive and a destination archive to work against. The ASSERT
    // makes any failure fatal, which TEST_P checks before starting the row's run.
    void FirstRun() { ASSERT_EQ(RunProgram({"1"}), 0) << Output(); }
    // Moves the modification time back by days times 24 hours. This orders old archives for
    // retention and makes source files older than their entries.
    static void Age(const std::string& host, int days) {
        fs::last_write_time(host, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
    }
    // Every file below a host folder, relative to it.
    static std::vector<std::string> Files(const std::string& host) {
        std::vector<std::string> names;
        // A folder that does not exist yields an empty list, so the no-archive checks also pass
        // where nothing was ever created.
        if (!fs::exists(host)) return names;
        for (const auto& e : fs::recursive_directory_iterator(host))
            if (!e.is_directory()) names.push_back(fs::relative(e.path(), host).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> ZipFiles(const std::string& host) {
        std::vector<std::string> zips;
        for (const auto& name : Files(host)) {
            std::string lower = name;
            for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The extension is compared in lower case, and .exe counts as well as .zip.
            if (lower.ends_with(".zip") || lower.ends_with(".exe")) zips.push_back(name);
        }
        return zips;
    }
};

::testing::AssertionResult HoldsExactly(const std::string& archive, const Content& wanted) {
    // Opens the archive through TZipEngine and indexes its entries by name, skipping names that
    // end in a backslash. Each wanted name must be present with the expected uncompressed size,
    // the CRC-32 of the expected content, and the expected encryption. Every problem is collected
    // into one message instead of stopping at the first.
    TZipEngine engine;
    engine.SetUnattended(true);
    engine.SetDLLDirectory(InstallDir());
    engine.SetZipFileName(archive);
    std::map<std::string, const ZipDirEntry*> held;
    for (const auto& e : engine.Entries())
        if (!e.name.ends_with("\\")) held[e.name] = &e;
    std::string problems;
    for (const auto& [name, entry] : wanted) {
        const auto it = held.find(name);
        if (it == held.end()) {
            problems += " missing " + name + ";";
            continue;
        }
        const auto crc =
            static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                               static_cast<uInt>(entry.content.size())));
        if (it->second->uncompressedSize != entry.content.size() || it->second->crc32 != crc)
            problems += " stale content in " + name + ";";
        if (it->second->Encrypted() != entry.encrypted) problems += " wrong encryption of " + name + ";";
        // Removing each matched name leaves only the extra entries for the loop below.
        held.erase(it);
    }
    for (const auto& [name, entry] : held) problems += " unexpected " + name + ";";
    if (problems.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << archive << ":" << problems;
}

// The archive names SetUp's tree yields: the data folder as prefix and backslashes as separators.
const Content kBoth{{"data\\a.txt", {"alpha"}}, {"data\\b\\c.txt", {"gamma"}}};

std::vector<RunCase> Cases() {
    std::vector<RunCase> cases;
    // For failing rows: no .zip or .exe anywhere on C: or in the program's Sas_Zip folder.
    auto noArchiveAnywhere = [](BackupRunTable& t) {
        EXPECT_TRUE(t.ZipFiles(t.C("")).empty());
        EXPECT_TRUE(t.ZipFiles(t.ProgramFolder() + "/Sas_Zip").empty());
    };

    // 1. A query that is not there backs up nothing.
    cases.push_back({"UndefinedQuery",
                     {"99", "/min"},
                     {},
                     nullptr,
                     1,
                     "",
                     {},
                     {"Query 99 is not defined"},
                     noArchiveAnywhere});
    cases.push_back(
        {"QueryZero", {"0"}, {}, nullptr, 1, "", {}, {"Query 0 is not defined"}, noArchiveAnywhere});
    // The language cannot be read from a damaged file: the locale's is taken.
    const Env english{{"LC_ALL", "en_US.UTF-8"}};
    // The length of 32 keeps the embedded NUL and the bytes after it, where a plain C-string
    // constructor would stop.
    cases.push_back({"DamagedSettingsFile",
                     {"1", "/min"},
                     english,
                     [](BackupRunTable& t) {
                         WriteHostFile(t.ProgramFolder() + "/vortipak.ini",
                                       std::string("[1]\ndata=C:\\data\\\n\0\x01\x02\xff[general]", 32));
                     },
                     1,
                     "",
                     {},
                     {"Cannot read vortipak.ini"},
                     [=](BackupRunTable& t) {
                         noArchiveAnywhere(t);
                         // Never rewritten by a run.
                         EXPECT_EQ(ReadHostFile(t.ProgramFolder() + "/vortipak.ini"),
                                   std::string("[1]\ndata=C:\\data\\\n\0\x01\x02\xff[general]", 32));
                     }});
    cases.push_back({"UnreadableSettingsFile",
                     {"TOUS", "/min"},
                     english,
                     [](BackupRunTable& t) {
                         // A folder under the settings file's name exists but cannot be read as a
                         // file. TOUS, which runs all queries, still stops on it.
                         fs::remove(t.ProgramFolder() + "/vortipak.ini");
                         fs::create_directory(t.ProgramFolder() + "/vortipak.ini");
                     },
                     1,
                     "",
                     {},
                     {"Cannot read vortipak.ini"},
                     noArchiveAnywhere});
    cases.push_back({"MissingQueryFile",
                     {"nosuch.vpk", "/min"},
                     {},
                     nullptr,
                     1,
                     "",
                     {},
                     {"Query file not found"},
                     noArchiveAnywhere});

    // 2. Retention counts only this query's own archives: date prefix, base name, extension, any case.
    cases.push_back({"RetentionCountsOnlyTheQuerysArchives",
                     {"1"},
                     {},
                     [](BackupRunTable& t) {
                         // The base name becomes Small and two archives are kept. Of the planted
                         // files, only 3002Small.zip and 3102SMALL.ZIP fit the pattern. Adding
                         // today's archive makes three, so the oldest of those, 3002Small.zip at 8
                         // days, is removed. 3002Small2019.zip and the note have more text after
                         // the base name and stay.
                         t.Setting("1", "arch", "Small");
                         t.Setting("1", "maxfile", "2");
                         for (auto [name, age] : {std::pair{"noteSmall-important.txt", 10},
                                                  {"3002Small2019.zip", 9},
                                                  {"3002Small.zip", 8},
                                                  {"3102SMALL.ZIP", 7}}) {
                             WriteHostFile(t.C("save/") + name, "x");
                             t.Age(t.C("save/") + name, age);
                         }
                     },
                     0,
                     "C:save/{today}Small.zip",
                     kBoth,
                     {"3002Small.zip"},
                     [](BackupRunTable& t) {
                         EXPECT_EQ(t.Files(t.C("save")),
                                   Sorted({"3002Small2019.zip", "3102SMALL.ZIP", Today() + "Small.zip",
                                           "noteSmall-important.txt"}));
                     }});

    // 3. A destination inside the source is never part of the backup.
    cases.push_back({"DestinationInsideTheSource",
                     {"1"},
                     {},
                     [](BackupRunTable& t) {
                         t.Setting("1", "dest", "C:\\data\\save\\");
                         // If this 5000-byte file were backed up, HoldsExactly would report it as
                         // unexpected.
                         WriteHostFile(t.C("data/save/3002Docs.zip"), std::string(5000, 'z'));
                     },
                     0,
                     "C:data/save/{today}Docs.zip",
                     kBoth,
                     {"inside the source"}});
    cases.push_back({"DestinationIsTheSourceFolder",
                     {"1"},
                     {},
                     [](BackupRunTable& t) {
                         // Here the destination is the source root itself, so even a file lying
                         // directly in data must be left out.
                         t.Setting("1", "dest", "C:\\data\\");
                         WriteHostFile(t.C("data/3002Docs.zip"), std::string(5000, 'z'));
                     },
                     0,
                     "C:data/{today}Docs.zip",
                     kBoth,
                     {"inside the source"}});

    // 4. Update mode: changed is "time or size differs"; files gone from the source leave the archive.
    cases.push_back({"UpdateTakesOlderFilesAndDropsDeletedOnes",
                     {"1"},
                     {},
                     [](BackupRunTable& t) {
                         // d.txt is added before the first run so that it has an entry to update.
                         // The destination copy is then removed so that an archive found there
                         // afterwards can only come from this run. Deleting a.txt means its entry
                         // must leave the archive.
                         WriteHostFile(t.C("data/d.txt"), "delta");
                         t.FirstRun();
                         fs::remove(t.C("save/" + Today() + "Docs.zip"));
                         fs::remove(t.C("data/a.txt"));
                         // A restored copy: older than the entry, other size.
                         WriteHostFile(t.C("data/b/c.txt"), "gamma, older");
                         // Aged 3 days, c.txt is older than its entry and also differs in size,
                         // and either difference counts as a change.
                         t.Age(t.C("data/b/c.txt"), 3);
                         // Same size, same 2-second slot or older: only the time tells.
                         WriteHostFile(t.C("data/d.txt"), "DELTA");
                         t.Age(t.C("data/d.txt"), 2);
                     },
                     0,
                     "C:save/{today}Docs.zip",
                     {{"data\\b\\c.txt", {"gamma, older"}}, {"data\\d.txt", {"DELTA"}}},
                     {"data\\a.txt", "1 entries removed"}});
    cases.push_back({"FailedArchiveStepCopiesNothing",
                     {"1"},
                     {},
                     [](BackupRunTable& t) {
                         t.FirstRun();
                         fs::remove(t.C("save/" + Today() + "Docs.zip"));
                         // The staging archive is replaced by 3000 bytes that are not a ZIP. The
                         // archive step then fails, and this damaged file must not reach save.
                         WriteHostFile(t.ProgramFolder() + "/Sas_Zip/Docs.zip", std::string(3000, 'q'));
                     },
                     1,
                     "",
                     {},
                     {"nothing was copied"},
                     [](BackupRunTable& t) { EXPECT_TRUE(t.Files(t.C("save")).empty()); }});

    cases.push_back({"SourceGoneCopiesYesterdaysArchiveNowhere",
                     {"1"},
                     {},
                     [](BackupRunTable& t) {
                         t.FirstRun();
                         fs::remove(t.C("save/" + Today() + "Docs.zip"));
                         // The staging archive from the first run stays in Sas_Zip. With the
                         // source renamed away, that archive must not be copied to save under
                         // today's name.
                         fs::rename(t.C("data"), t.C("moved"));
                     },
                     1,
                     "",
                     {},
                     {"does not exist: nothing was backed up"},
                     [](BackupRunTable& t) { EXPECT_TRUE(t.Files(t.C("save")).empty()); }});

    // 5. Encryption asked for and no password: no archive, no plain one either.
    cases.push_back({"PasswordUnansweredFails",
                     {"1", "/min"},
                     {},
                     [](BackupRunTable& t) {
                         t.FirstRun();
                         fs::remove(t.C("save/" + Today() + "Docs.zip"));
                         // pass=1 asks for encryption and no password is stored anywhere. The run
                         // must end with status 1 and leave save empty rather than write a plain
                         // archive.
                         t.Setting("1", "pass", "1");
                     },
                     1,
                     "",
                     {},
                     {"no password"},
                     [](BackupRunTable& t) { EXPECT_TRUE(t.Files(t.C("save")).empty()); }});
    cases.push_back({"PermanentPasswordEncryptsEveryEntry",
                     {"1", "/min"},
                     {},
                     [](BackupRunTable& t) {
                         t.FirstRun();  // a plain staging archive from before the password
                         t.Setting("1", "pass", "1");
                         // The destination archive from the first run is left in place, and
                         // afterwards today's name must hold only encrypted entries.
                         WritePermanentPassword(t.ProgramFolder() + "/vortipak.ini", "s3cret!");
                     },
                     0,
                     "C:save/{today}Docs.zip",
                     {{"data\\a.txt", {"alpha", true}}, {"data\\b\\c.txt", {"gamma", true}}},
                     {}});

    // 6. Saved somewhere else than the query says: its own status.
    cases.push_back({"NoDiskFallsBackToCWithStatus3",
                     {"1", "/min"},
                     {},
                     [](BackupRunTable& t) {
                         // B: is a removable drive added without a disk, so the archive lands at
                         // the root of C: and the run ends with status 3.
                         t.AddDrive('B', "removable", 1457664, false);
                         t.Setting("1", "dest", "B:\\");
                     },
                     3,
                     "C:{today}Docs.zip",
                     kBoth,
                     {"instead of B:\\"}});
    cases.push_back(
        {"RetentionMakesRoomBeforeTheCopy",
         {"1", "/min"},
         {},
         [](BackupRunTable& t) {
             // D: is given a capacity of 200000 and already holds 160000 bytes in two old
             // archives. maxfile 2 allows the oldest, the 100000-byte 3002Docs.zip, to go before
             // the new archive holding the 60000-byte noise.bin is copied, leaving 3102Docs.zip
             // and today's.
             t.AddDrive('D', "fixed", 200000, true);
             t.Setting("1", "dest", "D:\\save\\");
             t.Setting("1", "maxfile", "2");
             t.Setting("1", "level", "0");
             WriteHostFile(t.C("data/noise.bin"), std::string(60000, 'n'));
             WriteHostFile(t.Drive('D') + "/save/3002Docs.zip", std::string(100000, 'o'));
             t.Age(t.Drive('D') + "/save/3002Docs.zip", 5);
             WriteHostFile(t.Drive('D') + "/save/3102Docs.zip", std::string(60000, 'p'));
             t.Age(t.Drive('D') + "/save/3102Docs.zip", 4);
         },
         0,
         "D:save/{today}Docs.zip",
         {{"data\\a.txt", {"alpha"}},
          {"data\\b\\c.txt", {"gamma"}},
          {"data\\noise.bin", {std::string(60000, 'n')}}},
         {"3002Docs.zip"},
         [](BackupRunTable& t) {
             EXPECT_EQ(t.Files(t.Drive('D') + "/save"), Sorted({"3102Docs.zip", Today() + "Docs.zip"}));
         }});

    // 7. A file that cannot be read is named, and the run says it completed without it.
    cases.push_back({"UnreadableFileIsNamedAndWarned",
                     {"1"},
                     {},
                     [](BackupRunTable& t) {
                         // A socket lists like a file and cannot be opened, even by root.
                         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                         sockaddr_un address{};
                         address.sun_family = AF_UNIX;
                         const std::string path = t.C("data/b/listener");
                         // snprintf cuts a path longer than sun_path short instead of writing past
                         // it.
                         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
                         // The socket file stays on disk after close, which is what the row needs.
                         // A failure here is fatal, and TEST_P then returns before the run.
                         ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                         ::close(s);
                     },
                     3,
                     "C:save/{today}Docs.zip",
                     kBoth,
                     {"listener", "Completed with 1 files skipped"}});

    // 8. All queries: one line per query, and the most serious outcome is the status.
    auto threeQueries = [](BackupRunTable& t) {
        // Query 2's source does not exist, and query 3 asks for a password it cannot get. So the
        // outcomes are done, skipped and failed, and the failure gives status 1.
        t.Query("2", "C:\\gone\\", "C:\\save\\", "Gone");
        t.Query("3", "C:\\data\\", "C:\\save\\", "Secret", {{"pass", "1"}});
    };
    cases.push_back({"AllQueriesReportEachQuery",
                     {"TOUS", "/min"},
                     {},
                     threeQueries,
                     1,
                     "C:save/{today}Docs.zip",
                     kBoth,
                     {"Query 1: done", "Query 2: skipped, its source folder C:\\gone\\", "Query 3: failed"}});
    // With a skip as the worst outcome, the status is 3.
    cases.push_back({"AllQueriesWithASkippedOneWarn",
                     {"TOUS", "/min"},
                     {},
                     [](BackupRunTable& t) { t.Query("2", "C:\\gone\\", "C:\\save\\", "Gone"); },
                     3,
                     "C:save/{today}Docs.zip",
                     kBoth,
                     {"Query 1: done", "Query 2: skipped"}});

    // 9. Leftovers of a killed run go; a file the run system did not make stays.
    cases.push_back(
        {"LeftoversOfAKilledRunAreRemoved",
         {"1"},
         {},
         [](BackupRunTable& t) {
             // The rows expect vpk1A2B.tmp and vpkC0DE.tmp to be removed and the two vpk-*.tmp
             // files to be kept.
             WriteHostFile(t.ProgramFolder() + "/Sas_Zip/vpk1A2B.tmp", "half an archive");
             WriteHostFile(t.ProgramFolder() + "/Sas_Zip/vpk-notes.tmp", "the user's");
             WriteHostFile(t.C("save/vpk-mine.tmp"), "the user's");
             // A copy to the destination was under way when the run was killed.
             const std::string copyLeftover = t.C("save/vpkC0DE.tmp");
             RecordCopyUnderWay(Fs().ToVirtual(t.ProgramFolder()) + "\\Sas_Zip\\", "C:\\save\\");
             WriteHostFile(copyLeftover, "half a copy");
         },
         0,
         "C:save/{today}Docs.zip",
         kBoth,
         {"vpk1A2B.tmp", "vpkC0DE.tmp"},
         [](BackupRunTable& t) {
             // The staging folder ends up holding only the run's Docs.zip and the file the run
             // system did not make.
             EXPECT_EQ(t.Files(t.ProgramFolder() + "/Sas_Zip"), Sorted({"Docs.zip", "vpk-notes.tmp"}));
             EXPECT_EQ(t.Files(t.C("save")), Sorted({Today() + "Docs.zip", "vpk-mine.tmp"}));
         }});

    // 10. No language chosen: the locale's among those shipped; a chosen one always wins.
    cases.push_back({"LocaleLanguageWhenNoneChosen",
                     {"1"},
                     {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "de_DE.UTF-8"}},
                     [](BackupRunTable& t) { t.UnchosenLanguage(); },
                     0,
                     "C:save/{today}Docs.zip",
                     kBoth,
                     {"Ende der Sicherung"}});
    // LC_ALL says German, but the lang setting of English is what the log must follow.
    cases.push_back({"ChosenLanguageWins",
                     {"1"},
                     {{"LC_ALL", "de_DE.UTF-8"}},
                     [](BackupRunTable& t) {
                         t.UnchosenLanguage();
                         t.Setting("general", "lang", "English");
                     },
                     0,
                     "C:save/{today}Docs.zip",
                     kBoth,
                     {"end of backup"}});
    // No file is shipped for pt_BR, so the log must be in French.
    cases.push_back({"UnknownLocaleIsFrench",
                     {"1"},
                     {{"LC_ALL", "pt_BR.UTF-8"}},
                     [](BackupRunTable& t) { t.UnchosenLanguage(); },
                     0,
                     "C:save/{today}Docs.zip",
                     kBoth,
                     {"fin de la sauvegarde"}});

    // Usage.
    cases.push_back({"UnknownArgumentIsUsage", {"nothing"}, {}, nullptr, 2, "", {}, {}, noArchiveAnywhere});
    return cases;
}

TEST_P(BackupRunTable, Run) {
    const RunCase& row = GetParam();
    // arrange and check are optional, and each is called only when the row sets it.
    if (row.arrange) row.arrange(*this);
    // A fatal failure inside arrange, such as in FirstRun, ends the row before the program runs.
    if (HasFatalFailure()) return;
    EXPECT_EQ(RunProgram(row.args, row.env), row.exit) << Output();
    if (!row.archive.empty()) {
        // The first character picks the drive's host folder, and the text after the colon is the
        // path on it. The 7-character {today} becomes Today(). Example: C:save/{today}Docs.zip on
        // 5 March becomes the C: host folder plus /save/0503Docs.zip.
        std::string archive = Drive(row.archive[0]) + "/" + row.archive.substr(2);
        archive.replace(archive.find("{today}"), 7, Today());
        ASSERT_TRUE(HostExists(archive)) << archive << "\n" << Output();
        EXPECT_TRUE(HoldsExactly(archive, row.content));
    }
    std::vector<std::string> log;
    std::string line;
    // The run log is split on newlines with carriage returns dropped, so CRLF and LF logs compare
    // alike. Text after the last newline is not collected.
    for (char c : RunLog()) {
        if (c == '\n') {
            log.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    EXPECT_TRUE(InOrder(log, row.logLines)) << RunLog();
    if (row.check) row.check(*this);
}

// Each row becomes its own test named by RunCase::name, so names must be unique and made of
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Runs, BackupRunTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Two runs of one program folder: the second waits for the first and says so.
TEST_F(ConsoleFixture, SecondRunWaitsForTheRunLock) {
    // The program folder's lock file is held with an exclusive flock, so the spawned run has to
    // block on it.
    TestTree(C("data"), {{"a.txt", "alpha"}});
    Query("1", "C:\\data\\", "C:\\save\\", "Docs");
    const std::string lockPath = install_.ProgramHost() + "/" + std::string(kRunLockFileName);
    // Close-on-exec: a started run that inherited this descriptor would share the lock it waits for.
    const int held = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Spawn returns the child's pid without waiting for it to finish.
    const pid_t pid = Spawn({"1", "/min"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int status = 0;
    // After 1.5 seconds the child must still be running, must not have created save, and must have
    // printed that it is waiting.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the second run did not wait";
    EXPECT_FALSE(HostExists(C("save")));
    EXPECT_NE(Output().find("waiting"), std::string::npos) << Output();
    ::close(held);  // as a killed run would
    // Closing the descriptor released the flock. The child then gets up to 60 seconds, polled
    // every 50 ms, before it is killed and reaped so that it never outlives the test.
    int waitedMs = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0 && waitedMs < 60000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waitedMs += 50;
    }
    if (waitedMs >= 60000) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the second run never got the lock";
    }
    // The waiting run must exit normally with status 0, and its run log must also mention the
    // wait.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output();
    EXPECT_NE(RunLog().find("waiting"), std::string::npos);
}

}  // namespace
}  // namespace vpk::test
