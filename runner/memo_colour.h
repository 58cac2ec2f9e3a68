#pragma once
// Memo colours as the settings keep them: a Windows colour value, low byte red, then green, then blue;
// with the top bit set it names a system colour by its index in the low byte (15: button face).
#include <cstdint>

namespace vpk {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr std::int32_t kButtonFaceColour = -2147483633;  // system colour 15
inline constexpr std::int32_t kBlueColour = 16711680;

// The colour a stored value shows; system colours other than the button face show as the window
// background (white) or the text (black) they stand for, the button face as the palette's buttonFace.
Rgb ColourOf(std::int32_t value, Rgb buttonFace);
std::int32_t ColourValue(Rgb colour);

}  // namespace vpk
