// The SFX header block: its length, option bits, both block forms, and damaged blocks.
#include <gtest/gtest.h>

#include "engine/zipshared/sfx_block.h"

namespace vpk {
namespace {

// Sets only the four texts and leaves options and overwrite mode at their defaults, so in the
// length table a row's expected length depends only on the text lengths.
SfxSettings Texts(std::string caption, std::string dir, std::string command, std::string message) {
    SfxSettings s;
    s.caption = std::move(caption);
    s.defaultDir = std::move(dir);
    s.commandLine = std::move(command);
    s.message = std::move(message);
    return s;
}

// The expected length is 12 plus the total text length, rounded up to a multiple of four: no text
// gives 12, "a" gives 13 and so 16, "abcd" gives exactly 16, "abcd" plus "e" gives 17 and so 20,
// and four 255-character texts give 12 + 1020 = 1032, already a multiple of four.
TEST(SfxBlockTest, LengthIsTwelvePlusTheTextsRoundedToFour) {
    struct Row {
        SfxSettings settings;
        std::size_t length;
    } rows[] = {
        {Texts("", "", "", ""), 12},
        {Texts("a", "", "", ""), 16},
        {Texts("abcd", "", "", ""), 16},
        {Texts("abcd", "e", "", ""), 20},
        {Texts(std::string(255, 'c'), std::string(255, 'd'), std::string(255, 'e'), std::string(255, 'f')),
         1032},
    };
    // Each row is checked three ways: SfxBlockLength must agree with the built block, the block
    // must start with "MPV", and the block must carry its own length.
    for (const Row& row : rows) {
        const std::string block = BuildSfxBlock(row.settings);
        EXPECT_EQ(SfxBlockLength(row.settings), row.length);
        ASSERT_EQ(block.size(), row.length);
        EXPECT_EQ(block.substr(0, 3), "MPV");
        // Bytes 6 and 7 hold the block length low byte first, so 1032 (0x0408) is stored as 0x08
        // then 0x04.
        EXPECT_EQ(static_cast<unsigned char>(block[6]) | static_cast<unsigned char>(block[7]) << 8,
                  row.length);
        // Bytes 4 and 5 must be 0 and 1 in every row, whatever the texts are.
        EXPECT_EQ(block[4], 0);
        EXPECT_EQ(block[5], 1);
    }
    // 255 characters in each text is still accepted, but a single text of 256 characters already
    // counts as too long.
    EXPECT_FALSE(SfxTextsTooLong(rows[4].settings));
    EXPECT_TRUE(SfxTextsTooLong(Texts(std::string(256, 'c'), "", "", "")));
}

// The rows give each option its bit: AskCmdLine 1, AskFiles 2, HideOverWriteBox 4, overwrite
// Always 8, overwrite Never 16, and 32 whenever SFXCheckSize is absent. OvrConfirm adds no bit,
// and AutoRun with NoSuccessMsg gives 64 | 128.
TEST(SfxBlockTest, OptionBitsFollowTheOptionsAndReadBack) {
    struct Row {
        SFXOpts options;
        OvrOpts overwrite;
        std::uint8_t bits;
    } rows[] = {
        {{SFXOptsEnum::SFXCheckSize}, OvrOpts::OvrConfirm, 0},
        {{}, OvrOpts::OvrConfirm, 32},
        {{SFXOptsEnum::SFXAskCmdLine, SFXOptsEnum::SFXCheckSize}, OvrOpts::OvrAlways, 1 | 8},
        {{SFXOptsEnum::SFXAskFiles, SFXOptsEnum::SFXHideOverWriteBox, SFXOptsEnum::SFXCheckSize},
         OvrOpts::OvrNever,
         2 | 4 | 16},
        {{SFXOptsEnum::SFXAutoRun, SFXOptsEnum::SFXNoSuccessMsg}, OvrOpts::OvrConfirm, 64 | 128 | 32},
    };
    for (const Row& row : rows) {
        // The texts are the same in every row, so only the option byte varies. The parsed settings
        // must equal all of s, including texts that begin with "><" or a control character.
        SfxSettings s = Texts("Caption", "><sub", "><run.sh", "\x01Go?");
        s.options = row.options;
        s.overwrite = row.overwrite;
        const std::string block = BuildSfxBlock(s);
        // Byte 3 of the block is the option byte.
        EXPECT_EQ(static_cast<std::uint8_t>(block[3]), row.bits);
        const auto back = ParseSfxBlock(block);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, s);
    }
}

// The older form carries three one-byte lengths and no message, so the parse takes what the block
// does not hold from the settings passed in.
TEST(SfxBlockTest, OlderFormHasNoMessageAndKeepsTheRest) {
    // "MPU", bits, three lengths, then the texts one after the other.
    const std::string block =
        std::string("MPU") + char(64 | 2) + char(3) + char(2) + char(4) + "Cap" + "Dd" + "Run!";
    SfxSettings base;
    base.message = "kept";
    base.options.Include(SFXOptsEnum::SFXNoSuccessMsg);
    // From base, the message is kept and SFXNoSuccessMsg survives. The options read from the bits
    // are added to it.
    const auto s = ParseSfxBlock(block, base);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->caption, "Cap");
    EXPECT_EQ(s->defaultDir, "Dd");
    EXPECT_EQ(s->commandLine, "Run!");
    EXPECT_EQ(s->message, "kept");
    EXPECT_TRUE(s->options.Has(SFXOptsEnum::SFXAutoRun));
    EXPECT_TRUE(s->options.Has(SFXOptsEnum::SFXAskFiles));
    EXPECT_TRUE(s->options.Has(SFXOptsEnum::SFXNoSuccessMsg));
}

TEST(SfxBlockTest, DamagedBlocksAreRefusedAndTheSignatureIsFound) {
    const std::string good = BuildSfxBlock(Texts("Caption", "dir", "cmd", "msg"));
    // The first 12 bytes still hold a correct header, but the texts it announces are missing, so
    // the block is refused.
    EXPECT_FALSE(ParseSfxBlock(good.substr(0, 12)));  // texts cut off
    EXPECT_FALSE(ParseSfxBlock("MPX" + good.substr(3)));
    // This older-form block announces a 200-byte caption but is followed by only five bytes, so it
    // is refused.
    EXPECT_FALSE(ParseSfxBlock(std::string("MPU") + char(0) + char(200) + char(0) + char(0) + "short"));
    // "MP," and "MPQ" look like the start of a signature and must be skipped. The real block
    // starts right after the 19 characters of "stub bytes MP, MPQ ".
    EXPECT_EQ(FindSfxBlock("stub bytes MP, MPQ " + good), 19u);
    // A trailing "MP" with no third byte does not count as a match.
    EXPECT_EQ(FindSfxBlock("no block here MP"), std::string::npos);
}

}  // namespace
}  // namespace vpk
