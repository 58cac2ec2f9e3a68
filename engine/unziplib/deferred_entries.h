#pragma once
// What an extraction finishes after every file is written. Links are made last, so that no entry of
// the same archive is ever written through one (a link "a" -> "/etc" followed by an entry "a/x").
// Folder times and modes are set last, deepest first: writing a file into a folder changes its time,
// and a folder without write permission could not receive its files.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vpk::zip {

class DeferredEntries {
  public:
    void AddLink(std::string hostPath, std::string target, std::int64_t mtime);
    void AddFolder(std::string hostPath, std::int64_t mtime, std::optional<std::uint32_t> permissions);
    // Makes the links (replacing a file or link of that name, never a folder) and sets the folders'
    // times and modes. failed(hostPath, reason) is called for each link that could not be made;
    // returns the number of links made.
    int Finish(const std::function<void(const std::string&, const std::string&)>& failed);

  private:
    struct Link {
        std::string host, target;
        std::int64_t mtime = 0;
    };
    struct Folder {
        std::string host;
        std::int64_t mtime = 0;
        std::optional<std::uint32_t> permissions;
    };
    std::vector<Link> links_;
    std::vector<Folder> folders_;
};

}  // namespace vpk::zip
