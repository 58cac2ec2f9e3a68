// Adding and extracting through the libraries' exports: levels, stored suffixes, names, selection.
#include <algorithm>
#include <random>

#include "enginelib_fixture.h"

namespace vpk::test {
namespace {

// Each char keeps the low byte of one mt19937 draw, so a given seed yields the same bytes on every
// run. Such data does not shrink under deflate, which is what the stored-method expectations below
// rely on.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

std::string Text(std::size_t size) {
    std::string s;
    for (int i = 0; s.size() < size; ++i) s += "line " + std::to_string(i) + " of a backup test file\n";
    s.resize(size);
    return s;
}

class RoundTripTest : public EngineLibTest, public ::testing::WithParamInterface<int> {};

TEST_P(RoundTripTest, ExtractedTreeEqualsTheSourceAndTestsClean) {
    TestTree(C("src"), {{"a.txt", Text(50000)},
                        {"empty.dat", ""},
                        {"random.bin", RandomBytes(70000, 1)},
                        {"sub/deeper/b.txt", Text(3000)},
                        // Larger than the in-memory bound: streamed in chunks, the random half stored.
                        {"big/large.log", Text(10u << 20) + RandomBytes(7u << 20, 2)}});
    // With `recurse`, the `*.*` mask also takes the nested and large files, so all five files are
    // stored, the empty one included.
    ZipRequest add;
    add.archive = "C:\\out\\a.zip";
    add.specs = {"C:\\src\\*.*"};
    add.recurse = true;
    add.level = GetParam();
    Fs().CreateFolder("C:\\out");
    ASSERT_EQ(lib.Zip(add), 5);
    // The add emits one start event per file and exactly one total event, whose number is the file
    // count.
    EXPECT_EQ(lib.Events(kActionFileStart).size(), 5u);
    ASSERT_EQ(lib.Events(kActionFileTotal).size(), 1u);
    EXPECT_EQ(lib.Events(kActionFileTotal)[0].number, 5);

    // Entry names keep the spec's last folder ("src/...") and use forward slashes.
    const auto methods = Methods("C:\\out\\a.zip");
    ASSERT_EQ(methods.size(), 5u);
    EXPECT_EQ(methods.at("src/random.bin"), zip::kMethodStored) << "incompressible data is stored";
    // Level 0 stores everything; any other level deflates the text, while random.bin is stored at
    // every level.
    EXPECT_EQ(methods.at("src/a.txt"), GetParam() == 0 ? zip::kMethodStored : zip::kMethodDeflated);
    EXPECT_EQ(methods.at("src/big/large.log"), GetParam() == 0 ? zip::kMethodStored : zip::kMethodDeflated);

    // Test mode reads every entry back without writing files; it must count all five and raise no
    // CRC message.
    UnzipRequest test;
    test.archive = "C:\\out\\a.zip";
    test.test = true;
    EXPECT_EQ(lib.Unzip(test), 5);
    EXPECT_FALSE(lib.HasMessage(kLibErrCrc));

    // Progress arrives file by file: each file starts, advances by its own size, and the batch ends last.
    std::int64_t expectedBytes = 0, doneBytes = 0;
    // This assumes a file-start event carries that file's size and each bytes-done event carries
    // an increment. When a.txt (50000 bytes) starts, `expectedBytes` becomes 50000, and its
    // bytes-done events must add up to 50000 before the next start. The empty file adds 0.
    for (const auto& e : lib.events) {
        if (e.action == kActionFileStart) {
            EXPECT_EQ(doneBytes, expectedBytes) << "previous file complete before " << e.text;
            expectedBytes += e.number;
        } else if (e.action == kActionBytesDone) {
            doneBytes += e.number;
        }
    }
    EXPECT_EQ(doneBytes, expectedBytes);
    // However many events come, the batch-end event must be the very last one.
    EXPECT_EQ(lib.events.back().action, kActionBatchEnd);

    // Extraction rebuilds `src` under the destination; the comparison covers names and contents of
    // the whole tree.
    ASSERT_EQ(ExtractAllTo("C:\\out\\a.zip", "C:\\dest"), 5);
    EXPECT_EQ(ReadTree(C("dest/src")), ReadTree(C("src")));
}

INSTANTIATE_TEST_SUITE_P(Levels, RoundTripTest, ::testing::Values(0, 1, 6, 9));

// `storeSuffixes` is a colon-separated list, matched regardless of case (photo.PNG matches
// ".png"). All three files hold the same compressible text, so only the suffix decides the method.
TEST_F(EngineLibTest, StoreSuffixesAreStoredOthersDeflated) {
    TestTree(C("src"), {{"photo.PNG", Text(20000)}, {"notes.txt", Text(20000)}, {"old.zip", Text(20000)}});
    ZipRequest add;
    add.archive = "C:\\s.zip";
    add.specs = {"C:\\src\\*.*"};
    add.storeSuffixes = ".gif:.png:.z:.zip";
    ASSERT_EQ(lib.Zip(add), 3);
    const auto methods = Methods("C:\\s.zip");
    EXPECT_EQ(methods.at("src/photo.PNG"), zip::kMethodStored);
    EXPECT_EQ(methods.at("src/old.zip"), zip::kMethodStored);
    EXPECT_EQ(methods.at("src/notes.txt"), zip::kMethodDeflated);
}

TEST_F(EngineLibTest, DataIsDeflatedWhereItShrinksAndStoredWhereItDoesNot) {
    // Large data is first judged by slices of it: data that shrinks only in places, or only through
    // long repeats, must still be deflated; data that is incompressible throughout is stored.
    std::string repeatedBlock;
    while (repeatedBlock.size() < (1u << 20)) repeatedBlock += RandomBytes(4096, 5);
    // `atMost` bounds the deflated size as a fraction of the original; it is checked only for the
    // deflated cases.
    struct Case {
        const char* name;
        std::string data;
        std::uint16_t method;
        double atMost;  // of the data's size, when deflated
    };
    // Worked bounds: random-middle is 1.25 MiB and must deflate below 0.75 of that. The repeated
    // case is 256 copies of one 4096-byte random block. In container.bin the text is about 8.6% of
    // 1120 KiB, so the 0.96 bound can be met only by deflating the text part. random-then-text is
    // 18 MiB and must end up under 10.8 MiB, with its random 9 MiB stored.
    const Case cases[] = {
        {"random.bin", RandomBytes(1u << 20, 3), zip::kMethodStored, 1},
        {"random-middle.bin", Text(512u << 10) + RandomBytes(256u << 10, 4) + Text(512u << 10),
         zip::kMethodDeflated, 0.75},
        {"random-block-repeated.bin", repeatedBlock, zip::kMethodDeflated, 0.75},
        // Like a jar or a jmod: compressed members, then a directory that compresses well.
        {"container.bin", RandomBytes(1u << 20, 7) + Text(96u << 10), zip::kMethodDeflated, 0.96},
        // Streamed in chunks: the random chunks are stored, the text after them is deflated at once.
        {"random-then-text.bin", RandomBytes(9u << 20, 6) + Text(9u << 20), zip::kMethodDeflated, 0.6},
    };
    std::filesystem::create_directories(C("src"));
    for (const auto& c : cases) WriteHostFile(C("src/") + c.name, c.data);
    // The same sources are compressed at two levels. Removing the archive first makes each level
    // build a new archive rather than change the previous one.
    for (int level : {1, 6}) {
        SCOPED_TRACE(level);
        ZipRequest add;
        add.archive = "C:\\shapes.zip";
        add.specs = {"C:\\src\\*.*"};
        add.level = level;
        std::filesystem::remove(C("shapes.zip"));
        // A count below the number of cases means some shape failed to be stored.
        ASSERT_EQ(lib.Zip(add), static_cast<std::int32_t>(std::size(cases)));
        zip::ZipArchiveReader reader("C:\\shapes.zip");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const auto entry =
                std::find_if(reader.Entries().begin(), reader.Entries().end(),
                             [&](const auto& e) { return e.name == std::string("src/") + c.name; });
            ASSERT_NE(entry, reader.Entries().end());
            EXPECT_EQ(entry->compressionMethod, c.method);
            // Stored cases only need their method checked; the size bound applies to deflated
            // ones.
            if (c.method == zip::kMethodDeflated)
                EXPECT_LT(static_cast<double>(entry->compressedSize),
                          c.atMost * static_cast<double>(entry->uncompressedSize));
        }
        // Clearing the destination keeps this extraction from meeting the files written at the
        // previous level.
        std::filesystem::remove_all(C("dest"));
        ASSERT_EQ(ExtractAllTo("C:\\shapes.zip", "C:\\dest"), static_cast<std::int32_t>(std::size(cases)));
        EXPECT_TRUE(ReadTree(C("dest/src")) == ReadTree(C("src"))) << "the extracted files equal the sources";
    }
}

// Hidden means a dot-prefixed name here (.hidden.txt). The expected lists are written in sorted
// order, the order the names are collected in from `Methods`.
TEST_F(EngineLibTest, SelectionFollowsRecursionHiddenExclusionsAndFolderNames) {
    TestTree(C("data"), {{"a.txt", "a"},
                         {"b.doc", "b"},
                         {".hidden.txt", "h"},
                         {"sub/c.txt", "c"},
                         {"sub/skip.tmp", "t"},
                         {"VPK_RUN.EXE", "x"}});
    struct Case {
        const char* what;
        std::vector<std::string> specs;
        bool recurse, hidden, dirNames, folderEntries;
        std::vector<std::string> exclusions;
        std::vector<std::string> names;
    };
    // Walkthrough of the cases: without `hidden` the dot file is skipped. Without folder names
    // only the bare names remain. A folder spec with no mask takes every file, minus the excluded
    // *.tmp and the exact name VPK_RUN.EXE. `folderEntries` adds "data/sub/" even though that
    // folder holds no .doc file. A relative spec is resolved against the current folder.
    const Case cases[] = {
        {"mask, no recursion", {"C:\\data\\*.txt"}, false, false, true, false, {}, {"data/a.txt"}},
        {"recursion and hidden",
         {"C:\\data\\*.txt"},
         true,
         true,
         true,
         false,
         {},
         {"data/.hidden.txt", "data/a.txt", "data/sub/c.txt"}},
        {"without folder names", {"C:\\data\\*.txt"}, true, false, false, false, {}, {"a.txt", "c.txt"}},
        {"exclusions",
         {"C:\\data"},
         true,
         false,
         true,
         false,
         {"*.tmp", "VPK_RUN.EXE"},
         {"data/a.txt", "data/b.doc", "data/sub/c.txt"}},
        {"folder entries", {"C:\\data\\*.doc"}, true, false, true, true, {}, {"data/b.doc", "data/sub/"}},
        {"relative to the current folder",
         {"data\\sub\\*.*"},
         false,
         false,
         true,
         false,
         {},
         {"data/sub/c.txt", "data/sub/skip.tmp"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZipRequest add;
        // Each case writes its own archive, so entries from earlier cases cannot show up in its
        // listing.
        add.archive = "C:\\sel" + std::to_string(n++) + ".zip";
        add.specs = c.specs;
        add.recurse = c.recurse;
        add.hidden = c.hidden;
        add.dirNames = c.dirNames;
        add.folderEntries = c.folderEntries;
        add.exclusions = c.exclusions;
        // The returned count must equal the number of names the archive ends up holding.
        ASSERT_EQ(lib.Zip(add), static_cast<std::int32_t>(c.names.size()));
        std::vector<std::string> names;
        for (const auto& [name, method] : Methods(add.archive)) names.push_back(name);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(EngineLibTest, EntriesComeInListingOrderWhicheverThreadListedTheirFolder) {
    // Folders are listed on several threads; the archive must still hold each folder's files (in
    // case-blind order) before its sub-folders, each sub-folder's own entry right before its content.
    std::vector<std::string> expected;
    // Writes a file whose content is its own name and records it as the next expected entry.
    auto file = [&](const std::string& name) {
        WriteHostFile(C(name), name);
        expected.push_back(name);
    };
    file("t/top.txt");
    // "B" between "a" and "c", and x.txt before Y.txt, test the case-blind order. The zero-padded
    // s00…s11 keep the text order numeric. The total is 1 + 3 × (1 + 2 + 12 × 5) = 190 entries; no
    // entry is expected for "t/" itself.
    for (const std::string top : {"a", "B", "c"}) {
        expected.push_back("t/" + top + "/");
        file("t/" + top + "/x.txt");
        file("t/" + top + "/Y.txt");
        for (int sub = 0; sub < 12; ++sub) {
            const std::string folder = "t/" + top + "/s" + (sub < 10 ? "0" : "") + std::to_string(sub) + "/";
            expected.push_back(folder);
            file(folder + "f1");
            file(folder + "F2");
            expected.push_back(folder + "deep/");
            file(folder + "deep/g");
        }
    }
    ZipRequest add;
    add.archive = "C:\\order.zip";
    add.specs = {"C:\\t"};
    add.recurse = true;
    add.folderEntries = true;
    ASSERT_EQ(lib.Zip(add), static_cast<std::int32_t>(expected.size()));
    zip::ZipArchiveReader reader("C:\\order.zip");
    std::vector<std::string> names;
    for (const auto& e : reader.Entries()) names.push_back(e.name);
    EXPECT_EQ(names, expected);
}

TEST_F(EngineLibTest, ArchiveBitDosNamesAndArchiveTime) {
    TestTree(C("d"), {{"Long name.text", "x"}, {"b.txt", "y"}});
    ZipRequest add;
    add.archive = "C:\\t.zip";
    add.specs = {"C:\\d\\*.*"};
    // `forceDos` turns "Long name.text" into "LONGNAME.TEX": the space is dropped and the name and
    // extension are cut to 8 and 3 characters. `zipTime` gives the archive the time of its newest
    // entry; the 2-second tolerance matches the DOS time step.
    add.archiveOnly = add.resetArchive = add.forceDos = add.zipTime = true;
    ASSERT_EQ(lib.Zip(add), 2);
    std::vector<std::string> names;
    for (const auto& [name, method] : Methods(add.archive)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"D/B.TXT", "D/LONGNAME.TEX"}));
    const auto archive = Fs().Stat("C:\\t.zip");
    const auto newest = Fs().Stat("C:\\d\\b.txt");
    ASSERT_TRUE(archive && newest);
    EXPECT_LE(std::llabs(archive->mtime - newest->mtime), 2) << "the archive takes its newest entry's time";
    // If the archive attribute is still set after `resetArchive`, it could not be cleared on this
    // file system, and the rest of the test cannot hold.
    if (Fs().Attributes("C:\\d\\b.txt") & kAttrArchive) GTEST_SKIP() << "no extended attributes here";
    // Nothing changed since: an archive-only add finds nothing to store.
    EXPECT_EQ(lib.Zip(add), 0);
    // Rewriting the file marks it changed again, so the next archive-only add stores exactly that
    // one file.
    WriteHostFile(C("d/b.txt"), "changed");
    EXPECT_EQ(lib.Zip(add), 1);
}

TEST_F(EngineLibTest, AnArchiveIsNeverStoredIntoItself) {
    TestTree(C("d"), {{"a.txt", "a"}});
    ZipRequest add;
    add.archive = "C:\\d\\self.zip";
    add.specs = {"C:\\d\\*.*"};
    ASSERT_EQ(lib.Zip(add), 1);
    add.specs = {"C:\\d\\*.*"};
    ASSERT_EQ(lib.Zip(add), 1);  // a.txt replaced; self.zip never taken
    EXPECT_EQ(Methods("C:\\d\\self.zip").count("d/self.zip"), 0u);
}

// A spec matching nothing returns 0 and the nothing-to-do message, and creates no archive file at
// all.
TEST_F(EngineLibTest, NothingToAddWritesNoArchive) {
    ZipRequest add;
    add.archive = "C:\\none.zip";
    add.specs = {"C:\\missing\\*.*"};
    EXPECT_EQ(lib.Zip(add), 0);
    EXPECT_TRUE(lib.HasMessage(kLibErrNothingToDo));
    EXPECT_FALSE(HostExists(C("none.zip")));
}

}  // namespace
}  // namespace vpk::test
