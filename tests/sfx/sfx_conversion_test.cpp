// MakeSelfExtracting and MakePlainArchive on small archives and stand-in stubs: layout of the .exe,
// the way back, the icon stamp and the checks that refuse a conversion without losing the archive.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/zip_engine.h"
#include "engine/zip_messages.h"
#include "engine/zipshared/sfx_block.h"
#include "engine/zipshared/sfx_icon_image.h"
#include "platform/file_system.h"
#include "sfx_test_support.h"
#include "stub_images.h"
#include "support/test_support.h"
#include "zip_test_archive.h"

namespace vpk {
namespace {

namespace fs = std::filesystem;

// The second entry sits in a subfolder and has its own comment, so a conversion has to carry
// folder names and entry comments through unchanged.
const std::vector<test::TestEntry> kEntries = {{.name = "a.txt", .data = "alpha"},
                                               {.name = "sub/b.txt", .data = "beta beta", .comment = "note"}};

// Each test works in its own temporary folder with an engine that asks nothing and deletes files
// outright. Every message the engine reports is recorded through the engine's ErrorCode at that
// moment, not through the number passed to the handler.
class SfxConversionTest : public ::testing::Test {
  public:
    void SetUp() override {
        engine_.SetUnattended(true);
        engine_.SetHowToDelete(DeleteOpts::htdFinal);
        engine_.OnMessage = [this](TZipEngine& e, int, const std::string&) {
            reported_.push_back(e.ErrorCode());
        };
        // stub.bin is written now, and the engine points at it. A test that wants another stub
        // must call UseStub again.
        UseStub(test::ElfStub());
    }
    void UseStub(const test::StubImage& stub) {
        // The image is kept so tests can compare the head of the .exe and the icon place against
        // it.
        stub_ = stub;
        test::WriteHostFile(dir_ / "stub.bin", stub.bytes);
        engine_.SetSFXPath(dir_ / "stub.bin");
    }
    std::string WriteZip(const std::string& name, const std::string& bytes) {
        test::WriteHostFile(dir_ / name, bytes);
        // Setting the name makes the engine open the archive at once, so the entries and prefix
        // are already known before any conversion.
        engine_.SetZipFileName(dir_ / name);
        return dir_ / name;
    }
    bool Has(int message) const {
        return std::find(reported_.begin(), reported_.end(), message) != reported_.end();
    }
    // The names are sorted so tests can compare against an exact list. A leftover .zip, .exe or
    // temporary file makes such a comparison fail.
    std::vector<std::string> Folder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir dir_;
    TZipEngine engine_;
    test::StubImage stub_;
    std::vector<int> reported_;
    std::string last_;
};

TEST_F(SfxConversionTest, ZipBecomesExeWithMovedOffsetsAndComesBackIdentical) {
    const std::string original = test::BuildTestArchive(kEntries, {.comment = "archive comment"});
    WriteZip("Backup.ZIP", original);
    engine_.SetSFXCaption("My backup");
    engine_.SetSFXDefaultDir("><restore");
    engine_.SetSFXCommandLine("><setup.sh");
    engine_.SetSFXMessage("\x02Extract now?");
    engine_.SetSFXOptions({SFXOptsEnum::SFXAutoRun, SFXOptsEnum::SFXAskFiles});
    engine_.SetSFXOverWriteMode(OvrOpts::OvrNever);
    SfxSettings written;
    written.caption = engine_.SFXCaption();
    written.defaultDir = engine_.SFXDefaultDir();
    written.commandLine = engine_.SFXCommandLine();
    written.message = engine_.SFXMessage();
    written.options = engine_.SFXOptions();
    written.overwrite = engine_.SFXOverWriteMode();
    // The block length is computed from the same values the engine will write, before the
    // conversion changes the engine's state.
    const std::size_t blockLength = SfxBlockLength(written);

    ASSERT_EQ(engine_.MakeSelfExtracting(), 0);
    // On success the engine now names the .exe, in virtual form. The folder listing shows that the
    // .zip has been consumed.
    EXPECT_EQ(engine_.ZipFileName(), Fs().ToVirtual(dir_ / "Backup.exe"));
    EXPECT_EQ(Folder(), (std::vector<std::string>{"Backup.exe", "stub.bin"}));
    EXPECT_FALSE(Has(zipmsg::kStructureWarning));
    // The prefix is the stub followed by the block, and the archive follows it unchanged in
    // length. The python check below reads the .exe as a zip, which needs the stored offsets to
    // point to the entries' new places.
    EXPECT_EQ(engine_.PrefixSize(), stub_.bytes.size() + blockLength);
    EXPECT_EQ(engine_.EntryCount(), 2);
    EXPECT_EQ(engine_.ArchiveComment(), "archive comment");
    const std::string exe = test::ReadHostFile(dir_ / "Backup.exe");
    EXPECT_EQ(exe.size(), stub_.bytes.size() + blockLength + original.size());
    EXPECT_EQ(exe.substr(0, stub_.bytes.size()), stub_.bytes);
    EXPECT_EQ(exe.substr(stub_.bytes.size(), blockLength), BuildSfxBlock(written));
    // The .exe must be executable by its owner.
    EXPECT_TRUE((fs::status(dir_ / "Backup.exe").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(test::RunShell("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                             "assert z.testzip() is None; assert z.read('sub/b.txt')==b'beta beta'\" " +
                             test::Quoted(dir_ / "Backup.exe")),
              0);

    // Another engine reads the properties back from the file.
    TZipEngine back;
    // This engine has no SFX settings of its own, so every property compared below can only come
    // from the block inside the .exe.
    back.SetUnattended(true);
    back.SetHowToDelete(DeleteOpts::htdFinal);
    back.SetZipFileName(dir_ / "Backup.exe");
    ASSERT_EQ(back.MakePlainArchive(), 0);
    EXPECT_EQ(back.ZipFileName(), Fs().ToVirtual(dir_ / "Backup.zip"));
    // The plain archive is byte for byte the original, so the offsets moved back by exactly the
    // prefix that was removed.
    EXPECT_EQ(test::ReadHostFile(dir_ / "Backup.zip"), original);
    EXPECT_FALSE(test::HostExists(dir_ / "Backup.exe"));
    EXPECT_EQ(back.SFXCaption(), written.caption);
    EXPECT_EQ(back.SFXDefaultDir(), written.defaultDir);
    EXPECT_EQ(back.SFXCommandLine(), written.commandLine);
    EXPECT_EQ(back.SFXMessage(), written.message);
    EXPECT_EQ(back.SFXOptions(), written.options);
    EXPECT_EQ(back.SFXOverWriteMode(), written.overwrite);
    const auto image = DefaultIconImage();
    // No icon was set before the conversion, so the icon read back must be the icon file made from
    // DefaultIconImage.
    EXPECT_EQ(back.SFXIcon(), IconFileOfImage(std::string(image.begin(), image.end())));
    EXPECT_EQ(back.PrefixSize(), 0u);
}

// The zip64 row checks that conversion also works with 64-bit records. The prefixed row starts
// with 300 bytes of 'S' that the engine already counts as prefix when it opens the archive.
TEST_F(SfxConversionTest, Zip64ArchiveAndStubPrefixedArchiveConvertBothWays) {
    struct Row {
        const char* what;
        std::string archive;
        int entries;
    } rows[] = {
        {"zip64",
         test::BuildTestArchive({{.name = "big.txt", .data = "sixty-four", .zip64 = true}},
                                {.comment = "c", .zip64EndRecord = true}),
         1},
        {"prefixed, offsets not moved", test::BuildTestArchive(kEntries, {.prefix = std::string(300, 'S')}),
         2},
    };
    // This is the block length for an engine whose only SFX setting is its default caption; the
    // other fields keep their defaults.
    const std::size_t blockLength = SfxBlockLength(SfxSettings{.caption = engine_.SFXCaption()});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reported_.clear();
        WriteZip("x.zip", row.archive);
        // This is 0 for the zip64 row and 300 for the prefixed row, read before the conversion.
        const std::uint64_t prefixBefore = engine_.PrefixSize();
        ASSERT_EQ(engine_.MakeSelfExtracting(), 0);
        // A structure warning is tolerated only when the archive already had a prefix.
        EXPECT_FALSE(Has(zipmsg::kStructureWarning) && prefixBefore == 0);
        // The stub and block are added on top of any existing prefix. For the prefixed row the
        // result is 300 + stub size + block length.
        EXPECT_EQ(engine_.PrefixSize(), prefixBefore + stub_.bytes.size() + blockLength);
        ASSERT_EQ(engine_.EntryCount(), row.entries);
        ASSERT_EQ(engine_.MakePlainArchive(), 0);
        const std::string back = test::ReadHostFile(dir_ / "x.zip");
        // Without an earlier prefix, the round trip gives back the exact original bytes.
        if (prefixBefore == 0) {
            EXPECT_EQ(back, row.archive);
        } else {
            // Everything before the first entry counts as prefix and is left with the stub.
            EXPECT_EQ(back, row.archive.substr(prefixBefore));
        }
        // The next row writes x.zip again from scratch.
        fs::remove(dir_ / "x.zip");
    }
}

// Each row makes one check fail before anything is written. The archive must come out of it
// untouched, with no .exe and an unchanged name. The expected results are -9 for the checks that
// come with a message, -12 for an icon that is refused, and -10 for a stub that cannot take an
// icon.
TEST_F(SfxConversionTest, RefusedConversionsLeaveTheArchiveAndNoExe) {
    struct Row {
        const char* what;
        std::string zipName;
        // setUp receives both the engine and the fixture, so a row can also swap the stub file.
        std::function<void(TZipEngine&, SfxConversionTest&)> setUp;
        int result;
        int message;  // 0: none expected
    } rows[] = {
        {"caption too long", "a.zip", [](TZipEngine& e, auto&) { e.SetSFXCaption(std::string(256, 'c')); },
         -9, zipmsg::kSfxTextTooLong},
        {"icon of the wrong size", "a.zip", [](TZipEngine& e, auto&) { e.SetSFXIcon(std::string(700, 'i')); },
         -12, 0},
        {"icon of 766 bytes that is not one", "a.zip",
         [](TZipEngine& e, auto&) { e.SetSFXIcon(std::string(766, '\0')); }, -12, 0},
        {"stub without icon place", "a.zip",
         [](TZipEngine& e, SfxConversionTest& t) {
             // This stub image has no icon place, so the icon set next cannot be stamped.
             t.UseStub(test::ElfStub(false));
             e.SetSFXIcon(test::SixteenColourIcon(3));
         },
         -10, 0},
        {"stub that is no program", "a.zip",
         [](TZipEngine& e, SfxConversionTest& t) {
             // 5000 bytes of 'x' are not recognised as a program, so setting an icon on it fails
             // the same way as a stub without an icon place.
             t.UseStub({std::string(5000, 'x'), 0});
             e.SetSFXIcon(test::SixteenColourIcon(3));
         },
         -10, 0},
        {"no stub anywhere", "a.zip", [](TZipEngine& e, auto&) { e.SetSFXPath("/nonexistent/stub.bin"); }, -9,
         zipmsg::kSfxStubNotFound},
        {"not a .zip name", "a.arc", [](TZipEngine&, auto&) {}, -9, zipmsg::kSfxNotZip},
    };
    const std::string archive = test::BuildTestArchive(kEntries);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh engine per row keeps one row's caption, icon or stub path from carrying over
        // into the next row.
        TZipEngine fresh;
        fresh.SetUnattended(true);
        fresh.SetHowToDelete(DeleteOpts::htdFinal);
        // Besides the error code, this handler keeps the text of the last message.
        fresh.OnMessage = [this](TZipEngine& e, int, const std::string& text) {
            reported_.push_back(e.ErrorCode());
            last_ = text;
        };
        reported_.clear();
        // The default stub is restored because an earlier row may have replaced stub.bin; this
        // row's setUp may replace it again.
        UseStub(test::ElfStub());
        fresh.SetSFXPath(dir_ / "stub.bin");
        // setUp runs before the archive is written and opened.
        row.setUp(fresh, *this);
        test::WriteHostFile(dir_ / row.zipName, archive);
        fresh.SetZipFileName(dir_ / row.zipName);
        EXPECT_EQ(fresh.MakeSelfExtracting(), row.result);
        if (row.message != 0) {
            EXPECT_TRUE(Has(row.message));
        }
        // After every refusal the archive bytes, the folder contents and the engine's archive name
        // must all be exactly as before.
        EXPECT_EQ(test::ReadHostFile(dir_ / row.zipName), archive);
        EXPECT_EQ(Folder(), (std::vector<std::string>{row.zipName, "stub.bin"}));
        EXPECT_EQ(fresh.ZipFileName(), dir_ / row.zipName);
        fs::remove(dir_ / row.zipName);
    }
}

TEST_F(SfxConversionTest, TooLongTextsReportTheBlockLengthPlusOne) {
    WriteZip("a.zip", test::BuildTestArchive(kEntries));
    std::string text;
    engine_.OnMessage = [&](TZipEngine&, int, const std::string& t) { text = t; };
    // The caption alone is 256 bytes, so the block would need 12 + 256 = 268 bytes. The message
    // reports one more than that.
    engine_.SetSFXCaption(std::string(256, 'c'));
    engine_.SetSFXDefaultDir("");
    EXPECT_EQ(engine_.MakeSelfExtracting(), -9);
    EXPECT_EQ(engine_.ErrorCode(), zipmsg::kSfxTextTooLong);
    // 12 + 256 = 268, a multiple of 4.
    EXPECT_TRUE(text.ends_with("\r\nSFXCaption + SFXDefaultDir + SFXCommandLine + SFXMessage = 269")) << text;
}

// The same icon must be stamped into both stub kinds; iconAt gives where each keeps the icon
// image.
TEST_F(SfxConversionTest, IconIsStampedIntoElfAndPeStubsAndReadBack) {
    for (const test::StubImage& stub : {test::ElfStub(), test::PeStub()}) {
        UseStub(stub);
        WriteZip("i.zip", test::BuildTestArchive(kEntries));
        const std::string icon = test::SixteenColourIcon(9);
        engine_.SetSFXIcon(icon);
        ASSERT_EQ(engine_.MakeSelfExtracting(), 0);
        const std::string exe = test::ReadHostFile(dir_ / "i.exe");
        // The stub holds the icon image without the icon file header, at the stub's icon offset.
        EXPECT_EQ(exe.substr(stub.iconAt, kIconImageSize), icon.substr(kIconFileHeaderSize));
        // Only the image changed.
        std::string unstamped = exe.substr(0, stub.bytes.size());
        // Putting the stub's own bytes back at the icon place must give back the whole stub, which
        // shows that nothing else was changed.
        unstamped.replace(stub.iconAt, kIconImageSize, stub.bytes.substr(stub.iconAt, kIconImageSize));
        EXPECT_EQ(unstamped, stub.bytes);
        // The engine's icon is cleared, so the icon after MakePlainArchive can only have been read
        // from the .exe.
        engine_.SetSFXIcon({});
        ASSERT_EQ(engine_.MakePlainArchive(), 0);
        EXPECT_EQ(engine_.SFXIcon(), icon);
        fs::remove(dir_ / "i.zip");
    }
}

// -3 with a message is expected for a missing file or a name without .exe, and -9 for an .exe that
// has no prefix. In no case may a p.zip appear beside the input.
TEST_F(SfxConversionTest, PlainConversionChecksItsInput) {
    struct Row {
        const char* what;
        std::string name;
        std::string bytes;
        int result;
        int message;
    } rows[] = {
        {"missing", "", "", -3, zipmsg::kPlainNoExe},
        {"not an .exe", "p.zip", test::BuildTestArchive(kEntries), -3, zipmsg::kPlainNotExe},
        {"an .exe without prefix", "p.exe", test::BuildTestArchive(kEntries), -9, zipmsg::kPlainSfxType},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reported_.clear();
        // For the "missing" row nothing is written; the engine is just pointed at an .exe that
        // does not exist.
        if (!row.name.empty())
            WriteZip(row.name, row.bytes);
        else
            engine_.SetZipFileName(dir_ / "missing.exe");
        EXPECT_EQ(engine_.MakePlainArchive(), row.result);
        EXPECT_TRUE(Has(row.message));
        if (!row.name.empty()) {
            EXPECT_EQ(test::ReadHostFile(dir_ / row.name), row.bytes);
        }
        // The only row allowed to have p.zip on disk is the one whose input is p.zip itself.
        EXPECT_FALSE(test::HostExists(dir_ / "p.zip") && row.name != "p.zip");
        if (!row.name.empty()) fs::remove(dir_ / row.name);
    }
}

// old.exe already exists. The first conversion is refused because of the 10-byte icon and must
// leave it untouched; only the second, complete conversion may replace it.
TEST_F(SfxConversionTest, ExistingExeIsReplacedOnlyByACompleteConversion) {
    test::WriteHostFile(dir_ / "old.exe", "previous self-extractor");
    WriteZip("old.zip", test::BuildTestArchive(kEntries));
    engine_.SetSFXIcon(std::string(10, 'x'));
    EXPECT_EQ(engine_.MakeSelfExtracting(), -12);
    EXPECT_EQ(test::ReadHostFile(dir_ / "old.exe"), "previous self-extractor");
    engine_.SetSFXIcon({});
    EXPECT_EQ(engine_.MakeSelfExtracting(), 0);
    // old.zip is gone and old.exe now holds the new self-extractor, whose entries the engine
    // reads.
    EXPECT_EQ(Folder(), (std::vector<std::string>{"old.exe", "stub.bin"}));
    EXPECT_EQ(engine_.EntryCount(), 2);
}

}  // namespace
}  // namespace vpk
