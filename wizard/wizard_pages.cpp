/*
 * Maps notebook page indexes to their names and to their title message keys. Both tables follow
 * the Page enum order, and any index outside 0..kPageCount-1 gives an empty view.
 */
#include "wizard/wizard_pages.h"

#include <array>

namespace vpk::wizard {

namespace {

constexpr std::array<std::string_view, kPageCount> kNames = {
    "paStart", "paChange", "paDir",     "paName", "paZipOpt", "paAdd", "paExclu",
    "paExe",   "paMsg",    "paRunFile", "paTime", "paOther",  "paEnd"};
// The empty entry sits at index 5, which is paAdd.
constexpr std::array<std::string_view, kPageCount> kTitles = {
    "010000", "010005", "010010", "010020", "010025", "",      "010030",
    "010035", "010040", "010045", "010050", "010055", "010060"};

}  // namespace

std::string_view PageName(int page) {
    return page >= 0 && page < kPageCount ? kNames[page] : std::string_view();
}

std::string_view PageTitleKey(int page, WizardMode mode) {
    if (page < 0 || page >= kPageCount) return {};
    // Only paStart and paDir have titles of their own in query-file mode; every other page uses
    // the shared table.
    if (mode == WizardMode::QueryFile && page == paStart) return "010001";
    if (mode == WizardMode::QueryFile && page == paDir) return "010015";
    return kTitles[page];
}

}  // namespace vpk::wizard
