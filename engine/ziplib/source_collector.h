#pragma once
// Turns the file specifications of an add into the list of files to store: DOS wildcards, recursion
// into sub-folders, hidden files, exclusions, and the entry name each file gets.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/ziplib/old_entry_match.h"
#include "engine/ziplib/source_file.h"

namespace vpk::zip {

struct ScannedFolder;

struct CollectOptions {
    bool recurse = false;
    bool hidden = false;         // hidden files and folders too
    bool dirNames = true;        // store the folder part of each name
    bool folderEntries = false;  // store each folder as an entry of its own
    bool forceDos = false;       // upper-case 8.3 names
    bool archiveOnly = false;    // only files whose archive bit is set
    std::vector<std::string> exclusions;
    std::string skipPath;  // the archive itself (never stored into itself)
};

class SourceCollector {
  public:
    explicit SourceCollector(CollectOptions options);
    SourceCollector(const SourceCollector&) = delete;
    SourceCollector& operator=(const SourceCollector&) = delete;

    // Adds the files of one specification; false when it matched nothing.
    bool AddSpec(const std::string& spec);
    SourceList TakeFiles() { return std::move(files_); }  // once every spec is in
    // What each specification added so far selects (matched or not).
    const std::vector<SelectionScope>& Scopes() const { return scopes_; }
    // Names the specifications reached that are never opened (pipes, sockets, devices), with why.
    const std::vector<std::string>& Skipped() const { return skipped_; }

  private:
    // Worker side: the files of one listed folder that the mask and options take, and the sub-folders
    // to go into.
    void Select(ScannedFolder& folder, const std::string& mask) const;
    // In listing order: each folder's files, then each sub-folder (its own entry, then its content).
    void Gather(ScannedFolder& folder, bool& found);
    bool Excluded(const std::string& path, const std::string& name) const;
    std::string EntryName(std::string name) const;
    // Adds the files of one folder (its own entry first, when it has one), skipping those taken already.
    void AddBlock(std::vector<SourceFile> files);

    // Files by one of their names (an index into files_ stands for the file's field), exactly: on this
    // host, names differing only in case are different files.
    struct FieldHash {
        const SourceList* files;
        std::string SourceFile::*field;
        std::size_t operator()(std::size_t i) const;
    };
    struct FieldEqual {
        const SourceList* files;
        std::string SourceFile::*field;
        bool operator()(std::size_t a, std::size_t b) const;
    };

    CollectOptions options_;
    SourceList files_;
    std::vector<SelectionScope> scopes_;
    std::vector<std::string> skipped_;
    std::unordered_set<std::size_t, FieldHash, FieldEqual> names_;  // entry names taken
    std::unordered_set<std::size_t, FieldHash, FieldEqual> hosts_;  // files taken (reached by two specs)
};

// Upper-case 8.3 form of each component of a name ("Long name.text" → "LONGNAME.TEX").
std::string DosName(const std::string& name);

}  // namespace vpk::zip
