// Host names holding ':' or '\' have a virtual spelling (U+F03A, U+F05C) that reaches them.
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

}  // namespace
}  // namespace vpk
