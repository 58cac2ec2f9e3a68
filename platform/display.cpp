/*
 * Returns true as soon as one of the three variables is set to a non-empty value; a variable set
 * to an empty string counts as unset.
 */
#include "platform/display.h"

#include <cstdlib>
#include <initializer_list>

namespace vpk {

bool DisplayAvailable() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace vpk
