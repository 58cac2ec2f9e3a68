// AES-encrypted entries: what we write opens in 7zz and bsdtar (what they write is read in
// interop_test.cpp), a wrong password is refused by the verifier, and a damaged entry fails its
// authentication and leaves nothing.
#include <fstream>
#include <random>

#include "engine/zipshared/zip_aes.h"
#include "enginelib_fixture.h"

namespace vpk::test {
namespace {

// Text that deflate shrinks but that has no long repeats: larger than the in-memory limits, it takes
// the streaming paths.
std::string Prose(std::size_t size, unsigned seed) {
    // A Mersenne Twister with a fixed seed picks the seven words, so each seed gives the same text
    // on every run. reserve leaves room for the last word to overshoot before resize cuts the text
    // to exactly size.
    static const char* kWords[] = {"backup ", "archive ", "folder ", "query ", "disk ", "night ", "copy "};
    std::mt19937 random(seed);
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size) text += kWords[random() % 7];
    text.resize(size);
    return text;
}

// Compares two trees by name, reporting only the names that differ (the files are large).
void ExpectSameTree(const std::map<std::string, std::string>& got,
                    const std::map<std::string, std::string>& want) {
    // Lists files that are missing or different by name, and adds files found only in got with "
    // (extra)". A failure therefore prints names instead of file contents.
    std::vector<std::string> differ;
    for (const auto& [name, data] : want) {
        const auto it = got.find(name);
        if (it == got.end() || it->second != data) differ.push_back(name);
    }
    for (const auto& [name, data] : got)
        if (!want.count(name)) differ.push_back(name + " (extra)");
    EXPECT_TRUE(differ.empty()) << ::testing::PrintToString(differ);
}

void FlipByte(const std::string& hostPath, std::uint64_t offset) {
    // Opened for both reading and writing so the byte can be changed in place.
    std::fstream f(hostPath, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(offset));
    char c = 0;
    f.read(&c, 1);
    // XOR with 0x20 changes the byte whatever it held, so the data at offset is always damaged.
    c = static_cast<char>(c ^ 0x20);
    // The read moved the position past the byte, so the put position is set back before writing.
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(&c, 1);
}

TEST(AesCipher, ChunkedStreamEqualsOneCallAndDecryptsBack) {
    std::string plain = Prose(5000, 1);
    std::uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::string whole = plain;
    std::uint8_t wholeCode[zip::kAesAuthCodeSize];
    {
        zip::AesCipher cipher("pw", salt, zip::kAesStrength256);
        cipher.Encrypt(reinterpret_cast<std::uint8_t*>(whole.data()), whole.size());
        cipher.AuthCode(wholeCode);
    }
    // Encryption must have changed the text, or the equality checks below would prove nothing.
    EXPECT_NE(whole, plain);
    // Chunk sizes across the keystream's block and batch boundaries.
    for (std::size_t chunk : {1u, 15u, 17u, 1023u, 1025u, 4999u}) {
        SCOPED_TRACE(chunk);
        std::string pieces = plain;
        zip::AesCipher cipher("pw", salt, zip::kAesStrength256);
        // The last piece takes what is left, so with chunk 4999 the 5000 bytes go as 4999 and then
        // 1.
        for (std::size_t at = 0; at < pieces.size(); at += chunk)
            cipher.Encrypt(reinterpret_cast<std::uint8_t*>(pieces.data()) + at,
                           std::min(chunk, pieces.size() - at));
        EXPECT_EQ(pieces, whole);
        EXPECT_TRUE(cipher.AuthCodeMatches(wholeCode));
        // A new cipher with the same password and salt decrypts the text. Its authentication code
        // equals the encrypting one because in the AE form the code covers the encrypted bytes in
        // both directions.
        zip::AesCipher back("pw", salt, zip::kAesStrength256);
        back.Decrypt(reinterpret_cast<std::uint8_t*>(pieces.data()), pieces.size());
        EXPECT_EQ(pieces, plain);
        EXPECT_TRUE(back.AuthCodeMatches(wholeCode));
    }
}

TEST(AesExtra, KnownFormsOnly) {
    struct Case {
        const char* what;
        std::string data;  // the 7 data bytes
        bool known;
        std::uint16_t version;
    };
    // Only the two accepted forms are found. A different vendor version, vendor id or strength, or
    // fewer than seven data bytes, gives no result.
    const Case cases[] = {
        {"AE-2, 256 bits, deflate",
         std::string("\x02\x00"
                     "AE\x03\x08\x00",
                     7),
         true, 2},
        {"AE-1, 128 bits, stored",
         std::string("\x01\x00"
                     "AE\x01\x00\x00",
                     7),
         true, 1},
        {"vendor version 3",
         std::string("\x03\x00"
                     "AE\x03\x08\x00",
                     7),
         false, 0},
        {"other vendor",
         std::string("\x02\x00"
                     "XY\x03\x08\x00",
                     7),
         false, 0},
        {"strength 4",
         std::string("\x02\x00"
                     "AE\x04\x08\x00",
                     7),
         false, 0},
        {"cut short",
         std::string("\x02\x00"
                     "AE\x03",
                     5),
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The test block gets a two-byte id, a size byte taken from the data length and a zero
        // high size byte, so the short case declares 5 bytes and stays self-consistent.
        std::string block = std::string("\x01\x99", 2) + static_cast<char>(c.data.size()) + '\0' + c.data;
        // Another block comes first, so Find has to step over it to reach the AES one.
        const auto found = zip::AesExtra::Find(std::string("\x55\x54\x01\x00\x07", 5) + block);
        ASSERT_EQ(found.has_value(), c.known);
        if (c.known) {
            EXPECT_EQ(found->vendorVersion, c.version);
            // Block returns the whole block, header included, exactly as found.
            EXPECT_EQ(found->Block(), block);
        }
    }
}

class AesArchiveTest : public EngineLibTest {
  protected:
    void SetUp() override {
        // Covers a small file, an empty one, one of 200,000 bytes and one of 17u << 20, which is
        // 17,825,792 bytes.
        TestTree(C("src"), {{"small.txt", "tiny"},
                            {"empty.txt", ""},
                            {"prose.txt", Prose(200000, 2)},
                            {"sub/large.txt", Prose(17u << 20, 3)}});  // streamed both ways
    }
    // Converts the virtual C: path to the host path that the outside tools and direct file access
    // need.
    std::string Host(const std::string& virtualPath) { return *Fs().ToHost(virtualPath); }

    // Adds everything under C:\src recursively at level 1 with AES encryption. It returns the
    // result of lib.Zip, which the tests expect to be the file count, 4.
    std::int32_t WriteOurs(const std::string& archive, const std::string& password = "pw") {
        ZipRequest add;
        add.archive = archive;
        add.specs = {"C:\\src\\*.*"};
        add.recurse = true;
        add.level = 1;
        add.encrypt = true;
        add.aes = true;
        add.password = password;
        return lib.Zip(add);
    }
};

TEST_F(AesArchiveTest, OursOpenInThePeerToolsAndBackHere) {
    ASSERT_EQ(WriteOurs("C:\\ours.zip"), 4);
    {
        zip::ZipArchiveReader reader("C:\\ours.zip");
        // Every entry written must use the AES method and version, a zero CRC, AE-2 and 256-bit
        // strength.
        for (const auto& e : reader.Entries()) {
            SCOPED_TRACE(e.name);
            EXPECT_EQ(e.compressionMethod, zip::kMethodAes);
            EXPECT_EQ(e.versionNeeded, zip::kVersionAes);
            EXPECT_EQ(e.crc32, 0u) << "AE-2 stores no CRC";
            const auto aes = zip::AesExtra::Find(e.Extra());
            ASSERT_TRUE(aes);
            EXPECT_EQ(aes->vendorVersion, zip::kAesVendorAe2);
            EXPECT_EQ(aes->strength, zip::kAesStrength256);
        }
    }
    const std::string archive = Host("C:\\ours.zip");
    const auto source = ReadTree(C("src"));
    std::string out;
    // Each outside tool is used only when ToolAvailable finds it, so the test still passes where
    // the tool is missing.
    if (ToolAvailable("7zz")) {
        EXPECT_EQ(RunShell("7zz t -ppw " + Quote(archive), &out), 0) << out;
        EXPECT_EQ(RunShell("7zz x -y -ppw -o" + Quote(C("by7zz")) + " " + Quote(archive), &out), 0) << out;
        ExpectSameTree(ReadTree(C("by7zz/src")), source);
        // 7zz must fail its test when given the wrong password.
        EXPECT_NE(RunShell("7zz t -pwrong " + Quote(archive), &out), 0) << out;
    }
    if (ToolAvailable("bsdtar")) {
        std::filesystem::create_directories(C("bybsdtar"));
        EXPECT_EQ(
            RunShell("cd " + Quote(C("bybsdtar")) + " && bsdtar --passphrase pw -xf " + Quote(archive), &out),
            0)
            << out;
        ExpectSameTree(ReadTree(C("bybsdtar/src")), source);
    }
    // Test mode checks all four entries without writing them.
    UnzipRequest test;
    test.archive = "C:\\ours.zip";
    test.test = true;
    test.password = "pw";
    EXPECT_EQ(lib.Unzip(test), 4);
    UnzipRequest r;
    r.password = "pw";
    EXPECT_EQ(ExtractAllTo("C:\\ours.zip", "C:\\back", r), 4);
    ExpectSameTree(ReadTree(C("back/src")), source);
}

TEST_F(AesArchiveTest, WrongPasswordRefusedByTheVerifierThroughTheRequests) {
    ASSERT_EQ(WriteOurs("C:\\ours.zip"), 4);
    // No password answered: every entry is refused, nothing is written.
    UnzipRequest r;
    // With no retries allowed, the wrong password is never replaced, so no entry is extracted and
    // the output folder stays empty.
    r.password = "nope";
    r.passwordReqCount = 0;
    EXPECT_EQ(ExtractAllTo("C:\\ours.zip", "C:\\none", r), 0);
    EXPECT_TRUE(lib.HasMessage(kLibErrPassword));
    EXPECT_EQ(ReadTree(C("none")).size(), 0u);
    // Two wrong answers, then the right one: asked three times, everything extracted.
    lib.passwords = {"bad", "worse", "pw"};
    r.passwordReqCount = 3;
    EXPECT_EQ(ExtractAllTo("C:\\ours.zip", "C:\\asked", r), 4);
    EXPECT_EQ(lib.Events(kActionPassword).size(), 3u);
    ExpectSameTree(ReadTree(C("asked/src")), ReadTree(C("src")));
}

TEST_F(AesArchiveTest, OneFlippedByteFailsAuthenticationAndLeavesNothing) {
    ASSERT_EQ(WriteOurs("C:\\ours.zip"), 4);
    const std::string pristine = ReadHostFile(Host("C:\\ours.zip"));
    for (const std::string entryName : {"prose.txt", "sub/large.txt"}) {
        SCOPED_TRACE(entryName);
        // Restoring the untouched archive on each pass means only one entry is ever damaged.
        WriteHostFile(Host("C:\\ours.zip"), pristine);
        std::uint64_t middle = 0;
        {
            zip::ZipArchiveReader reader("C:\\ours.zip");
            for (const auto& e : reader.Entries())
                if (e.name == "src/" + entryName) {
                    const auto where = reader.Locate(e);
                    // The middle of the entry's stored bytes lies inside the encrypted data rather
                    // than in its header.
                    middle = where.dataOffset + where.compressedSize / 2;
                }
        }
        // Zero means the entry was not found, so there would be nothing to damage.
        ASSERT_NE(middle, 0u);
        FlipByte(Host("C:\\ours.zip"), middle);
        // Each damaged entry is extracted into its own folder, out_p or out_l.
        const std::string folder = std::string("out_") + (entryName[0] == 'p' ? "p" : "l");
        // A file of that name already there stays as it was.
        std::filesystem::create_directories(C(folder + "/src/sub"));
        WriteHostFile(C(folder + "/src/" + entryName), "kept");
        UnzipRequest r;
        r.password = "pw";
        r.overwrite = true;
        // Even with overwrite on, the damaged entry leaves the kept file as it was while the other
        // three are extracted. The test mode run below also reports three good entries.
        EXPECT_EQ(ExtractAllTo("C:\\ours.zip", "C:\\" + folder, r), 3);
        EXPECT_TRUE(lib.HasMessage(kLibErrArchive));
        bool named = false;
        // One of the failure messages must name authentication as the reason.
        for (const auto& e : lib.Events(kActionMessage))
            named |= e.text.find("authentication") != std::string::npos;
        EXPECT_TRUE(named);
        // The other entries, and the old file untouched: no partial output, no temporary left.
        auto expected = ReadTree(C("src"));
        expected[entryName] = "kept";
        ExpectSameTree(ReadTree(C(folder + "/src")), expected);
        UnzipRequest test;
        test.archive = "C:\\ours.zip";
        test.test = true;
        test.password = "pw";
        EXPECT_EQ(lib.Unzip(test), 3);
    }
}

}  // namespace
}  // namespace vpk::test
