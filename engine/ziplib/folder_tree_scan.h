#pragma once
// Lists a folder and the sub-folders chosen below it on several threads at once: a large tree costs two
// system calls per name (its status and its archive mark), and every processor can make them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ziplib/source_file.h"
#include "platform/file_system.h"

namespace vpk::zip {

struct ScannedFolder {
    std::string path;  // virtual
    std::string hostPath;
    std::string namePrefix;  // what the entry names below it start with ("dir/sub/")
    int depth = 0;
    std::vector<FindEntry> entries;  // its listing (files and sub-folders), sorted
    // Filled by the visitor: what the folder gives, and the sub-folders to list next, in order.
    std::vector<SourceFile> files;
    std::optional<SourceFile> folderEntry;  // the folder as an entry of its own, before its files
    std::vector<std::unique_ptr<ScannedFolder>> subfolders;
    bool listedEmpty = false;          // its listing held nothing: stored as an entry of its own
    std::vector<std::string> skipped;  // names never opened (pipes, sockets, devices), with the reason
};

// Lists root and calls visit with it, then does the same for every sub-folder the visitor added, and
// so on down. Folders are listed and visited on several threads, so visit may touch only the folder it
// is given. Returns when the whole tree is done; an exception from visit is raised here.
void ScanFolderTree(ScannedFolder& root, std::uint32_t attributeMask,
                    const std::function<void(ScannedFolder&)>& visit);

}  // namespace vpk::zip
