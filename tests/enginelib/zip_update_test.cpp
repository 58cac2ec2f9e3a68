// Changing an existing archive: freshen, update, delete, move, and what a stop or a failure leaves.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "enginelib_fixture.h"

namespace vpk::test {
namespace {

class ZipUpdateTest : public EngineLibTest {
  protected:
    void SetUp() override {
        TestTree(C("d"), {{"old.txt", "old"}, {"same.txt", "same"}, {"new.txt", "new"}});
        SetAge("d/old.txt", 3600 * 24 * 400);
        SetAge("d/same.txt", 3600 * 24 * 400);
        ZipRequest add;
        add.archive = kArchive;
        add.specs = {"C:\\d\\old.txt", "C:\\d\\same.txt"};
        ASSERT_EQ(lib.Zip(add), 2);
        // old.txt changes after the archive was made; same.txt does not; new.txt was never stored.
        WriteHostFile(C("d/old.txt"), "changed");
        SetAge("d/old.txt", 0);
    }
    void SetAge(const std::string& relative, long seconds) {
        const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds);
        std::filesystem::last_write_time(C(relative), when);
    }
    std::map<std::string, std::string> Contents() {
        Fs().CreateFolderChain("C:\\x");
        std::filesystem::remove_all(C("x"));
        ExtractAllTo(kArchive, "C:\\x");
        return ReadTree(C("x/d"));
    }
    static constexpr const char* kArchive = "C:\\a.zip";
};

TEST_F(ZipUpdateTest, FreshenUpdateAndAddReplaceWhatTheyShould) {
    struct Case {
        const char* what;
        bool update, freshen;
        std::int32_t changed;
        std::map<std::string, std::string> contents;
    };
    const Case cases[] = {
        {"freshen: only newer files of entries already stored",
         false,
         true,
         1,
         {{"old.txt", "changed"}, {"same.txt", "same"}}},
        {"update: newer files and new files",
         true,
         false,
         2,
         {{"old.txt", "changed"}, {"same.txt", "same"}, {"new.txt", "new"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ZipRequest r;
        r.archive = kArchive;
        r.specs = {"C:\\d\\*.*"};
        r.update = c.update;
        r.freshen = c.freshen;
        EXPECT_EQ(lib.Zip(r), c.changed);
        EXPECT_EQ(Contents(), c.contents);
    }
}

TEST_F(ZipUpdateTest, UpdateTakesEveryChangedFileAndDropsWhatLeftTheSelection) {
    // Entries outside what the update names: another folder, and a sub-folder the update
    // does not go into.
    TestTree(C("e"), {{"keep.txt", "kept"}});
    TestTree(C("d/sub"), {{"deep.txt", "deep"}});
    TestTree(C("d"), {{"gone.log", "log"}});
    ZipRequest first;
    first.archive = kArchive;
    first.specs = {"C:\\e\\keep.txt", "C:\\d\\sub\\deep.txt", "C:\\d\\gone.log"};
    ASSERT_EQ(lib.Zip(first), 3);
    // Same size, other (older) time: a copy restored with its own date.
    WriteHostFile(C("d/same.txt"), "SAME");
    SetAge("d/same.txt", 3600 * 24 * 500);
    std::filesystem::remove(C("d/old.txt"));  // deleted since the last run

    ZipRequest r;
    r.archive = kArchive;
    r.specs = {"C:\\d\\*.*"};
    r.exclusions = {"*.log"};  // now excluded: it left the selection too
    r.update = true;
    // same.txt replaced, new.txt added, old.txt and gone.log removed.
    EXPECT_EQ(lib.Zip(r), 4);
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{
                              {"same.txt", "SAME"}, {"new.txt", "new"}, {"sub/deep.txt", "deep"}}));
    EXPECT_EQ(ReadTree(C("x/e")), (std::map<std::string, std::string>{{"keep.txt", "kept"}}));

    // Recursing, the sub-folder is in the selection: its deleted file leaves the archive, and the
    // folder, empty now, gets an entry of its own.
    std::filesystem::remove(C("d/sub/deep.txt"));
    r.recurse = true;
    EXPECT_EQ(lib.Zip(r), 2);
    EXPECT_EQ(Contents().count("sub/deep.txt"), 0u);
}

TEST_F(ZipUpdateTest, NamesDifferingOnlyInCaseAreDifferentFilesFromAddToExtract) {
    // Here "Twin.txt" and "twin.txt" are two files: both are stored, updated one by one and restored.
    // A folder spelled two ways is still one folder, its files stored once; an entry stored in other
    // case (by a case-blind system) still stands for the file when no file is spelled like it.
    TestTree(C("t"), {{"Twin.txt", "upper"}, {"twin.txt", "lower"}, {"OLD.TXT", "x"}});
    ZipRequest first;
    first.archive = "C:\\t.zip";
    first.specs = {"C:\\t\\OLD.TXT"};
    first.forceDos = true;  // stored as "T/OLD.TXT"
    ASSERT_EQ(lib.Zip(first), 1);
    WriteHostFile(C("t/OLD.TXT"), "y");
    std::filesystem::rename(C("t/OLD.TXT"), C("t/old.txt"));
    ZipRequest add;
    add.archive = "C:\\t.zip";
    add.specs = {"C:\\t\\*.*", "C:\\T\\*.txt"};
    ASSERT_EQ(lib.Zip(add), 3);
    std::vector<std::string> names;
    for (const auto& [name, method] : Methods("C:\\t.zip")) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"t/Twin.txt", "t/old.txt", "t/twin.txt"}));

    WriteHostFile(C("t/twin.txt"), "lower, changed");
    SetAge("t/twin.txt", -10);  // newer than its entry whatever the clock's step
    add.update = true;
    EXPECT_EQ(lib.Zip(add), 1);
    ASSERT_EQ(ExtractAllTo("C:\\t.zip", "C:\\back"), 3);
    EXPECT_EQ(ReadTree(C("back")),
              (std::map<std::string, std::string>{
                  {"t/Twin.txt", "upper"}, {"t/twin.txt", "lower, changed"}, {"t/old.txt", "y"}}));

    // Twins apart in the archive, and a file already there between them: the extraction asks about it,
    // so the second twin is placed after the first was written, and must not take it for itself.
    for (const char* name : {"Twin.txt", "old.txt", "twin.txt"}) {
        ZipRequest one;
        one.archive = "C:\\apart.zip";
        one.specs = {std::string("C:\\t\\") + name};
        ASSERT_EQ(lib.Zip(one), 1);
    }
    WriteHostFile(C("again/t/old.txt"), "stale");
    UnzipRequest extract;
    extract.overwrite = true;
    ASSERT_EQ(ExtractAllTo("C:\\apart.zip", "C:\\again", extract), 3);
    EXPECT_EQ(ReadTree(C("again")), ReadTree(C("back")));
}

