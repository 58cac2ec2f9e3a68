// Names of every encoding class, listed and then extracted, tested and deleted one by one by their
// listed names, through the engine with the real libraries and through vpkcli: exactly that entry is
// affected each time.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/zip_engine.h"
#include "engine/zipshared/zip_format.h"
#include "platform/file_system.h"
#include "platform/host_path.h"
#include "support/test_support.h"
#include "zip_test_archive.h"

namespace vpk {
namespace {

namespace fs = std::filesystem;

// One archive entry and the spelling the engine lists for it; what labels the case in traces.
struct NameCase {
    const char* what;
    test::TestEntry entry;
    std::string listed;  // the name List gives
};

std::vector<NameCase> NameCases() {
    // Each entry's data embeds its name, so an extracted file shows which entry it came from; host
    // 0 and 3 give the DOS and Unix cases their labels say.
    auto entry = [](std::string name, std::uint8_t host, std::uint16_t flags = 0, std::string extra = {}) {
        test::TestEntry e;
        e.name = std::move(name);
        e.host = host;
        e.flags = flags;
        e.extra = std::move(extra);
        e.data = "data of " + e.name;
        return e;
    };
    // Order matters: the listing is compared with this vector as it stands, and each case's index
    // is reused for SelectEntries. The case twins and the b?.txt/b1.txt pair check that a name
    // selects only itself.
    return {
        {"OEM bytes from DOS", entry("d\x82j\x85.txt", 0), "d\xC3\xA9j\xC3\xA0.txt"},
        // A Unix name is bytes: the one that is not UTF-8 is listed in its virtual spelling and comes
        // back as it was stored.
        {"bytes from Unix that are not UTF-8", entry("caf\xE9.txt", 3), "caf\xEF\x83\xA9.txt"},
        {"colon and backslash from Unix", entry("we:ird\\1.txt", 3),
         "we\xEF\x80\xBAird\xEF\x81\x9C"
         "1.txt"},
        {"UTF-8 flag",
         entry("\xC3\xBC"
               "ber.txt",
               3, 0x0800),
         "\xC3\xBC"
         "ber.txt"},
        {"Unicode-path extra field",
         entry("na_ve.txt", 0, 0, test::UnicodePathExtra("na_ve.txt", "na\xC3\xAFve.txt")),
         "na\xC3\xAFve.txt"},
        {"lower case", entry("a.txt", 3), "a.txt"},
        {"upper case twin", entry("A.TXT", 3), "A.TXT"},
        {"folder stored with /", entry("dir/sub.txt", 3), "dir\\sub.txt"},
        {"wildcard in the name", entry("b?.txt", 3), "b?.txt"},
        {"pattern's neighbour", entry("b1.txt", 3), "b1.txt"},
    };
}

// Paths are relative to root and only regular files count, so created folders are ignored; a
// missing root gives an empty list.
std::vector<std::string> FilesUnder(const std::string& root) {
    std::vector<std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& item : fs::recursive_directory_iterator(root))
        if (item.is_regular_file()) files.push_back(fs::relative(item.path(), root).string());
    return files;
}

class ExactSelectionTest : public ::testing::Test {
  protected:
    // The test is skipped without the extraction library. The archive's bytes are built once here,
    // and Open writes them to disk again before each step, because deletion changes the file.
    void SetUp() override {
        if (!test::HostExists(test::InstallDir() + "/libvpkunz.so")) GTEST_SKIP() << "libraries not built";
        for (const auto& c : cases_) entries_.push_back(c.entry);
        bytes_ = test::BuildTestArchive(entries_);
        engine_.SetUnattended(true);
        engine_.SetDLLDirectory(test::InstallDir());
    }
    // A fresh copy of the archive, opened in the engine.
    std::string Open(const std::string& name) {
        const std::string host = dir_ / name;
        test::WriteHostFile(host, bytes_);
        engine_.SetZipFileName(Fs().ToVirtual(host));
        return host;
    }
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (const auto& e : engine_.Entries()) names.push_back(e.name);
        return names;
    }

    const std::vector<NameCase> cases_ = NameCases();
    std::vector<test::TestEntry> entries_;
    std::string bytes_;
    test::TempDir dir_;
    TZipEngine engine_;
};

