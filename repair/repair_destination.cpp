/*
 * Builds repair destination names from the user's input: surrounding spaces are trimmed, bare
 * names go in the source's folder, and ".zip" is appended unless present.
 */
#include "repair/repair_destination.h"

#include <algorithm>
#include <cctype>

namespace vpk {

namespace {

bool EndsWithZip(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    // The comparison ignores case, so "X.ZIP" is kept as it is.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".zip";
}

}  // namespace

std::string TypedRepairDestination(std::string_view source, std::string_view typed) {
    const auto first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // Leading and trailing spaces are trimmed; text of spaces only returned empty above.
    std::string name(typed.substr(first, typed.find_last_not_of(' ') - first + 1));
    // A name with no slash, backslash or colon is bare: with source "C:\a\b.zip", typing "fix"
    // gives "C:\a\fix.zip".
    if (name.find_first_of("\\/:") == std::string::npos) {
        const auto slash = source.find_last_of("\\/");
        if (slash != std::string_view::npos) name = std::string(source.substr(0, slash + 1)) + name;
    }
    if (!EndsWithZip(name)) name += ".zip";
    return name;
}

std::string RepairSuffix(std::string_view prefix) {
    return std::string(prefix) + ".zip";
}

}  // namespace vpk
