#pragma once
// The pages of the query wizard, by their notebook index, and the two modes it works in.
#include <string_view>

namespace vpk::wizard {

enum class WizardMode { Numbered, QueryFile };

enum Page : int {
    paStart = 0,
    paChange,
    paDir,
    paName,
    paZipOpt,
    paAdd,
    paExclu,
    paExe,
    paMsg,
    paRunFile,
    paTime,
    paOther,
    paEnd,
};
inline constexpr int kPageCount = 13;

std::string_view PageName(int page);  // "paStart" ... "paEnd"
// The message key of a page's title ("010000", ...); empty for paAdd, which keeps the title it finds.
std::string_view PageTitleKey(int page, WizardMode mode);

}  // namespace vpk::wizard