TEST_F(ExactSelectionTest, EachListedNameSelectsExactlyItsEntry) {
    Open("list.zip");
    std::vector<std::string> expected;
    for (const auto& c : cases_) expected.push_back(c.listed);
    // The listing keeps the order in which the entries were built.
    ASSERT_EQ(Listed(), expected);

    for (std::size_t i = 0; i < cases_.size(); ++i) {
        SCOPED_TRACE(cases_[i].what);
        const std::string listed = cases_[i].listed;
        // Extract by name: one file, holding this entry's data.
        Open("x.zip");
        const std::string out = dir_ / ("out" + std::to_string(i));
        fs::create_directories(out);
        engine_.SetExtrBaseDir(Fs().ToVirtual(out));
        engine_.SetExtrOptions({ExtrOptsEnum::ExtrDirNames});
        engine_.FSpecArgs() = {listed};
        // Exact-name matching makes the '?' in b?.txt literal, so b1.txt is not taken along with
        // it.
        engine_.SetSpecMatching(SpecMatch::ExactNames);
        engine_.ExtractFiles();
        const auto files = FilesUnder(out);
        ASSERT_EQ(files.size(), 1u);
        std::string onDisk = listed;
        for (char& ch : onDisk) ch = ch == '\\' ? '/' : ch;
        // The listed backslashes become '/' before HostNameOf maps the name to the spelling that
        // extraction writes on the host.
        onDisk = host::HostNameOf(onDisk);  // the host spells ':', '\\' and other bytes as they were stored
        EXPECT_EQ(files[0], onDisk);
        EXPECT_EQ(test::ReadHostFile(out + "/" + files[0]), cases_[i].entry.data);
        EXPECT_TRUE(engine_.LastCall().Succeeded());
        // done counts the entries handled by this call, which must be one.
        EXPECT_EQ(engine_.LastCall().done, 1);

        // Test by index.
        engine_.SetExtrOptions({ExtrOptsEnum::ExtrTest});
        // In the freshly opened copy, index i is this case's entry, because cases_ and the listing
        // share one order.
        engine_.SelectEntries({static_cast<int>(i)});
        engine_.ExtractFiles();
        EXPECT_EQ(engine_.SuccessCount(), 1);

        // Delete by name: every other entry stays.
        engine_.FSpecArgs() = {listed};
        engine_.SetSpecMatching(SpecMatch::ExactNames);
        engine_.DeleteFiles();
        EXPECT_EQ(engine_.SuccessCount(), 1);
        std::vector<std::string> rest = expected;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        EXPECT_EQ(Listed(), rest);
    }
}

// Each central header of the archive in bytes, in directory order, its local header offset zeroed (an
// entry removed before it moves its data).
std::vector<std::string> CentralHeaders(const std::string& archive) {
    const std::string bytes = test::ReadHostFile(archive);
    // The end record is taken from the file's very tail, which holds only while the archive has no
    // comment.
    const auto* end =
        reinterpret_cast<const std::uint8_t*>(bytes.data() + bytes.size() - zip::kEndRecordSize);
    // Offset 16 of the end record is the central directory's start and offset 10 its entry count;
    // each header's length is the fixed size plus its name, extra and comment lengths at 28, 30
    // and 32.
    std::size_t at = zip::Get32(end + 16);
    std::vector<std::string> headers;
    for (std::uint16_t i = 0; i < zip::Get16(end + 10); ++i) {
        const auto* h = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        const std::size_t size =
            zip::kCentralHeaderSize + zip::Get16(h + 28) + zip::Get16(h + 30) + zip::Get16(h + 32);
        std::string header = bytes.substr(at, size);
        // Offset 42 is the local header offset, the one field a deletion is expected to change.
        test::Patch32(header, 42, 0);
        headers.push_back(std::move(header));
        at += size;
    }
    return headers;
}

