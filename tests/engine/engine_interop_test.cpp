// Archives written through the engine are read by Python's zipfile, bsdtar and 7zz; archives they write
// are listed, extracted and tested through the engine. Uses the real libraries of the installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "engine/zip_engine.h"
#include "platform/file_system.h"
#include "support/test_support.h"

namespace vpk {
namespace {

namespace fs = std::filesystem;

// A Mersenne twister seeded per call gives the same bytes on every run, keeping the low byte of
// each output. Such data barely compresses, which is why photo.png is expected stored.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(random());
    return s;
}

// Single quotes keep spaces and the accented names together as one shell argument.
std::string Shell(const std::string& text) {
    return "'" + text + "'";
}

class EngineInteropTest : public ::testing::Test {
  protected:
    // The whole fixture is skipped when the engine library is absent. The tree holds six files,
    // one of them empty and one in an accented folder, which is why six successes are expected
    // below.
    void SetUp() override {
        if (!test::HostExists(test::InstallDir() + "/libvpkzip.so")) GTEST_SKIP() << "libraries not built";
        std::string text;
        for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of a text that compresses\n";
        test::TestTree(src_, {{"docs/readme.txt", text},
                              {"docs/notes/a.txt", "note"},
                              {"img/photo.png", RandomBytes(50000, 1)},
                              {"data.bin", RandomBytes(30000, 2)},
                              {"empty.txt", ""},
                              {"Caf\xC3\xA9/\xC3\xA9t\xC3\xA9.txt", "summer"}});
        // Build changes the current folder, so it is saved here and restored in TearDown for the
        // tests that follow.
        saved_ = Fs().CurrentFolder();
        engine_.SetUnattended(true);
        engine_.SetDLLDirectory(test::InstallDir());
        // Only non-zero message codes are kept as errors.
        engine_.OnMessage = [this](TZipEngine&, int code, const std::string& text) {
            if (code != 0) errors_.push_back(text);
        };
    }
    void TearDown() override { Fs().SetCurrentFolder(saved_); }

    // Adds the whole source tree (names relative to it) to a new archive.
    std::string Build(const std::string& name, int level, AddOpts options, const std::string& password = {}) {
        const std::string archive = dir_ / name;
        // Names are stored relative to src_ because the engine adds from the current folder.
        EXPECT_TRUE(Fs().SetCurrentFolder(Fs().ToVirtual(src_)));
        engine_.SetZipFileName(Fs().ToVirtual(archive));
        engine_.SetAddCompLevel(level);
        engine_.SetAddOptions(options);
        engine_.SetPassword(password);
        engine_.FSpecArgs() = {"*.*"};
        engine_.AddFiles();
        return archive;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        // A set, so comparisons ignore the archive's entry order.
        for (const auto& e : engine_.Entries()) names.insert(e.name);
        return names;
    }

    // Python reads every entry and compares it with the source tree.
    int PythonVerify(const std::string& archive, const std::string& password, bool dirNames,
                     const std::string& comment) {
        // The arguments are archive, source, password, directory flag and comment. With the flag,
        // source files are keyed by relative path, and without it by bare name, to match flat
        // archives. An empty password skips setpassword through the "pw and" short circuit.
        const std::string script =
            "import zipfile,sys,os\n"
            "z=zipfile.ZipFile(sys.argv[1]); src=sys.argv[2]; pw=sys.argv[3].encode(); "
            "dirs=sys.argv[4]=='1'\n"
            "pw and z.setpassword(pw)\n"
            "assert z.testzip() is None\n"
            "files={}\n"
            "for root,_,names in os.walk(src):\n"
            "  for n in names:\n"
            "    p=os.path.join(root,n); files[os.path.relpath(p,src) if dirs else n]=open(p,'rb').read()\n"
            "got={i.filename:z.read(i) for i in z.infolist() if not i.is_dir()}\n"
            "assert got==files, (sorted(got), sorted(files))\n"
            "assert z.comment==sys.argv[5].encode(), z.comment\n";
        test::WriteHostFile(dir_ / "verify.py", script);
        std::string output;
        // stderr is merged so that a failing assert's message appears in the test output.
        const int rc = test::RunShell("python3 " + Shell(dir_ / "verify.py") + " " + Shell(archive) + " " +
                                          Shell(src_) + " " + Shell(password) + " " + (dirNames ? "1" : "0") +
                                          " " + Shell(comment) + " 2>&1",
                                      &output);
        EXPECT_EQ(rc, 0) << output;
        return rc;
    }

