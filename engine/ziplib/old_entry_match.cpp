/*
 * Matches each file about to be stored to an entry of the archive being updated, and decides
 * whether that entry must be rewritten. OldEntries keeps every name back to back with its
 * EntryFacts, so MatchOldEntries can build hash maps of string views into it without copying
 * names. FileChanged then compares a matched file against those facts, and InSelectionScope tells
 * whether an unmatched entry lies inside what the add selected.
 */
#include "engine/ziplib/old_entry_match.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/zipshared/zip_names.h"
#include "engine/zipshared/zip_unix_fields.h"
#include "platform/text_codec.h"

namespace vpk::zip {
namespace {

std::string_view LastComponent(std::string_view name) {
    // One trailing slash is dropped, so the folder entry "dir/sub/" gives "sub".
    if (name.ends_with('/')) name.remove_suffix(1);
    const auto cut = name.rfind('/');
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// The entry's name spelled as stored is a file beside this one: the entry is that file's, not this one's.
bool TwinOnDisk(std::string_view entryName, const SourceFile& file) {
    const std::string_view stored = LastComponent(entryName);
    // A file without a host path, or an entry spelled exactly like the file, has no twin to look
    // for.
    if (file.hostPath.empty() || stored == LastComponent(file.entryName)) return false;
    // For a file at "/d/readme" and an entry "README", this checks whether "/d/README" exists.
    const std::string twin = file.hostPath.substr(0, file.hostPath.rfind('/') + 1) + std::string(stored);
    struct stat st {};
    return ::lstat(twin.c_str(), &st) == 0;
}

}  // namespace

EntryFacts EntryFacts::Of(const ZipDirEntry& entry) {
    EntryFacts facts;
    facts.size = entry.uncompressedSize;
    // A UTC time compares whatever the time zone of either run; an entry without one has only its
    // local DOS time.
    if (const auto utc = ExtraModificationTime(entry.Extra())) {
        facts.utcTime = *utc;
        facts.hasUtcTime = true;
    }
    facts.dosDateTime = entry.dateTime;
    // With no mode in the entry this stays 0, and FileChanged then skips the mode test.
    facts.unixMode = EntryUnixMode(entry).value_or(0);
    return facts;
}

void OldEntries::Reserve(std::size_t count) {
    nameStarts_.reserve(count + 1);
    facts_.reserve(count);
}

void OldEntries::Add(const ZipDirEntry& entry) {
    names_ += entry.name;
    // Each name's end offset is also the start of the next: "a" then "bc" give names_ "abc" and
    // nameStarts_ {0, 1, 3}.
    nameStarts_.push_back(names_.size());
    facts_.push_back(EntryFacts::Of(entry));
}

std::vector<int> MatchOldEntries(const OldEntries& entries, const SourceList& files) {
    std::vector<int> match(files.size(), -1);
    std::vector<bool> taken(entries.Size(), false);
    // One map at a time, each entry's first spelling kept: the case-blind one is made only for files
    // left without an exact match.
    {
        std::unordered_map<std::string_view, int> exact;
        exact.reserve(entries.Size());
        for (int i = 0; i < static_cast<int>(entries.Size()); ++i)
            exact.emplace(entries.Name(static_cast<std::size_t>(i)), i);
        for (std::size_t f = 0; f < files.size(); ++f) {
            const auto it = exact.find(files[f].entryName);
            // An entry already given to an earlier file cannot be given again.
            if (it == exact.end() || taken[static_cast<std::size_t>(it->second)]) continue;
            match[f] = it->second;
            taken[static_cast<std::size_t>(it->second)] = true;
        }
    }
    // Every file matched exactly, so the case-blind map is never built.
    if (std::find(match.begin(), match.end(), -1) == match.end()) return match;
    std::unordered_map<std::string_view, int, CaseBlindHasher, CaseBlindEqual> caseBlind;
    caseBlind.reserve(entries.Size());
    for (int i = 0; i < static_cast<int>(entries.Size()); ++i)
        caseBlind.emplace(entries.Name(static_cast<std::size_t>(i)), i);
    for (std::size_t f = 0; f < files.size(); ++f) {
        if (match[f] >= 0) continue;
        const auto it = caseBlind.find(files[f].entryName);
        if (it == caseBlind.end() || taken[static_cast<std::size_t>(it->second)]) continue;
        // The entry's own spelling exists on disk as a separate file, so the entry is left for
        // that file.
        if (TwinOnDisk(entries.Name(static_cast<std::size_t>(it->second)), files[f])) continue;
        match[f] = it->second;
        taken[static_cast<std::size_t>(it->second)] = true;
    }
    return match;
}

bool FileChanged(const SourceFile& file, const EntryFacts& entry) {
    if (file.size != entry.size) return true;
    // With a UTC time the entry is compared in seconds, otherwise on the packed DOS date and time.
    if (entry.hasUtcTime ? entry.utcTime != file.mtime : file.dosDateTime != entry.dosDateTime) return true;
    // A changed mode (a key made private, a script made executable) is a change to back up.
    return entry.unixMode != 0 && file.mode != 0 && entry.unixMode != (file.mode & 0xFFFF);
}

bool InSelectionScope(std::string_view entryName, const std::vector<SelectionScope>& scopes, bool recurse,
                      bool dirNames) {
    const bool folder = entryName.ends_with('/');
    const std::string_view last = LastComponent(entryName);
    for (const auto& scope : scopes) {
        std::string_view rest = entryName;
        if (dirNames) {
            // With folder names, the entry must start with the scope's prefix, compared
            // case-blind.
            if (rest.size() < scope.namePrefix.size() ||
                !SameText(rest.substr(0, scope.namePrefix.size()), scope.namePrefix))
                continue;
            rest.remove_prefix(scope.namePrefix.size());
        }
        // The scope's own folder entry, such as "data/" itself, is never in scope.
        if (rest.empty()) continue;
        const std::string_view inner = folder ? rest.substr(0, rest.size() - 1) : rest;
        // With the prefix "data/", "data/a/b.txt" is deeper, while "data/a/" is a folder one level
        // down.
        const bool deeper = inner.find('/') != std::string_view::npos;
        if (dirNames && !recurse && (deeper || folder)) continue;
        // A folder entry is in scope whatever the mask; a file only when its last component
        // matches it.
        if (folder || EntryPatternMatches(scope.mask, last)) return true;
    }
    return false;
}

}  // namespace vpk::zip