TEST_F(ExactSelectionTest, DeletingAnEntryKeepsEveryOtherCentralHeaderByteForByte) {
    // Beside the names of every encoding class: an entry comment, an extra block nobody here reads, and
    // an entry marked encrypted (copied raw, never opened).
    test::TestEntry commented;
    commented.name = "commented.txt";
    commented.comment = "what this file is";
    test::TestEntry withExtra;
    withExtra.name = "extra.txt";
    // The explicit length of 8 keeps the bytes after the embedded zero, which a plain C string
    // would cut off.
    withExtra.extra = std::string(
        "\xFE\xCA\x04\x00"
        "abcd",
        8);
    test::TestEntry encrypted;
    encrypted.name = "secret.bin";
    encrypted.flags = zip::kFlagEncrypted;
    encrypted.host = 3;
    for (test::TestEntry* e : {&commented, &withExtra, &encrypted}) {
        e->data = "data of " + e->name;
        entries_.push_back(*e);
    }
    bytes_ = test::BuildTestArchive(entries_);
    const std::string archive = Open("copy.zip");
    const std::vector<std::string> before = CentralHeaders(archive);
    // Thirteen headers are expected: the ten name cases plus the three entries added here.
    ASSERT_EQ(before.size(), entries_.size());
    // The first goes: every other entry is copied to another place.
    engine_.FSpecArgs() = {cases_[0].listed};
    engine_.SetSpecMatching(SpecMatch::ExactNames);
    engine_.DeleteFiles();
    ASSERT_EQ(engine_.SuccessCount(), 1);
    // After the first entry is removed, the remaining headers, offsets zeroed, must equal the old
    // ones from the second on.
    EXPECT_EQ(CentralHeaders(archive), std::vector<std::string>(before.begin() + 1, before.end()));
}

TEST_F(ExactSelectionTest, PatternsFollowTheDosRuleAndMissingNamesAreReported) {
    Open("p.zip");
    // A plain name is exact: "A.txt" is neither "a.txt" nor "A.TXT".
    engine_.FSpecArgs() = {"A.txt", "b1.txt"};
    engine_.DeleteFiles();
    EXPECT_EQ(engine_.SuccessCount(), 1);
    EXPECT_EQ(engine_.LastCall().notFound, 1);
    // One missing name marks the whole call as not succeeded, even though the other name was
    // deleted.
    EXPECT_FALSE(engine_.LastCall().Succeeded());

    // A pattern matches without regard to case, '?' one character (itself included).
    Open("p.zip");
    // Under the pattern rule, B?.TXT takes both b?.txt and b1.txt, while a.txt and A.TXT stay.
    engine_.FSpecArgs() = {"B?.TXT"};
    engine_.DeleteFiles();
    const std::vector<std::string> names = Listed();
    const std::set<std::string> left(names.begin(), names.end());
    EXPECT_EQ(left.count("b?.txt") + left.count("b1.txt"), 0u);
    EXPECT_EQ(left.count("a.txt") + left.count("A.TXT"), 2u);

    // Extracting a name that is not there does nothing and says so.
    Open("p.zip");
    const std::string out = dir_ / "none";
    fs::create_directories(out);
    engine_.SetExtrBaseDir(Fs().ToVirtual(out));
    engine_.SetExtrOptions({ExtrOptsEnum::ExtrDirNames});
    engine_.FSpecArgs() = {"missing.txt"};
    engine_.ExtractFiles();
    EXPECT_EQ(engine_.LastCall().notFound, 1);
    EXPECT_EQ(engine_.LastCall().done, 0);
    EXPECT_TRUE(FilesUnder(out).empty());
}

// "*.*" is every name, dotless ones and case twins included, for a test as for an extraction: the
// libraries once read it as "names holding a dot" and tested or extracted only z.txt of these four.
TEST_F(ExactSelectionTest, StarDotStarSelectsDotlessNamesForTestAndExtraction) {
    std::vector<test::TestEntry> entries;
    // Four names: two case twins, a dotless name inside a folder, and z.txt as the only one with a
    // dot.
    for (const char* name : {"A", "a", "d0/doc", "z.txt"}) {
        test::TestEntry e;
        e.name = name;
        e.host = 3;
        e.data = std::string("data of ") + name;
        entries.push_back(e);
    }
    const std::string host = dir_ / "dotless.zip";
    test::WriteHostFile(host, test::BuildTestArchive(entries));
    engine_.SetZipFileName(Fs().ToVirtual(host));

    // A test run with folder names set must still count all four entries.
    engine_.SetExtrOptions({ExtrOptsEnum::ExtrDirNames, ExtrOptsEnum::ExtrTest});
    engine_.FSpecArgs() = {"*.*"};
    engine_.ExtractFiles();
    EXPECT_EQ(engine_.SuccessCount(), 4);
    EXPECT_TRUE(engine_.LastCall().Succeeded());

    const std::string out = dir_ / "dotless";
    fs::create_directories(out);
    engine_.SetExtrBaseDir(Fs().ToVirtual(out));
    engine_.SetExtrOptions({ExtrOptsEnum::ExtrDirNames});
    engine_.FSpecArgs() = {"*.*"};
    engine_.ExtractFiles();
    EXPECT_EQ(engine_.LastCall().done, 4);
    // d0/doc is read through a '/' path, so it must have been extracted into its folder.
    for (const auto& e : entries) EXPECT_EQ(test::ReadHostFile(out + "/" + e.name), e.data) << e.name;
}