TEST_F(ZipUpdateTest, FreshenWithNothingChangedLeavesTheArchiveUntouched) {
    // old.txt back as it was stored: its content, and the time it was given with same.txt.
    WriteHostFile(C("d/old.txt"), "old");
    std::filesystem::last_write_time(C("d/old.txt"), std::filesystem::last_write_time(C("d/same.txt")));
    const std::string before = ReadHostFile(C("a.zip"));
    ZipRequest r;
    r.archive = kArchive;
    r.specs = {"C:\\d\\*.*"};
    r.freshen = true;
    EXPECT_EQ(lib.Zip(r), 0);
    EXPECT_EQ(ReadHostFile(C("a.zip")), before);
}

TEST_F(ZipUpdateTest, DeleteRemovesMatchingEntriesAndCopiesTheRestRaw) {
    ZipRequest r;
    r.archive = kArchive;
    r.specs = {"d\\OLD.TXT"};  // names as listed: "\" separators, any case
    r.deleteEntries = true;
    EXPECT_EQ(lib.Zip(r), 1);
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"same.txt", "same"}}));
    r.specs = {"nothing*"};
    EXPECT_EQ(lib.Zip(r), 0);
    EXPECT_TRUE(lib.HasMessage(kLibErrNothingToDo));
}

TEST_F(ZipUpdateTest, MoveDeletesSourcesOnlyOnceStored) {
    ZipRequest r;
    r.archive = kArchive;
    r.specs = {"C:\\d\\new.txt"};
    r.move = true;
    EXPECT_EQ(lib.Zip(r), 1);
    EXPECT_FALSE(HostExists(C("d/new.txt")));
    EXPECT_EQ(Contents().at("new.txt"), "new");
}

