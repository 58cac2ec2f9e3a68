// Archives built to mislead a reader: listed (with a warning where the directory itself lies), never
// extracted or tested, and methods we do not implement reported as such, not as damage.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/zip_engine.h"
#include "engine/zipshared/zip_format.h"
#include "platform/file_system.h"
#include "support/test_support.h"
#include "zip_test_archive.h"

namespace vpk {
namespace {

namespace fs = std::filesystem;

// One stored entry "big.bin" whose central header is repeated `copies` times, every copy pointing at
// the same local header under its own name.
std::string SharedDataArchive(int copies) {
    test::TestEntry e;
    e.name = "big.bin";
    e.host = 3;
    e.data = std::string(64 << 10, 'z');
    const std::string one = test::BuildTestArchive({e});
    // With one entry, the central directory starts right after the local header, the 7-byte name
    // and the 65536 data bytes, and its single header is the fixed part plus the name.
    const std::size_t centralAt = zip::kLocalHeaderSize + e.name.size() + e.data.size();
    const std::size_t centralSize = zip::kCentralHeaderSize + e.name.size();
    std::string central;
    for (int i = 0; i < copies; ++i) {
        std::string header = one.substr(centralAt, centralSize);
        // Overwrites "big" with "b" and two digits: copy 0 becomes "b10.bin". Starting at 10 keeps
        // the name 7 bytes long for up to 90 copies, so the name-length field stays valid.
        header.replace(zip::kCentralHeaderSize, 3, "b" + std::to_string(10 + i));  // "bNN.bin"
        central += header;
    }
    // Keeps the local entry unchanged, so the central directory offset in the end record is still
    // right, and appends whatever followed the single header.
    std::string out = one.substr(0, centralAt) + central + one.substr(centralAt + centralSize);
    const std::size_t end = out.size() - zip::kEndRecordSize;
    // In the standard end record, offsets 8, 10 and 12 hold this disk's entry count, the total
    // entry count and the directory size, which must match the repeated headers.
    test::Patch16(out, end + 8, static_cast<std::uint16_t>(copies));
    test::Patch16(out, end + 10, static_cast<std::uint16_t>(copies));
    test::Patch32(out, end + 12, static_cast<std::uint32_t>(central.size()));
    return out;
}

// Builds the one-entry archive "a.txt" / "some text" and lets the caller corrupt its bytes.
std::string Patched(const std::function<void(std::string&)>& patch) {
    test::TestEntry e;
    e.name = "a.txt";
    e.host = 3;
    e.data = "some text";
    std::string bytes = test::BuildTestArchive({e});
    patch(bytes);
    return bytes;
}

// 5 and 9 are the lengths of "a.txt" and "some text" in Patched, so this offset holds only while
// that entry stays the same.
std::size_t CentralAt() {
    return zip::kLocalHeaderSize + 5 + 9;
}

class HostileArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::HostExists(test::InstallDir() + "/libvpkunz.so")) GTEST_SKIP() << "libraries not built";
        engine_.SetUnattended(true);
        engine_.SetDLLDirectory(test::InstallDir());
        // Every message is collected so each case can search for its expected wording; the text is
        // cleared before each case.
        engine_.OnMessage = [this](TZipEngine&, int, const std::string& text) { messages_ += text + "\n"; };
    }

    test::TempDir dir_;
    TZipEngine engine_;
    std::string messages_;
};

TEST_F(HostileArchiveTest, RefusedForExtractionAndTestButListed) {
    const struct {
        const char* what;
        std::string bytes;
        int listed;
        bool listWarns;
        const char* says;
    } cases[] = {
        {"20 entries sharing one local entry", SharedDataArchive(20), 20, true, "share their data"},
        {"local name differs", Patched([](std::string& b) { b[zip::kLocalHeaderSize] = 'b'; }), 1, false,
         "names another file"},
        {"local size differs", Patched([](std::string& b) { test::Patch32(b, 22, 5); }), 1, false,
         "sizes differ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string host = dir_ / "h.zip";
        test::WriteHostFile(host, c.bytes);
        messages_.clear();
        engine_.SetZipFileName(Fs().ToVirtual(host));
        // Listing must still succeed, and only the shared-data case may raise the worst severity
        // to a warning.
        EXPECT_EQ(engine_.EntryCount(), c.listed);
        EXPECT_TRUE(engine_.LastCall().Succeeded());
        EXPECT_EQ(engine_.LastCall().worst,
                  c.listWarns ? zipmsg::Severity::Warning : zipmsg::Severity::Information);

        const std::string out = dir_ / "out";
        fs::create_directories(out);
        engine_.SetExtrBaseDir(Fs().ToVirtual(out));
        // Both extraction with folder names and test must write nothing and succeed for no entry.
        for (const bool test : {false, true}) {
            engine_.SetExtrOptions(test ? ExtrOpts{ExtrOptsEnum::ExtrTest}
                                        : ExtrOpts{ExtrOptsEnum::ExtrDirNames});
            engine_.ExtractFiles();
            EXPECT_EQ(engine_.SuccessCount(), 0);
            EXPECT_FALSE(engine_.LastCall().Succeeded());
        }
        // The output folder stays empty, so not even a partial file was left behind.
        EXPECT_TRUE(fs::is_empty(out));
        EXPECT_NE(messages_.find(c.says), std::string::npos) << messages_;
        fs::remove_all(out);
    }
}

TEST_F(HostileArchiveTest, MethodsNotImplementedAreUnsupportedNotDamaged) {
    // Each method is written into the local header (offset 8) and the central header (offset 10).
    // Because the two headers agree, the only fault left is the method itself.
    for (const auto& [method, name] : {std::pair{12, "BZip2"}, {14, "LZMA"}, {9, "Defl64"}, {98, "PPMd"}}) {
        SCOPED_TRACE(name);
        const std::string host = dir_ / "m.zip";
        // The init-capture copies the structured binding into the lambda, since a plain capture of
        // a binding is not allowed before C++20.
        test::WriteHostFile(host, Patched([method = method](std::string& b) {
                                test::Patch16(b, 8, static_cast<std::uint16_t>(method));
                                test::Patch16(b, CentralAt() + 10, static_cast<std::uint16_t>(method));
                            }));
        messages_.clear();
        engine_.SetZipFileName(Fs().ToVirtual(host));
        engine_.SetExtrOptions({ExtrOptsEnum::ExtrTest});
        engine_.ExtractFiles();
        EXPECT_EQ(engine_.LastCall().failed, 1);
        EXPECT_NE(messages_.find(std::string("unsupported method (") + name), std::string::npos) << messages_;
        // An unsupported method must be reported as such, never as damage.
        EXPECT_EQ(messages_.find("Damaged"), std::string::npos) << messages_;
    }
}

}  // namespace
}  // namespace vpk
