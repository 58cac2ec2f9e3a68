#pragma once
// One file (or folder) an add is to store.
#include <cstdint>
#include <string>

namespace vpk::zip {

struct SourceFile {
    std::string path;       // full virtual path
    std::string hostPath;   // where it is on the host, found by the folder scan (opening needs no lookup)
    std::string entryName;  // name to store, "/" separators, "dir/" for a folder entry
    std::uint64_t size = 0;
    std::uint32_t dosDateTime = 0;
    std::uint32_t attributes = 0;
    bool isFolder = false;
    std::int64_t mtime = 0;  // seconds since 1970 UTC (of a link itself, not of what it points to)
    std::uint32_t mode = 0;  // type and permissions on the host (0: unknown)
    std::string linkTarget;  // a symbolic link: what it points to, stored as the entry's data
    bool IsLink() const { return (mode & 0170000) == 0120000; }
};

}  // namespace vpk::zip