TEST_F(ZipUpdateTest, AStopLeavesTheOldArchiveExactlyAsItWasAndNoTemporaryFile) {
    TestTree(C("d"), {{"more1.txt", std::string(100000, 'm')}, {"more2.txt", "2"}});
    const std::string before = ReadHostFile(C("a.zip"));
    for (int stopAt : {1, 3, 4, 6}) {
        SCOPED_TRACE(stopAt);
        ZipRequest r;
        r.archive = kArchive;
        r.specs = {"C:\\d\\*.*"};
        r.move = true;
        lib.cancelAfter = stopAt;
        EXPECT_EQ(lib.Zip(r), 0);
        EXPECT_EQ(ReadHostFile(C("a.zip")), before);
        EXPECT_TRUE(HostExists(C("d/more1.txt"))) << "a stopped move deletes nothing";
        std::size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(install.DriveHost('C')))
            files += e.is_regular_file();
        EXPECT_EQ(files, 1u) << "only a.zip in C:\\";
    }
}

TEST_F(ZipUpdateTest, ADamagedArchiveIsNeitherReplacedNorTouched) {
    std::string bytes = ReadHostFile(C("a.zip"));
    bytes.resize(bytes.size() - 30);  // end record cut
    WriteHostFile(C("a.zip"), bytes);
    ZipRequest r;
    r.archive = kArchive;
    r.specs = {"C:\\d\\*.*"};
    EXPECT_EQ(lib.Zip(r), 0);
    EXPECT_TRUE(lib.HasMessage(kLibErrArchive));
    EXPECT_EQ(ReadHostFile(C("a.zip")), bytes);
}

TEST_F(ZipUpdateTest, AFileThatCannotBeReadIsReportedAndSkipped) {
    // A named pipe: listed by the folder scan, never opened (it would wait for a writer for ever).
    ASSERT_EQ(::mkfifo(C("d/vanished.txt").c_str(), 0644), 0);
    ZipRequest r;
    r.archive = kArchive;
    r.specs = {"C:\\d\\*.*"};
    const std::int32_t stored = lib.Zip(r);
    EXPECT_EQ(stored, 3);
    EXPECT_TRUE(lib.HasMessage(kLibErrFileRead));
    const auto contents = Contents();
    EXPECT_EQ(contents.count("vanished.txt"), 0u);
    EXPECT_EQ(contents.at("new.txt"), "new");
}

TEST_F(ZipUpdateTest, DiskFullIsReportedAndTheOldArchiveStays) {
    // A 1 MiB medium. What does not fit is a new entry, or the copy of an old entry (large copies are
    // done by a thread of their own, and their failure must still fail the add).
    install.AddDrive('D');
    const std::string root = install.DriveHost('D');
    if (RunShell("mount -t tmpfs -o size=1m tmpfs " + Quote(root) + " 2>/dev/null") != 0)
        GTEST_SKIP() << "no tmpfs mount here";
    struct Unmount {
        std::string root;
        ~Unmount() { RunShell("umount " + Quote(root)); }
    } unmount{root};
    auto random = [](std::size_t size) {
        std::string bytes(size, '\0');
        unsigned seed = 7;
        for (auto& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
        return bytes;
    };
    TestTree(C("d"), {{"big.bin", random(1200000)}, {"half.bin", random(600000)}});
    struct Case {
        const char* what;
        const char* first;   // stored first
        const char* second;  // added next: does not fit
    };
    const Case cases[] = {
        {"a new entry does not fit", "C:\\d\\old.txt", "C:\\d\\big.bin"},
        {"the copy of an old entry does not fit", "C:\\d\\half.bin", "C:\\d\\new.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(root + "/a.zip");
        ZipRequest r;
        r.archive = "D:\\a.zip";
        r.specs = {c.first};
        ASSERT_EQ(lib.Zip(r), 1);
        const std::string before = ReadHostFile(root + "/a.zip");
        r.specs = {c.second};
        EXPECT_EQ(lib.Zip(r), 0);
        EXPECT_TRUE(lib.HasMessage(kLibErrWrite));
        EXPECT_TRUE(ReadHostFile(root + "/a.zip") == before) << "the old archive is unchanged";
        std::size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(root)) files += e.is_regular_file();
        EXPECT_EQ(files, 1u) << "the partial new archive is gone";
    }
}

}  // namespace
}  // namespace vpk::test
