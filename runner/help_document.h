#pragma once
// Our help: one HTML document per shipped language, "help/<language>/index.html" beside the programs,
// with a section (an anchor) for each window. The current language's document, else the English one.
#include <string>

namespace vpk {

// The language's folder name under "help/": "French" → "fr", "English" → "en", "custom" → "custom".
std::string HelpLanguageTag(const std::string& language);
// The host path of the document to show; empty when no help is installed.
std::string HelpDocument(const std::string& programFolderHost, const std::string& language);
// The URL that opens the document at a window's section ("main", "wizard", "viewer", ...).
std::string HelpTopicUrl(const std::string& document, const std::string& topic);

}  // namespace vpk
