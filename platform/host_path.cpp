/*
 * Maps host names to the names the virtual file system shows and back, and derives host path parts
 * and DOS attributes. Host names are raw bytes. VirtualNameOf gives each ':' and '\\' and every
 * byte outside valid UTF-8 a three-byte spelling in the U+F000 range, so a virtual name holds no
 * separator and is valid UTF-8. HostNameOf turns those spellings back into bytes. AttributesOf
 * compares the mark stored by ClearArchiveBit with one ArchiveMark makes from the current stat
 * result to decide the archive bit.
 */
#include "platform/host_path.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "platform/file_system.h"

namespace vpk::host {

std::string Normalize(std::string_view path) {
    std::string full;
    // An empty or relative path is joined to the current folder. If getcwd fails, the path is
    // taken from "/".
    if (path.empty() || path.front() != '/') {
        std::array<char, 4096> cwd{};
        if (::getcwd(cwd.data(), cwd.size())) full = cwd.data();
        full += '/';
    }
    full += path;
    std::vector<std::string_view> parts;
    std::string_view rest(full);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // Works only on the text: links are not resolved, ".." drops the previous component, and
        // at the root it does nothing. Example: "/a/./b//../c" gives "/a/c", and "/.." gives "/".
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const auto& p : parts) {
        out += '/';
        out += p;
    }
    return out.empty() ? "/" : out;
}

namespace {

// UTF-8 of U+F000 + c for the two characters spelled apart: EF 80 BA (':'), EF 81 9C ('\\').
constexpr char kColonSpelling[] = "\xEF\x80\xBA";
constexpr char kBackslashSpelling[] = "\xEF\x81\x9C";

// Length of the valid UTF-8 sequence starting at p (at most n bytes), 0 when there is none.
std::size_t Utf8SequenceAt(const unsigned char* p, std::size_t n) {
    if (p[0] < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    if ((p[0] & 0xE0) == 0xC0) {
        length = 2;
        code = p[0] & 0x1F;
    } else if ((p[0] & 0xF0) == 0xE0) {
        length = 3;
        code = p[0] & 0x0F;
    } else if ((p[0] & 0xF8) == 0xF0) {
        length = 4;
        code = p[0] & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the name is invalid, so only its lead byte gets a byte
    // spelling.
    if (length > n) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), code points above U+10FFFF and
    // UTF-16 surrogates.
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// A byte that is no part of valid UTF-8 is spelled U+F000 + byte (U+F080 to U+F0FF): EF 82 80 to EF 83 BF.
void AppendByteSpelling(std::string& out, unsigned char byte) {
    out += '\xEF';
    // Only bytes of 0x80 and above reach here, so the second byte is 0x82 or 0x83. Example: 0xFF
    // gives EF 83 BF, and 0x80 gives EF 82 80.
    out += static_cast<char>(0x80 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

}  // namespace

std::string VirtualNameOf(std::string_view hostName) {
    // One pass over the name (this runs for every entry of an archive listing).
    const bool plain = std::none_of(hostName.begin(), hostName.end(), [](char c) {
        return c == ':' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
    });
    if (plain) return std::string(hostName);
    std::string name;
    const auto* bytes = reinterpret_cast<const unsigned char*>(hostName.data());
    for (std::size_t i = 0; i < hostName.size();) {
        const char c = hostName[i];
        if (c == ':') {
            name += kColonSpelling;
        } else if (c == '\\') {
            name += kBackslashSpelling;
        } else if (const std::size_t length = Utf8SequenceAt(bytes + i, hostName.size() - i); length > 0) {
            name.append(hostName.substr(i, length));
            i += length;
            continue;
        } else {
            AppendByteSpelling(name, bytes[i]);
        }
        ++i;
    }
    return name;
}

std::string HostNameOf(std::string_view virtualName) {
    // A name without an 0xEF byte holds no spelling and comes back as given.
    if (virtualName.find('\xEF') == std::string_view::npos) return std::string(virtualName);
    std::string name;
    for (std::size_t i = 0; i < virtualName.size(); ++i) {
        const std::string_view rest = virtualName.substr(i, 3);
        // With fewer than three bytes left, second is 0, no spelling can match, and the byte is
        // copied.
        const auto second = rest.size() == 3 ? static_cast<unsigned char>(rest[1]) : 0;
        if (rest == kColonSpelling) {
            name += ':';
            i += 2;
        } else if (rest == kBackslashSpelling) {
            name += '\\';
            i += 2;
        } else if (rest[0] == '\xEF' && (second == 0x82 || second == 0x83) &&
                   (static_cast<unsigned char>(rest[2]) & 0xC0) == 0x80) {
            name += static_cast<char>(((second & 0x03) << 6) | (static_cast<unsigned char>(rest[2]) & 0x3F));
            i += 2;
        } else {
            name += virtualName[i];
        }
    }
    return name;
}

std::string BaseName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Parent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    // Parent("x") is ".", Parent("/a") is "/", and Parent("/a/b/") is "/a".
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string ArchiveMark(const struct stat& st) {
    char buffer[96];
    // The mark is mtime with nanoseconds, then size: mtime 5 s 7 ns and 42 bytes give "5.000000007
    // 42". A change to either value makes the mark differ.
    std::snprintf(buffer, sizeof buffer, "%lld.%09ld %lld", static_cast<long long>(st.st_mtim.tv_sec),
                  static_cast<long>(st.st_mtim.tv_nsec), static_cast<long long>(st.st_size));
    return buffer;
}

std::uint32_t AttributesOf(const std::string& hostPath, const struct stat& st) {
    std::uint32_t attributes = 0;
    const std::string name = BaseName(hostPath);
    // "." and ".." start with '.' but are not marked hidden.
    if (!name.empty() && name.front() == '.' && name != "." && name != "..") attributes |= kAttrHidden;
    if (!(st.st_mode & S_IWUSR)) attributes |= kAttrReadOnly;
    if (S_ISDIR(st.st_mode)) {
        attributes |= kAttrDirectory;
        // Folders never carry the archive bit.
        return attributes;
    }
    // Set unless the mark stored when it was last cleared still describes the file; a file system
    // without extended attributes leaves it always set.
    char mark[96];
    const ssize_t n = ::getxattr(hostPath.c_str(), "user.vpk.archived", mark, sizeof mark - 1);
    // A missing attribute, no xattr support, a mark longer than the buffer or a mark that differs
    // all leave the bit set.
    if (n < 0 || std::string_view(mark, static_cast<std::size_t>(n)) != ArchiveMark(st))
        attributes |= kAttrArchive;
    return attributes;
}

}  // namespace vpk::host
