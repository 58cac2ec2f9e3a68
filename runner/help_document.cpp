/*
 * Finds the help document for a language and builds a file URL that opens it at a section;
 * HelpDocument turns the language into a folder with HelpLanguageTag and falls back to English.
 */
#include "runner/help_document.h"

#include <unistd.h>

#include <array>
#include <utility>

#include "platform/text_codec.h"

namespace vpk {

std::string HelpLanguageTag(const std::string& language) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kTags = {{
        {"French", "fr"},
        {"English", "en"},
        {"Deutsch", "de"},
        {"espanol", "es"},
        {"italian", "it"},
        {"custom", "custom"},
    }};
    for (const auto& [name, tag] : kTags)
        if (SameText(name, language)) return std::string(tag);
    // An unknown or empty name gets English.
    return "en";
}

std::string HelpDocument(const std::string& programFolderHost, const std::string& language) {
    // The first readable document wins; English is tried twice when it is the language, and when
    // neither can be read the path is empty.
    for (const std::string& tag : {HelpLanguageTag(language), std::string("en")}) {
        const std::string document = programFolderHost + "/help/" + tag + "/index.html";
        if (::access(document.c_str(), R_OK) == 0) return document;
    }
    return {};
}

std::string HelpTopicUrl(const std::string& document, const std::string& topic) {
    std::string url = "file://";
    // Blanks and the few characters a file URL cannot hold as they are.
    for (const char c : document) {
        // Each such byte becomes % and two hex digits: a blank gives "%20" and "#" gives "%23".
        if (c == ' ' || c == '#' || c == '%' || c == '?') {
            static const char* hex = "0123456789ABCDEF";
            url += '%';
            url += hex[static_cast<unsigned char>(c) >> 4];
            url += hex[static_cast<unsigned char>(c) & 15];
        } else {
            url += c;
        }
    }
    return topic.empty() ? url : url + "#" + topic;
}

}  // namespace vpk
