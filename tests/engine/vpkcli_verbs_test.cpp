// The archive verbs of the built vpk program, end to end on real files.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace vpk {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder holding a "data" tree and runs the installed vpkcli
// binary against it through a shell.
class VpkcliVerbsTest : public ::testing::Test {
  protected:
    // If the binary or libvpkzip.so is absent from the install folder, the test is skipped rather
    // than failed. The tree holds a 5-byte a.txt, a 5000-byte sub/b.txt and c.log, which the tests
    // below exclude with -x '*.log'.
    void SetUp() override {
        vpk_ = test::InstallDir() + "/vpkcli";
        if (!test::HostExists(vpk_) || !test::HostExists(test::InstallDir() + "/libvpkzip.so"))
            GTEST_SKIP() << "vpkcli or the libraries not built";
        test::TestTree(dir_ / "data",
                       {{"a.txt", "alpha"}, {"sub/b.txt", std::string(5000, 'b')}, {"c.log", "log"}});
    }
    // Runs vpk in the test folder; returns the exit status.
    int Vpk(const std::string& arguments, std::string* output = nullptr) {
        // Sink for output the caller did not ask for, so RunShell always has a target.
        std::string ignored;
        // The command runs from the test folder, so relative names such as t.zip land there. Stdin
        // comes from /dev/null, so the program sees no terminal and cannot prompt. Stderr is
        // merged into the captured text, so error messages can be searched as well.
        return test::RunShell("cd '" + dir_.Path() + "' && '" + vpk_ + "' " + arguments + " < /dev/null 2>&1",
                              output ? output : &ignored);
    }

    test::TempDir dir_;
    std::string vpk_;
};

// One archive is carried through add, list, test, extract, comment and delete, and each step
// relies on what the earlier steps left.
TEST_F(VpkcliVerbsTest, AddListTestExtractDeleteAndComment) {
    std::string out;
    // -r recurses into data and -x '*.log' drops c.log, which leaves a.txt, the sub folder and
    // sub/b.txt.
    ASSERT_EQ(Vpk("add t.zip data -r -x '*.log'", &out), 0) << out;
    ASSERT_EQ(Vpk("list t.zip", &out), 0) << out;
    // The listing shows names with backslashes, while delete below names the entry with forward
    // slashes.
    EXPECT_NE(out.find("data\\a.txt"), std::string::npos) << out;
    EXPECT_NE(out.find("data\\sub\\b.txt"), std::string::npos) << out;
    EXPECT_EQ(out.find("c.log"), std::string::npos) << out;
    // The folder has its own line ending in a backslash; with the two files this makes the 3
    // entries counted next.
    EXPECT_NE(out.find("data\\sub\\\n"), std::string::npos) << "each folder has its entry: " << out;
    EXPECT_NE(out.find("3 entries"), std::string::npos) << out;

    ASSERT_EQ(Vpk("test t.zip", &out), 0) << out;
    ASSERT_EQ(Vpk("extract t.zip -d out", &out), 0) << out;
    EXPECT_EQ(test::ReadHostFile(dir_ / "out/data/sub/b.txt"), std::string(5000, 'b'));

    test::WriteHostFile(dir_ / "out/data/a.txt", "changed");
    // Status 1: with no terminal to ask whether to overwrite, the program keeps the changed a.txt
    // and reports a failure.
    EXPECT_EQ(Vpk("extract t.zip -d out", &out), 1) << out;  // no terminal: existing files are kept
    EXPECT_EQ(test::ReadHostFile(dir_ / "out/data/a.txt"), "changed");
    // Naming data/a.txt after -o allows overwriting only that file, which brings back "alpha".
    EXPECT_EQ(Vpk("extract t.zip -d out -o data/a.txt", &out), 0) << out;
    EXPECT_EQ(test::ReadHostFile(dir_ / "out/data/a.txt"), "alpha");

    ASSERT_EQ(Vpk("comment t.zip 'nightly backup'", &out), 0) << out;
    // With no text argument, comment prints the stored comment followed by a newline and nothing
    // else, as the exact match shows.
    ASSERT_EQ(Vpk("comment t.zip", &out), 0);
    EXPECT_EQ(out, "nightly backup\n");
    ASSERT_EQ(Vpk("delete t.zip data/a.txt", &out), 0) << out;
    ASSERT_EQ(Vpk("list t.zip", &out), 0);
    EXPECT_EQ(out.find("data\\a.txt"), std::string::npos) << out;
    // The comment survives the delete, so rewriting the archive keeps it.
    EXPECT_NE(out.find("Comment: nightly backup"), std::string::npos) << out;
    // A name that is not in the archive is a failure (1), not a usage error (2).
    EXPECT_EQ(Vpk("delete t.zip nothing.here", &out), 1) << out;
}

// -j stores the files without their folders, -l 9 sets the level, and -P gives the password as an
// argument.
TEST_F(VpkcliVerbsTest, PasswordsJunkedPathsAndLevels) {
    std::string out;
    ASSERT_EQ(Vpk("add s.zip data/sub/b.txt data/a.txt -j -l 9 -P Secret1", &out), 0) << out;
    ASSERT_EQ(Vpk("list s.zip", &out), 0);
    EXPECT_NE(out.find("  b.txt  (encrypted)"), std::string::npos) << out;
    EXPECT_EQ(Vpk("test s.zip -P Secret1", &out), 0) << out;
    EXPECT_EQ(Vpk("test s.zip -P wrong", &out), 1) << out;
    // Without -P the program would have to prompt, and with stdin from /dev/null it fails with
    // status 1.
    EXPECT_EQ(Vpk("test s.zip", &out), 1) << out;  // no terminal to ask on
    EXPECT_EQ(Vpk("extract s.zip -d plain -P Secret1", &out), 0) << out;
    // The file lands at plain/a.txt rather than plain/data/a.txt because -j dropped the folders.
    EXPECT_EQ(test::ReadHostFile(dir_ / "plain/a.txt"), "alpha");
}

