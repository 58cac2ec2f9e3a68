// Host names holding ':' or '\', or bytes that are not UTF-8, have a virtual spelling (U+F03A,
// U+F05C, U+F080 + byte) that reaches them and round-trips through an archive.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "platform/host_path.h"
#include "support/test_support.h"

namespace vpk {
namespace {

TEST(VirtualNames, ColonAndBackslashAreSpelledApartAndBack) {
    struct Row {
        std::string host, spelled;
    } rows[] = {
        {"we:ird.txt", "we\xEF\x80\xBAird.txt"},
        {"back\\slash", "back\xEF\x81\x9Cslash"},
        {"plain é.txt", "plain é.txt"},
        {"::", "\xEF\x80\xBA\xEF\x80\xBA"},
        // Bytes of another encoding (Latin-1 "é", a lone continuation byte, a cut sequence).
        {"caf\xE9.txt", "caf\xEF\x83\xA9.txt"},
        {"\x80", "\xEF\x82\x80"},
        {"ab\xC3", "ab\xEF\x83\x83"},
        {"\xC3\xA9\xFF", "\xC3\xA9\xEF\x83\xBF"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(host::VirtualNameOf(row.host), row.spelled) << row.host;
        EXPECT_EQ(host::HostNameOf(row.spelled), row.host) << row.host;
    }
    // A file of that name is listed, resolved and stated by its virtual spelling.
    test::TempDir dir;
    test::WriteHostFile(dir / "f/we:ird.txt", "odd");
    const std::string folder = Fs().ToVirtual(dir / "f");
    const std::string name = folder + "\\" + rows[0].spelled;
    EXPECT_EQ(Fs().ToVirtual(dir / "f/we:ird.txt"), name);
    EXPECT_EQ(*Fs().ToHost(name), dir / "f/we:ird.txt");
    EXPECT_TRUE(Fs().FileExists(name));
    FileFinder finder(folder + "\\*.txt");
    FindEntry entry;
    ASSERT_TRUE(finder.Next(entry));
    EXPECT_EQ(entry.name, rows[0].spelled);
}

TEST(VirtualNames, AFileWithAColonRoundTripsThroughAddAndExtract) {
    const std::string vpkcli = test::InstallDir() + "/vpkcli";
    if (!test::HostExists(test::InstallDir() + "/libvpkzip.so"))
        GTEST_SKIP() << "the zip library is not built";
    test::TempDir dir;
    test::WriteHostFile(dir / "data/we:ird.txt", "odd name");
    test::WriteHostFile(dir / "data/back\\slash.txt", "other");
    std::string out;
    ASSERT_EQ(
        test::RunShell("cd " + dir.Path() + " && " + vpkcli + " add t.zip data -r </dev/null 2>&1", &out), 0)
        << out;
    ASSERT_EQ(
        test::RunShell("cd " + dir.Path() + " && " + vpkcli + " extract t.zip -d out </dev/null 2>&1", &out),
        0)
        << out;
    EXPECT_EQ(test::ReadHostFile(dir / "out/data/we:ird.txt"), "odd name");
    EXPECT_EQ(test::ReadHostFile(dir / "out/data/back\\slash.txt"), "other");
}

}  // namespace
}  // namespace vpk
