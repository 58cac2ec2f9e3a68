/*
 * Decides whether archive text goes through the OEM table and converts it to or from UTF-8;
 * ArchiveText checks the UTF-8 flag before it falls back to ConvertOEM.
 */
#include "engine/zipshared/code_page_rule.h"

#include "platform/text_codec.h"

namespace vpk {

bool ConvertsOem(const CodePageContext& c) {
    // Host 0 converts only under cpAuto, while host 6, and host 11 with version 50, convert under
    // any setting, as does cpOEM for every host.
    return (c.codePage == CodePageOpts::cpAuto && c.hostSystem == 0) || c.hostSystem == 6 ||
           (c.hostSystem == 11 && c.madeByVersion == 50) || c.codePage == CodePageOpts::cpOEM;
}

std::string ConvertOEM(std::string_view text, CodePageDirection direction, const CodePageContext& context) {
    if (direction == CodePageDirection::ArchiveToText) {
        if (ConvertsOem(context)) return OemToUtf8(text, kArchiveOemCodePage);
        return IsValidUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
    }
    if (ConvertsOem(context)) return Utf8ToOem(text, kArchiveOemCodePage);
    return std::string(text);
}

std::string ArchiveText(std::string_view bytes, bool utf8Flag, const CodePageContext& context) {
    if (utf8Flag) return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
    return ConvertOEM(bytes, CodePageDirection::ArchiveToText, context);
}

}  // namespace vpk
