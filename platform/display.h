#pragma once
// Whether a window can be shown, decided without loading any toolkit: a display server is named in the
// environment (DISPLAY, WAYLAND_DISPLAY) or a Qt platform is chosen (QT_QPA_PLATFORM, as offscreen
// test runs do). Without one the programs run their batch modes in the console.
namespace vpk {

bool DisplayAvailable();

}  // namespace vpk