TEST_F(ExactSelectionTest, MissingExtractionFolderRefusesTheCall) {
    Open("m.zip");
    // A base folder that does not exist, and one that is really a file, are both refused before
    // anything is written.
    for (const std::string& base : {dir_ / "nowhere", dir_ / "m.zip"}) {
        SCOPED_TRACE(base);
        const auto saved = Fs().CurrentFolder();
        engine_.SetExtrBaseDir(Fs().ToVirtual(base));
        engine_.SetExtrOptions({ExtrOptsEnum::ExtrDirNames});
        engine_.ExtractFiles();
        EXPECT_EQ(engine_.SuccessCount(), 0);
        EXPECT_EQ(engine_.ErrorCode(), zipmsg::kExtractFolderMissing);
        EXPECT_EQ(engine_.LastCall().worst, zipmsg::Severity::Fatal);
        // The refused call must leave the current folder where it was.
        EXPECT_EQ(Fs().CurrentFolder(), saved);
        EXPECT_EQ(FilesUnder(dir_.Path()).size(), 1u);  // the archive alone
    }
}

class VpkcliSelectionTest : public ExactSelectionTest {
  protected:
    // A skip in the base SetUp only returns from that function, so the lines below still run, but
    // gtest runs no body for a skipped test.
    void SetUp() override {
        ExactSelectionTest::SetUp();
        vpk_ = test::InstallDir() + "/vpkcli";
        if (!test::HostExists(vpk_)) GTEST_SKIP() << "vpkcli not built";
    }
    int Vpk(const std::string& arguments, std::string* output) {
        // Runs in dir_, so names such as v.zip and the -d folders resolve there; stdin comes from
        // /dev/null so no prompt can wait, and stderr joins the output.
        return test::RunShell("cd '" + dir_.Path() + "' && '" + vpk_ + "' " + arguments + " < /dev/null 2>&1",
                              output);
    }
    static std::string Quoted(const std::string& text) { return "'" + text + "'"; }
    std::string vpk_;
};

TEST_F(VpkcliSelectionTest, ExtractAndDeleteActOnExactlyTheNamesGiven) {
    std::string out;
    test::WriteHostFile(dir_ / "v.zip", bytes_);
    ASSERT_EQ(Vpk("list v.zip", &out), 0) << out;
    for (const auto& c : cases_) EXPECT_NE(out.find(c.listed), std::string::npos) << c.listed << "\n" << out;

    for (std::size_t i = 0; i < cases_.size(); ++i) {
        SCOPED_TRACE(cases_[i].what);
        const std::string listed = cases_[i].listed;
        // Names holding * or ? are skipped, because the command line would read them as patterns.
        if (listed.find_first_of("*?") != std::string::npos) continue;  // a pattern on the command line
        const std::string folder = "cli" + std::to_string(i);
        ASSERT_EQ(Vpk("extract v.zip -d " + folder + " " + Quoted(listed), &out), 0) << out;
        const auto files = FilesUnder(dir_ / folder);
        ASSERT_EQ(files.size(), 1u) << out;
        EXPECT_EQ(test::ReadHostFile(dir_ / (folder + "/" + files[0])), cases_[i].entry.data);

        test::WriteHostFile(dir_ / "d.zip", bytes_);
        ASSERT_EQ(Vpk("delete d.zip " + Quoted(listed), &out), 0) << out;
        // The message's count is the number of cases minus one, 9 left of 10.
        EXPECT_NE(out.find("1 entry deleted, " + std::to_string(cases_.size() - 1) + " left"),
                  std::string::npos)
            << out;
        ASSERT_EQ(Vpk("list d.zip", &out), 0);
        // A listed line is two spaces, the name and a newline, so its absence shows the entry is
        // gone.
        EXPECT_EQ(out.find("  " + listed + "\n"), std::string::npos) << out;
    }
}

