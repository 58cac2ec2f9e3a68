// The platform table a program hands to the libraries it loads: what it reports, and what a reader
// takes from a table of another version.
#include "platform/host_platform.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/temporary_files.h"
#include "support/test_support.h"

namespace vpk {
namespace {

// AdoptHostPlatform changes the process-wide drive table and current folder, so each test saves
// both in SetUp and puts them back in TearDown. dir_ is the folder behind the fake drive.
class HostPlatformTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedDrives_ = Fs().Drives();
        savedFolder_ = Fs().CurrentFolder();
    }
    void TearDown() override {
        Fs().SetDriveTable(savedDrives_);
        Fs().SetCurrentFolder(savedFolder_);
    }
    DriveTable savedDrives_;
    std::string savedFolder_;
    test::TempDir dir_;
};

// A host whose table says what the test wants: drive R: on the temporary folder, current folder R:\.
struct FakeHost {
    // Static because the table holds plain function pointers, and the callbacks reach test data
    // only through these members.
    static inline std::string root;
    static void Drives(void* context, VpkHostDriveVisitor visit) {
        // One removable drive R: on root with capacity 1457664, which the adopted table must
        // report.
        const VpkHostDrive r{'R', static_cast<std::int32_t>(DriveType::Removable), root.c_str(), 1, 1457664};
        visit(context, &r);
    }
    // The text is passed with its length, 3, rather than as a terminated string.
    static void Folder(void* context, VpkHostTextReceiver receive) { receive(context, "R:\\", 3); }
    static inline std::vector<std::string> registered;
    // Register and Forget keep, by host path, the temporary files the adopting module reports to
    // the program.
    static void Register(const char* path, std::size_t length) { registered.emplace_back(path, length); }
    static void Forget(const char* path, std::size_t length) {
        std::erase(registered, std::string(path, length));
    }
};

TEST_F(HostPlatformTableTest, OwnTableReportsThisModulesDrivesAndFolder) {
    const VpkHostPlatformTable* table = VpkHostPlatform();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->version, kHostPlatformVersion);
    EXPECT_EQ(table->size, sizeof(VpkHostPlatformTable));
    std::size_t drives = 0;
    // The callback gets &drives as its context and counts one for each drive visited.
    table->visitDrives(&drives,
                       [](void* context, const VpkHostDrive*) { ++*static_cast<std::size_t*>(context); });
    EXPECT_EQ(drives, Fs().Drives().Mappings().size());
    std::string folder;
    table->currentFolder(&folder, [](void* context, const char* text, std::size_t length) {
        static_cast<std::string*>(context)->assign(text, length);
    });
    EXPECT_EQ(folder, Fs().CurrentFolder());
}

// A table is taken when its version is not 0 and its size reaches every member read. A later
// version with a longer size is still taken, while a size that ends at forgetTemporaryFile is
// refused.
TEST_F(HostPlatformTableTest, ATableIsAdoptedOnlyWhenItHoldsTheMembersRead) {
    FakeHost::root = dir_.Path();
    struct Case {
        const char* what;
        std::uint32_t version;
        std::uint32_t size;
        bool adopted;
    };
    const Case cases[] = {
        {"current", kHostPlatformVersion, sizeof(VpkHostPlatformTable), true},
        {"a later, longer version", kHostPlatformVersion + 1, sizeof(VpkHostPlatformTable) + 16, true},
        {"version 0", 0, sizeof(VpkHostPlatformTable), false},
        {"cut short", kHostPlatformVersion, offsetof(VpkHostPlatformTable, forgetTemporaryFile), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset before each case, so a table adopted in an earlier case cannot make a refused one
        // look adopted.
        Fs().SetDriveTable(savedDrives_);
        Fs().SetCurrentFolder(savedFolder_);
        const VpkHostPlatformTable table{
            c.version, c.size, FakeHost::Drives, FakeHost::Folder, FakeHost::Register, FakeHost::Forget};
        EXPECT_EQ(AdoptHostPlatform(&table), c.adopted);
        const DriveMapping* r = Fs().Drives().Find('R');
        if (c.adopted) {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->hostRoot, FakeHost::root);
            EXPECT_EQ(r->type, DriveType::Removable);
            EXPECT_EQ(r->capacity, 1457664u);
            EXPECT_EQ(Fs().CurrentFolder(), "R:\\");
            EXPECT_EQ(Fs().Drives().Mappings().size(), 1u) << "the program's table replaces this one";
            // A temporary file made now is on the program's list, until it is renamed.
            const std::string temporary = Fs().TempFileName("R:\\", "vpk");
            ASSERT_FALSE(temporary.empty());
            EXPECT_EQ(FakeHost::registered, std::vector<std::string>{*Fs().ToHost(temporary)});
            // Renaming the file makes it permanent, so it is forgotten.
            EXPECT_TRUE(Fs().RenameFile(temporary, "R:\\kept.zip"));
            EXPECT_TRUE(FakeHost::registered.empty());
            ForwardTemporaryFiles(nullptr, nullptr);
        } else {
            // A refused table leaves the folder and the drive count as they were.
            EXPECT_EQ(Fs().CurrentFolder(), savedFolder_);
            EXPECT_EQ(Fs().Drives().Mappings().size(), savedDrives_.Mappings().size());
        }
    }
    // A null table is refused too.
    EXPECT_FALSE(AdoptHostPlatform(nullptr));
}

}  // namespace
}  // namespace vpk
