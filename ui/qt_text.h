#pragma once
// Our strings are UTF-8 everywhere; Qt's are UTF-16. Every crossing goes through these two, so a name
// that is not valid UTF-8 (a Linux file name kept as its bytes) is shown with replacement characters
// instead of being cut, and nothing converts through the locale's 8-bit code page.
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace vpk::ui {

inline QString ToQt(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string FromQt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

inline QStringList ToQt(const std::vector<std::string>& lines) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& line : lines) list << ToQt(line);
    return list;
}

}  // namespace vpk::ui
