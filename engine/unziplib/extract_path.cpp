/*
 * Turns an entry name into a relative backslash-separated path, or nothing when the name cannot be
 * used. Both slash kinds separate parts. A name is rejected when it is empty, begins with a
 * separator or a drive, or has a ".." or NUL part. Parts that are "." or empty are dropped.
 */
#include "engine/unziplib/extract_path.h"

#include <cctype>
#include <vector>

#include "platform/host_path.h"

namespace vpk::zip {

std::optional<std::string> SafeRelativePath(std::string_view entryName, bool dirNames) {
    std::string name(entryName);
    for (char& c : name) c = c == '/' ? '\\' : c;
    if (name.empty() || name.front() == '\\') return std::nullopt;  // absolute or UNC
    const bool driveLetter = name.size() >= 2 && name[1] == ':' &&
                             std::isalpha(static_cast<unsigned char>(name[0])) &&
                             (name.size() == 2 || name[2] == '\\');
    if (driveLetter) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = name.find('\\', start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return std::nullopt;
        if (part.find('\0') != std::string::npos) return std::nullopt;
        // ':' is an ordinary character of a Linux name; virtual paths spell it apart from a drive's.
        if (part.find(':') != std::string::npos) part = host::VirtualNameOf(part);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;
    // Example: "a/./b//c.txt" gives "c.txt" here; with dirNames it gives "a\b\c.txt".
    if (!dirNames) return parts.back();
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : "\\") + part;
    return out;
}

}  // namespace vpk::zip