    test::TempDir dir_;
    const std::string src_ = dir_ / "src";
    std::string saved_;
    TZipEngine engine_;
    std::vector<std::string> errors_;
};

TEST_F(EngineInteropTest, OurArchivesAreReadByTheOtherTools) {
    using enum AddOptsEnum;
    struct Case {
        const char* name;
        int level;
        AddOpts options;
        std::string password;
        std::string comment;
        EncryptOpts encryption = EncryptOpts::encTraditional;
    };
    const Case cases[] = {
        {"stored.zip", 0, {AddDirNames, AddRecurseDirs}, "", ""},
        {"level1.zip", 1, {AddDirNames, AddRecurseDirs}, "", "first level"},
        {"level6.zip", 6, {AddDirNames, AddRecurseDirs}, "", ""},
        {"level9.zip", 9, {AddDirNames, AddRecurseDirs}, "", ""},
        {"flat.zip", 6, {AddRecurseDirs}, "", ""},
        {"secret.zip", 6, {AddDirNames, AddRecurseDirs, AddEncrypt}, "Secret1", "locked"},
        // Python's zipfile knows no AES: the other two tools check it.
        {"aes.zip",
         6,
         {AddDirNames, AddRecurseDirs, AddEncrypt},
         "Secret1",
         "locked",
         EncryptOpts::encAes256},
    };
    // A tool missing from the host only skips its own check; python3 is run unconditionally.
    const bool haveBsdtar = test::ToolAvailable("bsdtar"), have7zz = test::ToolAvailable("7zz");
    for (const Case& c : cases) {
        errors_.clear();
        engine_.SetAddEncryption(c.encryption);
        const std::string archive = Build(c.name, c.level, c.options, c.password);
        // Six successes, one for every file of the source tree.
        EXPECT_EQ(engine_.SuccessCount(), 6) << c.name;
        EXPECT_TRUE(errors_.empty()) << c.name << ": " << (errors_.empty() ? "" : errors_[0]);
        // The comment is set after the archive is built, and every later check reads it as the
        // archive's comment.
        if (!c.comment.empty()) engine_.SetArchiveComment(c.comment);
        const bool aes = c.encryption == EncryptOpts::encAes256;
        if (!aes) PythonVerify(archive, c.password, c.options.Has(AddDirNames), c.comment);
        for (const auto& e : engine_.Entries()) {
            // photo.png is random and cannot shrink, so the engine stores it: method 0, and 99 in
            // the header when AES is on.
            if (e.name == "img\\photo.png") {
                EXPECT_EQ(e.compressionMethod, aes ? 99 : 0) << c.name;  // a store suffix
            }
            // Every entry, the empty file included, is encrypted exactly when a password was
            // given.
            EXPECT_EQ(e.Encrypted(), !c.password.empty()) << c.name << " " << e.name;
        }
        std::string output;
        if (haveBsdtar) {
            // bsdtar extracts every entry to stdout; only its exit status counts.
            const std::string pass = c.password.empty() ? "" : " --passphrase " + c.password;
            EXPECT_EQ(test::RunShell("bsdtar" + pass + " -xOf " + Shell(archive) + " > /dev/null 2>&1"), 0)
                << c.name;
        }
        if (have7zz) {
            EXPECT_EQ(
                test::RunShell("7zz t -p" + Shell(c.password) + " " + Shell(archive) + " 2>&1", &output), 0)
                << c.name << output;
            // Beyond a zero status, 7zz's test report must also say Everything is Ok.
            EXPECT_NE(output.find("Everything is Ok"), std::string::npos) << c.name;
        }
    }
}

TEST_F(EngineInteropTest, ArchivesOfTheOtherToolsAreListedExtractedAndTested) {
    struct Case {
        const char* tool;
        std::string command;  // writes archive.zip of src
        std::string password;
    };
    const std::string pythonWriter =
        "import zipfile,sys,os\n"
        "z=zipfile.ZipFile(sys.stdout.buffer,'w',zipfile.ZIP_DEFLATED)\n"  // not seekable: data descriptors
        "z.comment=b'from python'\n"
        "for root,_,names in os.walk('.'):\n"
        "  for n in names:\n"
        "    p=os.path.join(root,n)\n"
        "    with z.open(os.path.relpath(p,'.'),'w') as out: out.write(open(p,'rb').read())\n"
        "z.close()\n";
    test::WriteHostFile(dir_ / "write.py", pythonWriter);
    const std::string archive = dir_ / "archive.zip";
    // 7zz appears twice, once plain and once with ZipCrypto; a tool the host lacks skips its
    // cases.
    const std::vector<Case> cases = {
        {"python3", "cd " + Shell(src_) + " && python3 " + Shell(dir_ / "write.py") + " > " + Shell(archive),
         ""},
        {"7zz", "cd " + Shell(src_) + " && 7zz a -tzip -r " + Shell(archive) + " . > /dev/null", ""},
        {"7zz",
         "cd " + Shell(src_) + " && 7zz a -tzip -mem=ZipCrypto -pSecret1 -r " + Shell(archive) +
             " . > /dev/null",
         "Secret1"},
        {"bsdtar", "cd " + Shell(src_) + " && bsdtar --format zip -cf " + Shell(archive) + " .", ""},
    };
    // Names are expected with backslashes, the engine's listing separator, whichever separator the
    // tool wrote.
    const std::set<std::string> files = {"docs\\readme.txt", "docs\\notes\\a.txt",
                                         "img\\photo.png",   "data.bin",
                                         "empty.txt",        "Caf\xC3\xA9\\\xC3\xA9t\xC3\xA9.txt"};
    for (const Case& c : cases) {
        if (!test::ToolAvailable(c.tool)) continue;
        // The old archive is removed first because adding to an existing zip with 7zz a would
        // update it instead of starting anew.
        fs::remove(archive);
        ASSERT_EQ(test::RunShell(c.command), 0) << c.command;
        errors_.clear();
        engine_.SetZipFileName(Fs().ToVirtual(archive));
        std::set<std::string> names;
        for (const auto& n : Names()) {
            // Folder entries end in a backslash and are dropped; on a one-character name, n[1]
            // reads the string's terminating null, which is allowed.
            std::string name = n[0] == '.' && n[1] == '\\' ? n.substr(2) : n;  // bsdtar stores "./x"
            if (!name.empty() && name.back() != '\\') names.insert(name);
        }
        EXPECT_EQ(names, files) << c.command;

        engine_.SetPassword(c.password);
        engine_.SetExtrOptions(ExtrOpts{ExtrOptsEnum::ExtrTest});
        engine_.ExtractFiles();
        // At least six, because the tools may also store folder entries that are tested.
        EXPECT_GE(engine_.SuccessCount(), 6) << c.command;
        EXPECT_TRUE(errors_.empty()) << c.command << ": " << (errors_.empty() ? "" : errors_[0]);

        // out is emptied and recreated for each tool, so files from an earlier case cannot satisfy
        // these checks.
        const std::string out = dir_ / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        engine_.SetExtrBaseDir(Fs().ToVirtual(out));
        engine_.SetExtrOptions(ExtrOpts{ExtrOptsEnum::ExtrDirNames});
        engine_.ExtractFiles();
        EXPECT_EQ(test::ReadHostFile(out + "/docs/readme.txt"),
                  test::ReadHostFile(src_ + "/docs/readme.txt"));
        EXPECT_EQ(test::ReadHostFile(out + "/img/photo.png"), test::ReadHostFile(src_ + "/img/photo.png"));
        EXPECT_EQ(test::ReadHostFile(out + "/Caf\xC3\xA9/\xC3\xA9t\xC3\xA9.txt"), "summer") << c.command;
    }
}

TEST_F(EngineInteropTest, MoreThan65535EntriesAreListed) {
    // 65600 entries exceed the 65535 that the classic end record can count, so Python writes Zip64
    // and the engine must read the count from there.
    const std::string archive = dir_ / "many.zip";
    test::WriteHostFile(dir_ / "many.py",
                        "import zipfile,sys\n"
                        "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                        "for i in range(65600): z.writestr('f%05d' % i, '')\n"
                        "z.close()\n");
    ASSERT_EQ(test::RunShell("python3 " + Shell(dir_ / "many.py") + " " + Shell(archive)), 0);
    engine_.SetZipFileName(archive);
    ASSERT_EQ(engine_.EntryCount(), 65600);
    // range(65600) ends at f65599, so the last name shows the list is complete and in order.
    EXPECT_EQ(engine_.Entries().back().name, "f65599");
    EXPECT_TRUE(engine_.Layout().zip64);
}

}  // namespace
}  // namespace vpk
