#include "runner/memo_colour.h"

namespace vpk {

namespace {

constexpr std::uint32_t kSystemBit = 0x80000000u;
constexpr int kButtonFaceIndex = 15;
// System colours whose role is text rather than a background (window text, menu text, caption text,
// button text, highlighted text, inactive caption text, info text).
constexpr int kTextIndexes[] = {7, 8, 9, 14, 18, 19, 23};

}  // namespace

Rgb ColourOf(std::int32_t value, Rgb buttonFace) {
    const auto bits = static_cast<std::uint32_t>(value);
    if (bits & kSystemBit) {
        const int index = static_cast<int>(bits & 0xFF);
        if (index == kButtonFaceIndex) return buttonFace;
        for (const int text : kTextIndexes)
            if (index == text) return {0, 0, 0};
        return {255, 255, 255};
    }
    return {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>((bits >> 8) & 0xFF),
            static_cast<std::uint8_t>((bits >> 16) & 0xFF)};
}

std::int32_t ColourValue(Rgb colour) {
    return static_cast<std::int32_t>(colour.red | (colour.green << 8) | (colour.blue << 16));
}

}  // namespace vpk
