#pragma once
// The repair window's destination rules.
#include <string>
#include <string_view>

namespace vpk {

// The destination typed in the window: a bare name is taken from the source's folder, and the name
// always ends in ".zip" (any case), so the viewer opens it; empty when nothing was typed.
std::string TypedRepairDestination(std::string_view source, std::string_view typed);

// The suffix of the prefix box ("SOS" gives "SOS.zip").
std::string RepairSuffix(std::string_view prefix);

}  // namespace vpk
