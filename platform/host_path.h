#pragma once
// Helpers on host paths and entries shared by the file-system sources.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vpk::host {

// Absolute, with "." and ".." resolved textually and no trailing '/' (but for "/").
std::string Normalize(std::string_view path);
std::string BaseName(std::string_view path);
std::string Parent(std::string_view path);  // "/" for "/x"

// The kAttr* bits of a host entry; name is its file name (for the hidden bit).
std::uint32_t AttributesOf(const std::string& hostPath, const struct stat& st);

// Host names may hold characters a Windows path cannot: ':' (a drive separator there) and '\\' (a
// folder separator there). In virtual paths they are spelled with private-use characters, U+F000 plus
// the character's code (':' is U+F03A, '\\' is U+F05C), as compatibility layers do, so such a file can
// be listed, backed up, stored and restored by its virtual name and comes back under its host name.
// A byte that is no part of valid UTF-8 (a name written in another encoding) is spelled U+F000 plus
// the byte (U+F080 to U+F0FF), so the text stays valid UTF-8 and the host name comes back byte for
// byte. Every other character is the same in both spellings.
std::string VirtualNameOf(std::string_view hostName);
std::string HostNameOf(std::string_view virtualName);

// The archive mark: "<mtime seconds>.<nanoseconds> <size>" of the file when it was last cleared.
std::string ArchiveMark(const struct stat& st);

}  // namespace vpk::host
