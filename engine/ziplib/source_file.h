#pragma once
// One file (or folder) an add is to store.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// The files of an add, in the order they are to be stored. They stay in the blocks the folder scan made
// them in (one per folder): gathered into one array, a large tree would be held twice at that moment.
// A file stays in its place once added.
class SourceList {
  public:
    std::size_t size() const { return places_.size(); }
    SourceFile& operator[](std::size_t i) { return blocks_[places_[i].first][places_[i].second]; }
    const SourceFile& operator[](std::size_t i) const { return blocks_[places_[i].first][places_[i].second]; }

    // Room for this many files in all (grown at least twofold: many specifications reserve in turn).
    void Reserve(std::size_t files) {
        if (files > places_.capacity()) places_.reserve(std::max(files, 2 * places_.capacity()));
    }
    // Takes a block of files; they are added one by one with AddNext, in order.
    void TakeBlock(std::vector<SourceFile> block) {
        blocks_.push_back(std::move(block));
        next_ = 0;
    }
    std::size_t BlockSize() const { return blocks_.empty() ? 0 : blocks_.back().size(); }
    // Adds the next file of the last block.
    void AddNext() { places_.emplace_back(static_cast<std::uint32_t>(blocks_.size() - 1), next_++); }
    // Takes the file added last out again (its room stays, emptied).
    void DropLast() {
        const SourceFile gone = std::move((*this)[size() - 1]);
        places_.pop_back();
    }

  private:
    std::vector<std::vector<SourceFile>> blocks_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> places_;  // block and place in it, per file
    std::uint32_t next_ = 0;                                       // in the last block
};

}  // namespace vpk::zip