TEST_F(VpkcliVerbsTest, AddEncryptsWithAesAndKeepsPasswordsOffTheCommandLine) {
    test::WriteHostFile(dir_ / "pw.txt", "from a file\n");
    struct Case {
        const char* what;
        std::string command;  // run in the test folder, stdin not a terminal
        int status;
        const char* says;  // in the output
        bool warned;       // the command-line password warning
    };
    // The loop prefixes each command with env -u VPK_PASSWORD, so only cases that set VPK_PASSWORD
    // inline see it. "3< pw.txt" opens the file on descriptor 3. The later cases read f.zip, d.zip
    // and e.zip made by the earlier ones, so the order matters.
    const Case cases[] = {
        {"password file", "'" + vpk_ + "' add f.zip data -r --password-file pw.txt", 0, "added", false},
        {"descriptor", "'" + vpk_ + "' add d.zip data -r --password-fd 3 3< pw.txt", 0, "added", false},
        {"-P alone answered by the environment",
         "VPK_PASSWORD='from a file' '" + vpk_ + "' add e.zip data -r -P", 0, "added", false},
        {"-P alone, nobody to ask", "'" + vpk_ + "' add n.zip data -r -P", 2, "no terminal", false},
        {"a visible password still works", "'" + vpk_ + "' add v.zip data -r -P 'from a file' --zipcrypto", 0,
         "added", true},
        {"--zipcrypto without a password", "'" + vpk_ + "' add z.zip data --zipcrypto", 2, "give one", false},
        {"test with the environment", "VPK_PASSWORD='from a file' '" + vpk_ + "' test f.zip", 0, "no errors",
         false},
        {"extract through a descriptor", "'" + vpk_ + "' extract d.zip -d out --password-fd 3 3< pw.txt", 0,
         "4 entries extracted", false},
        {"a wrong password from the environment", "VPK_PASSWORD=wrong '" + vpk_ + "' test e.zip", 1,
         "password", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(
            test::RunShell(
                "cd '" + dir_.Path() + "' && env -u VPK_PASSWORD " + c.command + " < /dev/null 2>&1", &out),
            c.status)
            << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        // Only the case that passes the password as a visible -P value may print the warning about
        // other users.
        EXPECT_EQ(out.find("other users") != std::string::npos, c.warned) << out;
    }
    // The descriptor-based extract wrote the original 5000 bytes, so decryption with the password
    // read from pw.txt worked.
    EXPECT_EQ(test::ReadHostFile(dir_ / "out/data/sub/b.txt"), std::string(5000, 'b'));
    // A usage failure (status 2) must leave no archive behind.
    EXPECT_FALSE(fs::exists(dir_ / "n.zip"));
    // The cross-check with 7zz runs only where that tool is installed.
    if (!test::ToolAvailable("7zz")) return;
    // What each archive holds, as the peer tool sees it: AES-256 unless asked otherwise.
    for (const auto& [archive, method] : {std::pair{"f.zip", "AES-256"}, std::pair{"d.zip", "AES-256"},
                                          std::pair{"e.zip", "AES-256"}, std::pair{"v.zip", "ZipCrypto"}}) {
        SCOPED_TRACE(archive);
        std::string out;
        // The password "from a file" opens f.zip and d.zip, although pw.txt ends with a newline,
        // so the file and descriptor readers drop it. The -slt listing holds the "Method = " lines
        // checked next.
        EXPECT_EQ(test::RunShell("cd '" + dir_.Path() + "' && 7zz l -slt '-pfrom a file' " + archive, &out),
                  0)
            << out;
        EXPECT_NE(out.find(std::string("Method = ") + method), std::string::npos) << out;
        EXPECT_EQ(test::RunShell("cd '" + dir_.Path() + "' && 7zz t '-pfrom a file' " + archive, &out), 0)
            << out;
    }
}

// Status 2 marks errors found in the arguments; status 1 marks failures met while working on
// archives and files.
TEST_F(VpkcliVerbsTest, ExitStatusTellsFailuresAndUsageApart) {
    // Here, 100 bytes of 'x' are not a Zip archive. The file is checked at the end to be unchanged
    // after list and add both fail on it.
    test::WriteHostFile(dir_ / "not.zip", std::string(100, 'x'));
    struct Case {
        const char* arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"list", 2, "one archive expected"},
        {"list a.zip b.zip", 2, "one archive expected"},
        {"add t.zip", 2, "at least one path"},
        {"add t.zip data -l 12", 2, "the level is a digit"},
        {"add t.zip data -q", 2, "unknown option -q"},
        {"extract t.zip -d", 2, "needs a value"},
        {"list missing.zip", 1, "no such archive"},
        {"test missing.zip", 1, "no such archive"},
        {"list not.zip", 1, "This archive is not a valid Zip archive"},
        {"add not.zip data", 1, "This archive is not a valid Zip archive"},
        {"add t.zip nothing-here", 1, "nothing-here: no such file or folder"},
        {"add t.zip nothing-here data/a.txt", 1, "1 file added"},
        {"add x.zip data -r -x '*.*'", 1, "0 files added or replaced"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Vpk(c.arguments, &out), c.status) << c.arguments << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.arguments << "\n" << out;
    }
    EXPECT_EQ(test::ReadHostFile(dir_ / "not.zip"), std::string(100, 'x'));
}

}  // namespace
}  // namespace vpk