TEST_F(VpkcliSelectionTest, AnswersAndExitStatus) {
    std::vector<test::TestEntry> bs;
    // b1, b2 and bx match b?.txt, b10 does not because it has two characters there, and a.txt and
    // A.TXT are twins.
    for (const char* name : {"b1.txt", "b2.txt", "bx.txt", "b10.txt", "a.txt", "A.TXT"}) {
        test::TestEntry e;
        e.name = name;
        e.host = 3;
        e.data = name;
        bs.push_back(e);
    }
    test::WriteHostFile(dir_ / "b.zip", test::BuildTestArchive(bs));
    std::string out;
    // Extracting a missing name exits with 1 and writes nothing.
    EXPECT_EQ(Vpk("extract b.zip -d o missing.txt", &out), 1) << out;
    EXPECT_NE(out.find("Not found in the archive: missing.txt"), std::string::npos) << out;
    EXPECT_TRUE(FilesUnder(dir_ / "o").empty());

    // Deleting a.txt leaves A.TXT; the pattern then removes b1, b2 and bx, leaving A.TXT and
    // b10.txt as the 2 entries checked below.
    EXPECT_EQ(Vpk("delete b.zip a.txt", &out), 0) << out;
    EXPECT_EQ(Vpk("delete b.zip 'b?.txt'", &out), 0) << out;
    ASSERT_EQ(Vpk("list b.zip", &out), 0);
    for (const char* gone : {" a.txt", "b1.txt", "b2.txt", "bx.txt"})
        EXPECT_EQ(out.find(gone), std::string::npos) << gone;
    for (const char* kept : {"A.TXT", "b10.txt", "2 entries"})
        EXPECT_NE(out.find(kept), std::string::npos) << kept;

    // Existing files all kept: nothing extracted is no success.
    ASSERT_EQ(Vpk("extract b.zip -d o", &out), 0) << out;
    EXPECT_EQ(Vpk("extract b.zip -d o", &out), 1) << out;
    EXPECT_NE(out.find("0 entries extracted, 2 existing files kept"), std::string::npos) << out;
}

TEST_F(VpkcliSelectionTest, ListShowsControlCharactersEscaped) {
    test::TestEntry e;
    // ESC followed by [2J would clear a terminal, so the listing must show the escape as \x1B
    // text.
    e.name = "x\x1B[2Jy.txt";
    e.host = 3;
    e.data = "x";
    test::WriteHostFile(dir_ / "c.zip", test::BuildTestArchive({e}));
    std::string out;
    ASSERT_EQ(Vpk("list c.zip", &out), 0) << out;
    EXPECT_EQ(out.find('\x1B'), std::string::npos);
    EXPECT_NE(out.find("x\\x1B[2Jy.txt"), std::string::npos) << out;
}

TEST_F(VpkcliSelectionTest, CommentIsClearedKeptWholeAndStoredAsUtf8WhenOemCannotHoldIt) {
    test::TestEntry dos;
    dos.name = "a.txt";
    dos.host = 0;  // its comment follows the OEM code page
    dos.data = "a";
    test::WriteHostFile(dir_ / "k.zip", test::BuildTestArchive({dos}));
    std::string out;
    const struct {
        std::string text;
        std::string stored;
    } texts[] = {{"caf\xC3\xA9", "caf\x82"},
                 {"\xE4\xB8\xAD\xE6\x96\x87 caf\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87 caf\xC3\xA9"}};
    for (const auto& t : texts) {
        ASSERT_EQ(Vpk("comment k.zip " + Quoted(t.text), &out), 0) << out;
        const std::string bytes = test::ReadHostFile(dir_ / "k.zip");
        // The archive comment is the file's last bytes, so the file's tail is compared.
        EXPECT_EQ(bytes.substr(bytes.size() - t.stored.size()), t.stored);
        ASSERT_EQ(Vpk("comment k.zip", &out), 0);
        EXPECT_EQ(out, t.text + "\n");
    }
    // An empty argument clears the comment; reading it afterwards prints nothing, not even a
    // newline.
    ASSERT_EQ(Vpk("comment k.zip ''", &out), 0) << out;
    ASSERT_EQ(Vpk("comment k.zip", &out), 0);
    EXPECT_EQ(out, "");

    const std::string before = test::ReadHostFile(dir_ / "k.zip");
    // 70000 characters exceed what the 16-bit comment length can record, so the command fails and
    // the file stays byte for byte as it was.
    EXPECT_EQ(Vpk("comment k.zip " + std::string(70000, 'c'), &out), 1);
    EXPECT_NE(out.find("longer than an archive can hold"), std::string::npos);
    EXPECT_EQ(test::ReadHostFile(dir_ / "k.zip"), before);
}

}  // namespace
}  // namespace vpk
