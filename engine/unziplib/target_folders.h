#pragma once
// Host paths of extraction targets. A virtual path resolves case-blind component by component, which
// costs a folder scan for every name that does not exist yet; extracting thousands of files into one
// folder would scan it thousands of times. This cache resolves each target folder once and keeps its
// names (upper-cased) so that a file "A.TXT" on disk is still the target of an entry "a.txt".
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vpk::zip {

class TargetFolders {
  public:
    // Host path for a virtual file path; nullopt when its folder cannot be mapped. listed (when given)
    // tells whether the name was in the folder when it was read, or created since: a name that was not
    // (or whose folder does not exist) needs no look at the disk to know it is free.
    std::optional<std::string> HostPath(const std::string& virtualPath, bool* listed = nullptr);
    // Makes sure the folder exists, creating the levels that are missing; its host path, or nullopt
    // when it cannot be made.
    std::optional<std::string> Make(const std::string& virtualFolder);
    // Remembers a file just created under its host path. It is found again only as spelled: entries of
    // one archive differing only in case are different files on this host, never one file twice.
    void Created(const std::string& hostPath);
    // Folders below this one (the extraction folder) that are links are never resolved: HostPath and
    // Make give nullopt for anything inside them.
    void Confine(const std::string& virtualFolder);

  private:
    struct Folder {
        std::string host;
        std::unordered_map<std::string, std::string> names;  // upper-cased → host spelling
        std::unordered_set<std::string> caseTwins;  // every spelling of a name several spellings share
        std::unordered_set<std::string> filesMade;  // files created since it was listed
        bool read = false;                          // the listing could be read (else every name may exist)
        bool missing = false;                       // known not to exist: its parent's listing lacks it
    };
    // The folder as known, resolved case-blind through its parent's listing (the drive table for a
    // drive root or a folder whose parent cannot be read).
    Folder* Resolve(const std::string& virtualFolder);
    Folder& Remember(const std::string& key, Folder folder);
    Folder* Parent(const std::string& hostPath, std::string* name);
    static void List(Folder& folder);
    // The host spelling of a name in a listed folder: the name itself when it is there as given, else
    // the first in sort order of those listed or made folders differing only in case; null when none.
    static const std::string* Spelling(const Folder& folder, const std::string& name);

    std::unordered_map<std::string, Folder> folders_;  // by upper-cased virtual folder
    std::unordered_map<std::string, Folder*> byHost_;
    std::string confinedTo_;  // upper-cased virtual folder, without a trailing '\\'
};

// An extracted file, complete only after Commit; destroyed without Commit it leaves nothing behind
// and an existing target untouched. A file that replaces another is written under a temporary name
// and renamed over it; a new one is created in place (nothing to protect). Raises PlatformError.
class PendingFile {
  public:
    PendingFile(const std::string& hostTarget, bool replacing);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    void Write(const std::uint8_t* data, std::size_t size);
    // Sets the time (seconds since 1970 UTC) and the permissions (nullopt: DefaultFileMode()).
    void Commit(std::int64_t mtime, std::optional<std::uint32_t> permissions);

  private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
};

// Modification time (UTC) of what is at a host path, a link included; nullopt when nothing or a folder.
std::optional<std::int64_t> HostFileTime(const std::string& hostPath);

// 0666 less the process's umask: the mode of a new file whose entry stores none.
std::uint32_t DefaultFileMode();

}  // namespace vpk::zip
