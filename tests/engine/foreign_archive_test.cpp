// Archives as other writers lay them out (tests/engine/fixtures/foreign_archives.py makes them): list,
// test and extract through vpkcli agree, every readable entry comes out with its bytes, and the exit
// status says whether anything was lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/test_support.h"

namespace vpk {
namespace {

namespace fs = std::filesystem;

// Maps each regular file under root, by its path relative to root, to its contents. A root that
// does not exist gives an empty map, so a failed extraction shows up as missing names rather than
// as an error thrown by the iterator.
std::map<std::string, std::string> FilesIn(const fs::path& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& item : fs::recursive_directory_iterator(root))
        if (item.is_regular_file())
            files[fs::relative(item.path(), root).string()] = test::ReadHostFile(item.path().string());
    return files;
}

// SetUp skips the test when vpkcli is not built, then has the Python script write every archive
// into a fresh temporary folder; a failure of the script ends the test.
class ForeignArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vpk_ = test::InstallDir() + "/vpkcli";
        if (!test::HostExists(vpk_)) GTEST_SKIP() << "vpkcli not built";
        const std::string script = std::string(VPK_SOURCE_DIR) + "/tests/engine/fixtures/foreign_archives.py";
        ASSERT_EQ(test::RunShell("python3 '" + script + "' '" + dir_.Path() + "' 2>&1"), 0);
    }
    // Runs vpkcli inside the temporary folder so archive names can stay relative. stdin comes from
    // /dev/null, so a prompt reads end of input instead of waiting, and stderr is merged into the
    // captured output.
    int Vpk(const std::string& arguments, std::string* output) {
        return test::RunShell("cd '" + dir_.Path() + "' && '" + vpk_ + "' " + arguments + " < /dev/null 2>&1",
                              output);
    }
    test::TempDir dir_;
    std::string vpk_;
};

TEST_F(ForeignArchiveTest, ListTestAndExtractAgreeAndLoseNothingSilently) {
    // The same 40-line text is required as the content of several entries below.
    const std::string text = [] {
        std::string t;
        for (int i = 0; i < 40; ++i) t += "hello from another writer\n";
        return t;
    }();
    struct Case {
        const char* archive;
        int entries;                               // listed
        bool lost;                                 // test and extract exit non-zero
        std::map<std::string, std::string> files;  // extracted (a subset where there are many)
        const char* says;                          // in the output of test
    };
    // For many.zip, 4464 is 70000 minus 65536, which is what a 16-bit entry count keeps of 70000.
    // The sig.zip name is split into two literals because a hex escape takes every hex digit that
    // follows it, and "\x07" directly followed by "0123…" would form a single over-long escape.
    const Case cases[] = {
        {"many.zip", 70000, false, {{"e69999", ""}, {"e00000", ""}}, "4464 recorded, 70000 read"},
        {"fewer.zip", 3, false, {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}}, "1 recorded, 3 read"},
        {"sig.zip",
         2,
         false,
         {{"a.txt", text},
          {"n_PK\x06\x07"
           "0123456789abcdef",
           "signature bytes"}},
         ""},
        {"crc.zip", 2, true, {{"good.txt", "good"}}, "CRC differs"},
        {"dosdir.zip", 2, false, {{"folder/in.txt", "inside"}}, ""},
        {"colon.zip", 1, false, {{"a:b.txt", "colon"}}, ""},
        {"names.zip", 2, false, {{"nul.txt", "nul"}, {"unnamed-2", "no name"}}, ""},
        {"size.zip", 2, true, {{"ok.txt", "intact"}}, "huge.txt"},
        {"methods.zip",
         4,
         false,
         {{"bzip2.txt", text}, {"lzma.txt", text}, {"xz.txt", text}, {"zstd.txt", text}},
         ""},
        {"frames.zip", 1, false, {{"frames.txt", text + "second frame\n"}}, ""},
        {"set.zip", 2, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        std::string out;
        EXPECT_EQ(Vpk(std::string("list ") + c.archive, &out), 0) << out;
        // The expected count uses "entry" for exactly 1 and "entries" otherwise.
        EXPECT_NE(out.find(std::to_string(c.entries) + (c.entries == 1 ? " entry" : " entries")),
                  std::string::npos)
            << out;
        // Any non-zero exit counts as a loss, compared against the case's lost flag.
        EXPECT_EQ(Vpk(std::string("test ") + c.archive, &out) != 0, c.lost) << out;
        // An empty says always matches, since find("") returns 0.
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        if (c.entries > 1000) continue;  // 70,000 empty files: listing and test are the point
        // Each archive extracts into its own folder, so files from one case cannot satisfy
        // another.
        const std::string folder = std::string("x_") + c.archive;
        EXPECT_EQ(Vpk(std::string("extract ") + c.archive + " -d " + folder, &out) != 0, c.lost) << out;
        const auto files = FilesIn(fs::path(dir_.Path()) / folder);
        // Only the named files are checked; other extracted files do not fail the case.
        for (const auto& [name, data] : c.files) {
            ASSERT_TRUE(files.count(name)) << name << "\n" << out;
            EXPECT_EQ(files.at(name), data) << name;
        }
        if (std::string(c.archive) == "dosdir.zip")
            EXPECT_TRUE(fs::is_directory(fs::path(dir_.Path()) / folder / "folder"));
        // set.zip lists no expected files; instead the rebuilt file is compared with the source
        // file the script left in splitsrc.
        if (std::string(c.archive) == "set.zip") {
            ASSERT_TRUE(files.count("splitsrc/big.bin")) << out;
            EXPECT_EQ(files.at("splitsrc/big.bin"), test::ReadHostFile(dir_ / "splitsrc/big.bin"));
        }
    }
    // A missing piece of the split set is named.
    fs::remove(fs::path(dir_.Path()) / "set.z02");
    std::string out;
    // This runs after the loop, so the set has already been extracted whole once. Without its
    // middle piece, test must fail and name that piece.
    EXPECT_NE(Vpk("test set.zip", &out), 0);
    EXPECT_NE(out.find("set.z02"), std::string::npos) << out;
}

}  // namespace
}  // namespace vpk
