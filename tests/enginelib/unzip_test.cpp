// Extracting and testing: encryption, existing files, damaged data, names that must never be written.
#include <algorithm>
#include <cstdio>

#include "enginelib_fixture.h"

namespace vpk::test {
namespace {

class UnzipTest : public EngineLibTest {
  protected:
    void MakeArchive(const std::string& password = {}) {
        // Builds C:\a.zip from two files, a 5000-byte a.txt and b/b.txt, stored under src; the
        // archive is encrypted only when password is non-empty, and two added entries are
        // asserted.
        TestTree(C("src"), {{"a.txt", std::string(5000, 'a')}, {"b/b.txt", "bee"}});
        ZipRequest add;
        add.archive = "C:\\a.zip";
        add.specs = {"C:\\src\\*.*"};
        add.recurse = true;
        add.encrypt = !password.empty();
        add.password = password;
        ASSERT_EQ(lib.Zip(add), 2);
    }
    // An archive written by python's zipfile: name → contents.
    // hostSystem: the "made by" host of every entry (-1: what Python writes here).
    void PythonArchive(const std::string& hostArchive,
                       const std::vector<std::pair<std::string, std::string>>& files, int hostSystem = -1) {
        // Each name and body goes through PyStr so that quotes and backslashes reach zipfile
        // unchanged; entries use zipfile's own settings unless hostSystem is given.
        std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n";
        for (const auto& [name, data] : files) {
            if (hostSystem < 0) {
                script += "z.writestr(" + PyStr(name) + "," + PyStr(data) + ")\n";
            } else {
                // A ZipInfo sets create_system, the host recorded in the entry, which decides
                // whether "\\" and "C:" in a name count as separators or as plain characters.
                script += "i=zipfile.ZipInfo(" + PyStr(name) +
                          ")\ni.create_system=" + std::to_string(hostSystem) + "\nz.writestr(i," +
                          PyStr(data) + ")\n";
            }
        }
        script += "z.close()\n";
        // The archive path is the script's sys.argv[1].
        ASSERT_EQ(RunPython(script, Quote(hostArchive)), 0);
    }
    // Wraps s in a single-quoted Python literal, doubling each backslash and escaping each quote;
    // for example, a'b\c becomes 'a\'b\\c'.
    static std::string PyStr(const std::string& s) {
        std::string out = "'";
        for (char c : s) out += c == '\\' ? "\\\\" : (c == '\'' ? "\\'" : std::string(1, c));
        return out + "'";
    }
};

TEST_F(UnzipTest, EncryptedEntriesNeedTheRightPassword) {
    MakeArchive("s3cret");
    struct Case {
        const char* what;
        std::string password;
        std::vector<std::string> answers;
        std::int32_t requests;
        std::int32_t extracted;
        std::size_t asked;
    };
    // requests is passwordReqCount and answers are queued in lib.passwords; in the third case
    // "wrong" fails, "nope" fails and "s3cret" succeeds, so two requests are seen and both entries
    // extracted.
    const Case cases[] = {
        {"right password", "s3cret", {}, 1, 2, 0},
        {"wrong password, no request allowed", "wrong", {}, 0, 0, 0},
        {"asked after a wrong one, right on the second answer", "wrong", {"nope", "s3cret"}, 3, 2, 2},
        {"no answer: the engine allows no further request", "", {}, 2, 0, 1},
    };
    // Each case extracts into its own folder, C:\out0, C:\out1 and so on, so files from an earlier
    // case cannot be read as this case's output.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lib.passwords = c.answers;
        UnzipRequest r;
        r.password = c.password;
        r.passwordReqCount = c.requests;
        const std::string dest = "C:\\out" + std::to_string(n++);
        EXPECT_EQ(ExtractAllTo("C:\\a.zip", dest, r), c.extracted);
        EXPECT_EQ(lib.Events(kActionPassword).size(), c.asked);
        // substr(3) drops the "C:\" prefix, so "C:\out2" is read as the host folder out2 under
        // drive C.
        const auto tree = ReadTree(install.DriveHost('C') + "/" + dest.substr(3));
        if (c.extracted == 2) {
            EXPECT_EQ(tree.at("src/b/b.txt"), "bee");
        } else {
            EXPECT_TRUE(tree.empty()) << "nothing is written without the password";
            EXPECT_TRUE(lib.HasMessage(kLibErrPassword));
        }
    }
}

TEST_F(UnzipTest, EncryptedAddAsksForAPasswordAndRefusesWithoutOne) {
    TestTree(C("src"), {{"a.txt", "a"}});
    ZipRequest add;
    add.archive = "C:\\e.zip";
    add.specs = {"C:\\src\\a.txt"};
    add.encrypt = true;
    // An encrypted add with no password and no queued answer asks once, adds nothing and creates
    // no archive.
    EXPECT_EQ(lib.Zip(add), 0);
    EXPECT_TRUE(lib.HasMessage(kLibErrPassword));
    EXPECT_FALSE(HostExists(C("e.zip")));
    ASSERT_EQ(lib.Events(kActionPassword).size(), 1u);
    // Bit 0 of the request's code marks a password asked for adding rather than extracting.
    EXPECT_EQ(lib.Events(kActionPassword)[0].code & 1, 1) << "asked for adding";
    lib.passwords = {"given"};
    // The same request then takes "given" from lib.passwords, and a test run with that password
    // proves the entry can be decrypted.
    EXPECT_EQ(lib.Zip(add), 1);
    UnzipRequest test;
    test.archive = "C:\\e.zip";
    test.test = true;
    test.password = "given";
    EXPECT_EQ(lib.Unzip(test), 1);
}

TEST_F(UnzipTest, ExistingFilesFollowOverwriteUpdateAndFreshen) {
    MakeArchive();
    TestTree(C("dest/src"), {{"a.txt", "mine"}});
    struct Case {
        const char* what;
        bool overwrite, update, freshen;
        std::function<bool(const std::string&, bool, bool)> answer;
        std::string expectA;
        bool expectB;
        bool expectSkip;
    };
    // In the first case a.txt is kept and reported skipped while b/b.txt is still created; with
    // freshen, b/b.txt is not created because it has no file on disk to refresh.
    const Case cases[] = {
        {"kept without overwrite", false, false, false, nullptr, "mine", true, true},
        {"replaced when the handler says so", false, false, false, [](auto&, bool, bool) { return true; },
         std::string(5000, 'a'), true, false},
        {"freshen: a newer file on disk stays, missing files are not created", false, false, true, nullptr,
         "mine", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The destination is rebuilt for each case, so an a.txt replaced by one case does not
        // change what the next case finds.
        std::filesystem::remove_all(C("dest"));
        TestTree(C("dest/src"), {{"a.txt", "mine"}});
        // A null handler leaves the decision to the request's flags; a handler that returns true
        // replaces the file.
        lib.onExists = c.answer;
        UnzipRequest r;
        r.overwrite = c.overwrite;
        r.update = c.update;
        r.freshen = c.freshen;
        ExtractAllTo("C:\\a.zip", "C:\\dest", r);
        EXPECT_EQ(ReadHostFile(C("dest/src/a.txt")), c.expectA);
        EXPECT_EQ(HostExists(C("dest/src/b/b.txt")), c.expectB);
        EXPECT_EQ(!lib.Events(kActionFileSkipped).empty(), c.expectSkip);
    }
}

TEST_F(UnzipTest, AFileOnDiskDifferingOnlyInCaseIsTheTarget) {
    MakeArchive();
    // The existing SRC/A.TXT is written in place and keeps its disk spelling, and b/b.txt goes
    // under SRC as well.
    TestTree(C("dest/SRC"), {{"A.TXT", "mine"}});
    UnzipRequest r;
    r.overwrite = true;
    EXPECT_EQ(ExtractAllTo("C:\\a.zip", "C:\\dest", r), 2);
    EXPECT_EQ(ReadTree(C("dest")), (std::map<std::string, std::string>{{"SRC/A.TXT", std::string(5000, 'a')},
                                                                       {"SRC/b/b.txt", "bee"}}));
}

TEST_F(UnzipTest, AmongNamesDifferingOnlyInCaseTheOneSpelledAsStoredIsTheTarget) {
    MakeArchive();
    // Three spellings of the same path exist; only src/a.txt matches the stored name exactly, so
    // it alone is replaced, while src/B, which has no exact twin, receives b.txt.
    TestTree(C("dest"), {{"SRC/a.txt", "upper folder"},
                         {"src/A.TXT", "twin upper"},
                         {"src/a.txt", "twin exact"},
                         {"src/B/b.txt", "other folder"}});
    UnzipRequest r;
    r.overwrite = true;
    EXPECT_EQ(ExtractAllTo("C:\\a.zip", "C:\\dest", r), 2);
    EXPECT_EQ(ReadTree(C("dest")), (std::map<std::string, std::string>{{"SRC/a.txt", "upper folder"},
                                                                       {"src/A.TXT", "twin upper"},
                                                                       {"src/a.txt", std::string(5000, 'a')},
                                                                       {"src/B/b.txt", "bee"}}))
        << "the exact spelling wins over its twins; a lone folder differing only in case is the target";
}

TEST_F(UnzipTest, NamesOutsideTheExtractionFolderAreSkippedNeverWritten) {
    // From DOS, "\\" separates folders and "C:" names a drive; in a Unix name both are plain
    // characters, and such a file lands inside the extraction folder under that very name.
    struct Case {
        const char* what;
        int hostSystem;
        std::int32_t extracted;
        std::map<std::string, std::string> tree;
    };
    // On DOS five names are refused, leaving one file; on Unix "..\\back.txt" and "C:/drive.txt"
    // are ordinary names inside dest, so three files are written and three names skipped.
    const Case cases[] = {
        {"made on DOS", 0, 1, {{"dest/fine/ok.txt", "ok"}}},
        {"made on Unix",
         3,
         3,
         {{"dest/fine/ok.txt", "ok"}, {"dest/..\\back.txt", "x"}, {"dest/C:/drive.txt", "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole deep folder is removed for each case, so the tree check sees only what this
        // case wrote.
        std::filesystem::remove_all(C("deep"));
        PythonArchive(C("evil.zip"),
                      {{"../escape.txt", "x"},
                       {"/absolute.txt", "x"},
                       {"C:/drive.txt", "x"},
                       {"a/../../up.txt", "x"},
                       {"..\\back.txt", "x"},
                       {"fine/ok.txt", "ok"}},
                      c.hostSystem);
        // Extracting two levels down means a name that climbs with "../" would show up under deep
        // beside dest, where the tree comparison would catch it.
        Fs().CreateFolderChain("C:\\deep\\dest");
        EXPECT_EQ(ExtractAllTo("C:\\evil.zip", "C:\\deep\\dest"), c.extracted);
        EXPECT_EQ(lib.Events(kActionFileSkipped).size(), 6u - c.extracted);
        EXPECT_EQ(ReadTree(C("deep")), c.tree);
        // escape.txt must not appear at the install root either, the place a climb past deep would
        // reach.
        EXPECT_EQ(ReadTree(install.Root()).count("escape.txt"), 0u);
    }
}

TEST_F(UnzipTest, DamagedDataIsReportedAndTheTargetNotReplaced) {
    TestTree(C("src"), {{"a.txt", std::string(3000, 'q')}});
    ZipRequest add;
    add.archive = "C:\\a.zip";
    add.specs = {"C:\\src\\a.txt"};
    // Level 0 stores the data, so changing one byte leaves the stream readable and shows up only
    // as a CRC mismatch.
    add.level = 0;
    ASSERT_EQ(lib.Zip(add), 1);
    std::string bytes = ReadHostFile(C("a.zip"));
    // The local header has a fixed 30-byte part followed by the 9-byte name src/a.txt, so this
    // offset lands 100 bytes into the data when the header carries no extra field.
    bytes[30 + 9 + 100] ^= 0x55;  // one byte of the stored data
    WriteHostFile(C("a.zip"), bytes);

    UnzipRequest test;
    test.archive = "C:\\a.zip";
    test.test = true;
    // Testing counts passing entries, so the single damaged entry gives 0, one CRC message and one
    // CRC event.
    EXPECT_EQ(lib.Unzip(test), 0);
    EXPECT_TRUE(lib.HasMessage(kLibErrCrc));
    ASSERT_EQ(lib.Events(kActionCrcError).size(), 1u);

    TestTree(C("dest/src"), {{"a.txt", "good copy"}});
    // When the handler declines the damaged entry, extraction returns 0 and the existing file
    // keeps its content.
    lib.onCrcError = [](const std::string&) { return false; };
    UnzipRequest r;
    r.overwrite = true;
    EXPECT_EQ(ExtractAllTo("C:\\a.zip", "C:\\dest", r), 0);
    EXPECT_EQ(ReadHostFile(C("dest/src/a.txt")), "good copy");
    EXPECT_EQ(ReadTree(C("dest")).size(), 1u) << "no partial file left behind";
}

TEST_F(UnzipTest, AmongManySmallEntriesADamagedOneSpoilsOnlyItself) {
    // Small entries are read and expanded in groups: a broken header or CRC inside a group must
    // still be reported at its own turn, and its neighbours extracted whole.
    std::string script =
        "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
        "for i in range(80):\n"
        "  z.writestr('f%02d.txt' % i, ('entry %d ' % i) * (i * 7 + 1),\n"
        "             zipfile.ZIP_STORED if i % 2 else zipfile.ZIP_DEFLATED)\n"
        "z.close()\n";
    ASSERT_EQ(RunPython(script, Quote(C("many.zip"))), 0);
    // Offsets are read inside a block so the reader is closed before the file is rewritten.
    std::uint64_t headerOf37 = 0, dataOf51 = 0;
    {
        zip::ZipArchiveReader reader("C:\\many.zip");
        ASSERT_EQ(reader.Entries().size(), 80u);
        headerOf37 = reader.Entries()[37].localHeaderOffset;
        dataOf51 = reader.Locate(reader.Entries()[51]).dataOffset;
    }
    std::string bytes = ReadHostFile(C("many.zip"));
    // Entry 37 is odd and therefore stored; corrupting the first byte of its signature makes its
    // header unreadable, so it is reported as skipped.
    bytes[headerOf37] = 'X';      // the local header signature
    // Entry 51 is also stored, so flipping one data byte yields a CRC error rather than an inflate
    // failure.
    bytes[dataOf51 + 3] ^= 0x20;  // stored data: a CRC error
    WriteHostFile(C("many.zip"), bytes);

    lib.onCrcError = [](const std::string&) { return false; };
    // 78 is the 80 entries minus 37, skipped for its header, and 51, refused for its CRC.
    EXPECT_EQ(ExtractAllTo("C:\\many.zip", "C:\\out"), 78);
    const auto starts = lib.Events(kActionFileStart);
    // Both broken entries still get a start event, and every start comes at its own position in
    // the archive's order.
    ASSERT_EQ(starts.size(), 80u);
    for (int i = 0; i < 80; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.txt", i);
        EXPECT_EQ(starts[i].text, name) << "callbacks follow the archive's order";
    }
    const auto skipped = lib.Events(kActionFileSkipped);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].text, "f37.txt");
    EXPECT_EQ(lib.Events(kActionCrcError).size(), 1u);
    const auto files = ReadTree(C("out"));
    EXPECT_EQ(files.size(), 78u);
    for (int i = 0; i < 80; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.txt", i);
        if (i == 37 || i == 51) {
            EXPECT_EQ(files.count(name), 0u) << name;
            continue;
        }
        std::string expected;
        // Each body repeats "entry i " i*7+1 times, mirroring the script, so entry 0 is the single
        // string "entry 0 ".
        for (int k = 0; k < i * 7 + 1; ++k) expected += "entry " + std::to_string(i) + " ";
        EXPECT_EQ(files.count(name) ? files.at(name) : "", expected) << name;
    }
}

TEST_F(UnzipTest, ADirectoryOutOfDataOrderIsWorkedThroughInItsOwnOrder) {
    // Entries are read in groups up to the next local header: with the directory in reverse order, each
    // entry's end must still be the next header in the file, never a neighbour's in the directory.
    std::string script =
        "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
        "for i in range(60):\n"
        "  z.writestr('r%02d.txt' % i, ('item %d ' % i) * (i * 5 + 1),\n"
        "             zipfile.ZIP_DEFLATED if i % 3 else zipfile.ZIP_STORED)\n"
        "z.filelist.reverse()\nz.close()\n";
    ASSERT_EQ(RunPython(script, Quote(C("reversed.zip"))), 0);
    {
        zip::ZipArchiveReader reader("C:\\reversed.zip");
        ASSERT_EQ(reader.Entries().size(), 60u);
        // The same hint is passed to every RegionEnd call, even though the directory does not run
        // in offset order.
        std::size_t hint = 0;
        for (const ZipDirEntry& entry : reader.Entries()) {
            // The expected end is the nearest local header above this entry's, or the directory
            // start when no later header exists.
            std::uint64_t next = reader.DirectoryStart();
            for (const ZipDirEntry& other : reader.Entries())
                if (other.localHeaderOffset > entry.localHeaderOffset)
                    next = std::min(next, other.localHeaderOffset);
            EXPECT_EQ(reader.RegionEnd(entry.localHeaderOffset, hint), next) << entry.name;
        }
    }
    EXPECT_EQ(ExtractAllTo("C:\\reversed.zip", "C:\\out"), 60);
    const auto starts = lib.Events(kActionFileStart);
    ASSERT_EQ(starts.size(), 60u);
    const auto files = ReadTree(C("out"));
    for (int i = 0; i < 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "r%02d.txt", i);
        // Because the directory is reversed, r00.txt is the 60th start event, at index 59.
        EXPECT_EQ(starts[59 - i].text, name) << "callbacks follow the directory's order";
        std::string expected;
        for (int k = 0; k < i * 5 + 1; ++k) expected += "item " + std::to_string(i) + " ";
        EXPECT_EQ(files.count(name) ? files.at(name) : "", expected) << name;
    }
}

TEST_F(UnzipTest, BadArchivesGiveAClearMessageAndNoCrash) {
    MakeArchive();
    const std::string good = ReadHostFile(C("a.zip"));
    // The end record is 22 bytes long when the archive has no comment, so end is its offset.
    const std::size_t end = good.size() - 22;
    auto patch32 = [](std::string s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
        return s;
    };
    auto patch16 = [](std::string s, std::size_t at, std::uint16_t v) {
        s[at] = static_cast<char>(v);
        s[at + 1] = static_cast<char>(v >> 8);
        return s;
    };
    // The 32-bit value at end+16 is the directory's offset, so central points at the first central
    // header.
    const std::size_t central = zip::Get32(reinterpret_cast<const std::uint8_t*>(good.data()) + end + 16);
    // An archive that cannot be read at all tests nothing; one bad entry is reported alone and its
    // intact neighbour is still tested (the listing reads the same directory).
    struct Case {
        const char* what;
        std::string bytes;
        int tested;
    };
    // The patched fields are, from the end record, entries on disk at +8, total entries at +10 and
    // directory offset at +16; and, from the first central header, compressed size at +20, name
    // length at +28 and local header offset at +42.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), 0},
        {"no end record", std::string(good.size(), 'x'), 0},
        {"directory past the end (read from where it ends)", patch32(good, end + 16, 0x7FFFFFF0), 2},
        {"entry count lies", patch16(patch16(good, end + 8, 60000), end + 10, 60000), 0},
        {"huge name length", patch16(good, central + 28, 0xFFFF), 0},
        {"compressed size lies", patch32(good, central + 20, 0x7FFFFFF0), 1},
        {"local header offset lies", patch32(good, central + 42, 0x00FFFFFF), 1},
    };
    for (const auto& [what, bytes, tested] : cases) {
        SCOPED_TRACE(what);
        WriteHostFile(C("bad.zip"), bytes);
        UnzipRequest r;
        r.archive = "C:\\bad.zip";
        r.test = true;
        EXPECT_EQ(lib.Unzip(r), tested);
        // The archive error is expected whenever fewer than both entries pass testing, that is, in
        // every case except the one where the directory is read from its end.
        EXPECT_EQ(lib.HasMessage(kLibErrArchive), tested < 2);
    }
}

}  // namespace
}  // namespace vpk::test
