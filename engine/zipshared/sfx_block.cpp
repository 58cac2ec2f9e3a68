/*
 * Builds and reads the settings block a self-extracting stub finds before the ZIP data.
 * BuildSfxBlock writes "MPV", the option byte, version bytes 0 and 1, the two-byte total length,
 * then each text after a one-byte length, zero-padded. ParseSfxBlock reverses this, also reading
 * the three-text "MPU" form, on top of base settings, and FindSfxBlock gives the offset to parse
 * from. Texts always go in one order: caption, default folder, command line, message.
 */
#include "engine/zipshared/sfx_block.h"

namespace vpk {

namespace {

constexpr std::uint8_t kBlockVersionHigh = 0;  // bytes 4 and 5 of "MPV"
constexpr std::uint8_t kBlockVersionLow = 1;

// i must be 0 to 3; this order is also the order of ParseSfxBlock's text array, so building and
// parsing agree.
const std::string* TextsOf(const SfxSettings& s, int i) {
    const std::string* texts[] = {&s.caption, &s.defaultDir, &s.commandLine, &s.message};
    return texts[i];
}

}  // namespace

std::size_t SfxBlockLength(const SfxSettings& s) {
    const std::size_t raw =
        kSfxBlockFixedSize + s.caption.size() + s.defaultDir.size() + s.commandLine.size() + s.message.size();
    // Rounds up to a multiple of 4: caption "Setup" alone gives 12 + 5 = 17, stored as 20.
    return (raw + 3) & ~std::size_t{3};
}

bool SfxTextsTooLong(const SfxSettings& s) {
    for (int i = 0; i < 4; ++i)
        if (TextsOf(s, i)->size() > kSfxMaxTextLength) return true;
    return false;
}

std::uint8_t SfxOptionBits(const SfxSettings& s) {
    std::uint8_t bits = 0;
    if (s.options.Has(SFXOptsEnum::SFXAskCmdLine)) bits |= sfxbit::kAskCmdLine;
    if (s.options.Has(SFXOptsEnum::SFXAskFiles)) bits |= sfxbit::kAskFiles;
    if (s.options.Has(SFXOptsEnum::SFXHideOverWriteBox)) bits |= sfxbit::kHideOverWriteBox;
    if (s.overwrite == OvrOpts::OvrAlways) bits |= sfxbit::kOverwriteAlways;
    if (s.overwrite == OvrOpts::OvrNever) bits |= sfxbit::kOverwriteNever;
    // Inverted: the bit is set when size checking is off, so a zero option byte keeps checking on.
    if (!s.options.Has(SFXOptsEnum::SFXCheckSize)) bits |= sfxbit::kNoCheckSize;
    if (s.options.Has(SFXOptsEnum::SFXAutoRun)) bits |= sfxbit::kAutoRun;
    if (s.options.Has(SFXOptsEnum::SFXNoSuccessMsg)) bits |= sfxbit::kNoSuccessMsg;
    return bits;
}

std::string BuildSfxBlock(const SfxSettings& s) {
    const std::size_t length = SfxBlockLength(s);
    std::string block = "MPV";
    block += static_cast<char>(SfxOptionBits(s));
    block += static_cast<char>(kBlockVersionHigh);
    block += static_cast<char>(kBlockVersionLow);
    // The length goes in two bytes, low first; four 255-byte texts give 12 + 1020 = 1032.
    block += static_cast<char>(length & 0xFF);
    block += static_cast<char>((length >> 8) & 0xFF);
    for (int i = 0; i < 4; ++i) {
        const std::string& text = *TextsOf(s, i);
        // One length byte per text, which is why texts are limited to 255 bytes (SfxTextsTooLong).
        block += static_cast<char>(text.size());
        block += text;
    }
    // Pads the 17 written bytes of the "Setup" example out to 20 with zeros.
    block.resize(length, '\0');
    return block;
}

std::optional<SfxSettings> ParseSfxBlock(std::string_view data, const SfxSettings& base) {
    if (data.size() < 7 || data[0] != 'M' || data[1] != 'P' || (data[2] != 'V' && data[2] != 'U'))
        return std::nullopt;
    const bool older = data[2] == 'U';
    const auto bits = static_cast<std::uint8_t>(data[3]);
    SfxSettings s = base;
    auto set = [&](SFXOptsEnum option, bool on) {
        on ? s.options.Include(option) : s.options.Exclude(option);
    };
    set(SFXOptsEnum::SFXAskCmdLine, bits & sfxbit::kAskCmdLine);
    set(SFXOptsEnum::SFXAskFiles, bits & sfxbit::kAskFiles);
    set(SFXOptsEnum::SFXHideOverWriteBox, bits & sfxbit::kHideOverWriteBox);
    set(SFXOptsEnum::SFXCheckSize, !(bits & sfxbit::kNoCheckSize));
    set(SFXOptsEnum::SFXAutoRun, bits & sfxbit::kAutoRun);
    // The "MPU" option byte has no success-message bit, so that option keeps base's value.
    if (!older) set(SFXOptsEnum::SFXNoSuccessMsg, bits & sfxbit::kNoSuccessMsg);
    // Always wins when both overwrite bits are set; neither bit means confirm.
    s.overwrite = (bits & sfxbit::kOverwriteAlways)  ? OvrOpts::OvrAlways
                  : (bits & sfxbit::kOverwriteNever) ? OvrOpts::OvrNever
                                                     : OvrOpts::OvrConfirm;
    std::string* texts[] = {&s.caption, &s.defaultDir, &s.commandLine, &s.message};
    if (older) {
        // Three lengths at 4, 5, 6, the texts one after the other from 7.
        std::size_t pos = 7;
        for (int i = 0; i < 3; ++i) {
            const auto n = static_cast<std::uint8_t>(data[4 + i]);
            if (pos + n > data.size()) return std::nullopt;
            texts[i]->assign(data.substr(pos, n));
            pos += n;
        }
        return s;
    }
    // Texts start at 8; the version bytes 4-5 and the length bytes 6-7 are not read, so texts are
    // parsed from their own lengths.
    std::size_t pos = 8;
    for (int i = 0; i < 4; ++i) {
        // The minimum size of 7 does not cover the first length byte at 8, so each length byte is
        // checked before it is read.
        if (pos >= data.size()) return std::nullopt;
        const auto n = static_cast<std::uint8_t>(data[pos++]);
        if (pos + n > data.size()) return std::nullopt;
        texts[i]->assign(data.substr(pos, n));
        pos += n;
    }
    return s;
}

std::size_t FindSfxBlock(std::string_view data) {
    // i + 2 < size keeps all three signature bytes inside data; the first match wins, wherever it
    // lies.
    for (std::size_t i = 0; i + 2 < data.size(); ++i)
        if (data[i] == 'M' && data[i + 1] == 'P' && (data[i + 2] == 'U' || data[i + 2] == 'V')) return i;
    return std::string_view::npos;
}

}  // namespace vpk
