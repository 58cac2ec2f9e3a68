/*
 * Builds the engine's exceptions from numbered table texts; the value constructors put one number
 * (through std::to_string) or one text into the message's first printf conversion and always mark
 * it for showing.
 */
#include "engine/zipshared/ezip_engine.h"

#include <cctype>

#include "engine/zipshared/zip_messages.h"

namespace vpk {

EZipEngine::EZipEngine(int messageId, bool showToUser)
    : std::runtime_error(zipmsg::ZipMessageText(messageId)), showToUser_(showToUser), messageId_(messageId) {}

EZipEngine::EZipEngine(int messageId, long long value)
    : std::runtime_error(FormatMessageText(zipmsg::ZipMessageText(messageId), std::to_string(value))),
      showToUser_(true),
      messageId_(messageId) {}

EZipEngine::EZipEngine(int messageId, std::string_view value)
    : std::runtime_error(FormatMessageText(zipmsg::ZipMessageText(messageId), value)),
      showToUser_(true),
      messageId_(messageId) {}

std::string FormatMessageText(std::string_view format, std::string_view value) {
    std::string out;
    out.reserve(format.size() + value.size());
    bool replaced = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) ||
                                     format[j] == '.' || format[j] == '-' || format[j] == 'l'))
            ++j;
        // After one replacement, or when the run of digits, dots, minus signs and l ends in no d,
        // s or u, only the percent sign is copied and the scan goes on, so "%x" stays "%x".
        if (replaced || j >= format.size() || (format[j] != 'd' && format[j] != 's' && format[j] != 'u')) {
            out += format[i];
            continue;
        }
        out += value;
        replaced = true;
        // Skips the whole conversion: "%.1d MB" with "12" gives "12 MB".
        i = j;
    }
    return out;
}

}  // namespace vpk
