#include "engine/ziplib/source_collector.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>

#include "engine/ziplib/folder_tree_scan.h"
#include "engine/ziplib/host_entry.h"
#include "engine/zipshared/zip_names.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vpk::zip {
namespace {

// Sub-folder recursion stops here: a link loop must not hang the backup.
constexpr int kMaxDepth = 64;

std::string Join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '\\') return folder + name;
    return folder + "\\" + name;
}

std::string DosComponent(const std::string& component) {
    std::string upper = UpperCase(component);
    const auto dot = upper.rfind('.');
    std::string base = dot == std::string::npos ? upper : upper.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : upper.substr(dot + 1);
    std::erase(base, ' ');
    std::erase(base, '.');
    base = base.substr(0, 8);
    ext = ext.substr(0, 3);
    return ext.empty() ? base : base + "." + ext;
}

}  // namespace

std::string DosName(const std::string& name) {
    std::string out;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = name.find('/', start);
        const std::string component =
            name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out += DosComponent(component);
        if (end == std::string::npos) break;
        out += '/';
        start = end + 1;
    }
    return out;
}

bool SourceCollector::Excluded(const std::string& path, const std::string& name) const {
    for (const auto& exclusion : options_.exclusions) {
        if (exclusion.empty()) continue;
        // A bare mask matches the file name anywhere, one with a folder the whole path.
        const bool withFolder = exclusion.find_first_of("\\/") != std::string::npos;
        if (EntryPatternMatches(exclusion, withFolder ? path : name)) return true;
        if (withFolder && EntryPatternMatches("*\\" + exclusion, path)) return true;
    }
    return false;
}

std::string SourceCollector::EntryName(std::string name) const {
    return options_.forceDos ? DosName(name) : name;
}

SourceCollector::SourceCollector(CollectOptions options)
    : options_(std::move(options)),
      names_(0, FieldHash{&files_, &SourceFile::entryName}, FieldEqual{&files_, &SourceFile::entryName}),
      hosts_(0, FieldHash{&files_, &SourceFile::hostPath}, FieldEqual{&files_, &SourceFile::hostPath}) {}

std::size_t SourceCollector::FieldHash::operator()(std::size_t i) const {
    return std::hash<std::string>{}((*files)[i].*field);
}

bool SourceCollector::FieldEqual::operator()(std::size_t a, std::size_t b) const {
    return (*files)[a].*field == (*files)[b].*field;
}

void SourceCollector::AddBlock(std::vector<SourceFile> files) {
    files_.TakeBlock(std::move(files));
    for (std::size_t i = 0; i < files_.BlockSize(); ++i) {
        // Skipped when the file was reached already (two specifications, or one folder spelled two
        // ways), or when another file took its entry name (names without their folders).
        files_.AddNext();
        const std::size_t added = files_.size() - 1;
        if (!names_.insert(added).second) {
            files_.DropLast();
        } else if (!files_[added].hostPath.empty() && !hosts_.insert(added).second) {
            names_.erase(added);
            files_.DropLast();
        }
    }
}

void SourceCollector::Select(ScannedFolder& folder, const std::string& mask) const {
    const bool everyName = mask == "*.*" || mask == "*";
    // A plain name takes the file spelled like it when there is one (not its twins differing in case).
    const bool spelledOnly =
        !HasWildcard(mask) && std::any_of(folder.entries.begin(), folder.entries.end(),
                                          [&](const FindEntry& e) { return e.name == mask; });
    const std::string hostPrefix = folder.hostPath.back() == '/' ? folder.hostPath : folder.hostPath + "/";
    folder.listedEmpty = folder.entries.empty();
    // A link is never followed: one to a folder is stored as a link, not gone into.
    const auto isLink = [](const FindEntry& e) { return S_ISLNK(e.hostMode); };
    const auto named = [&](const FindEntry& e) {
        if ((e.attributes & kAttrDirectory) && !isLink(e)) return false;
        return spelledOnly ? e.name == mask : everyName || WildcardMatch(mask, e.name);
    };
    // The folder's files are kept as they are for the rest of the run: the array is sized for the
    // names the mask takes, not grown by doubling.
    const bool ownEntry = folder.folderEntry && (options_.folderEntries || folder.listedEmpty);
    folder.files.reserve(
        static_cast<std::size_t>(std::count_if(folder.entries.begin(), folder.entries.end(), named)) +
        (ownEntry ? 1 : 0));
    // Each folder has its own entry when asked; an empty one always, or it would not come back.
    if (ownEntry) folder.files.push_back(std::move(*folder.folderEntry));
    folder.folderEntry.reset();
    for (auto& entry : folder.entries) {
        if (!named(entry)) continue;
        std::string path = Join(folder.path, entry.name);
        if (!options_.skipPath.empty() && SameText(path, options_.skipPath)) continue;
        if (Excluded(path, entry.name)) continue;
        if (options_.archiveOnly && !(entry.attributes & kAttrArchive)) continue;
        if (const char* kind = SpecialFileKind(entry.hostMode)) {
            folder.skipped.push_back(path + ": " + kind + ", never opened");
            continue;
        }
        SourceFile file;
        file.path = std::move(path);
        file.hostPath = hostPrefix + entry.hostName;
        file.entryName = EntryName(options_.dirNames ? folder.namePrefix + entry.name : entry.name);
        file.size = entry.size;
        file.dosDateTime = entry.dosDateTime;
        file.attributes = entry.attributes;
        file.mtime = entry.mtime;
        file.mode = entry.hostMode;
        if (isLink(entry) && !DescribeLink(file)) continue;  // gone since it was listed
        folder.files.push_back(std::move(file));
    }
    if (options_.recurse && folder.depth < kMaxDepth) {
        for (auto& entry : folder.entries) {
            if (!(entry.attributes & kAttrDirectory) || isLink(entry)) continue;
            std::string path = Join(folder.path, entry.name);
            if (Excluded(path, entry.name)) continue;
            auto sub = std::make_unique<ScannedFolder>();
            sub->hostPath = hostPrefix + entry.hostName;
            sub->namePrefix = folder.namePrefix + entry.name + "/";
            sub->depth = folder.depth + 1;
            if (options_.dirNames) {
                SourceFile dir;
                dir.path = path;
                dir.entryName = EntryName(sub->namePrefix);
                dir.dosDateTime = entry.dosDateTime;
                dir.attributes = entry.attributes;
                dir.mtime = entry.mtime;
                dir.mode = entry.hostMode;
                dir.isFolder = true;
                sub->folderEntry = std::move(dir);
            }
            sub->path = std::move(path);
            folder.subfolders.push_back(std::move(sub));
        }
    }
    // Freed, not only emptied (`= {}` keeps the array): every folder of the tree waits with its listing
    // until the tree is gathered.
    folder.entries = std::vector<FindEntry>();
    // Fewer taken than the mask named (excluded, skipped): the room left goes.
    if (folder.files.size() < folder.files.capacity()) folder.files.shrink_to_fit();
}

namespace {

// Files and folder entries the scanned tree gives at most (some may be dropped as taken already).
std::size_t CountGiven(const ScannedFolder& folder) {
    std::size_t count = folder.files.size();
    for (const auto& sub : folder.subfolders) count += CountGiven(*sub);
    return count;
}

}  // namespace

void SourceCollector::Gather(ScannedFolder& folder, bool& found) {
    if (!folder.files.empty()) found = true;
    AddBlock(std::move(folder.files));
    for (auto& line : folder.skipped) skipped_.push_back(std::move(line));
    for (auto& sub : folder.subfolders) {
        Gather(*sub, found);
        sub.reset();  // done with: memory stays at what the list itself holds
    }
}

bool SourceCollector::AddSpec(const std::string& rawSpec) {
    // A host path ("/srv/data/*.txt") is taken in its virtual form.
    std::string spec = rawSpec.starts_with("/") ? Fs().FullPath(rawSpec) : rawSpec;
    std::replace(spec.begin(), spec.end(), '/', '\\');
    const bool relative = !(spec.size() >= 2 && spec[1] == ':') && !(spec.starts_with("\\"));
    const std::string full = Fs().FullPath(spec);
    if (full.empty()) return false;
    std::string folder, mask;
    if (!HasWildcard(full) && Fs().FolderExists(full)) {
        folder = full;
        mask = "*.*";
    } else {
        const auto cut = full.rfind('\\');
        folder = full.substr(0, cut == std::string::npos ? 0 : cut);
        mask = full.substr(cut == std::string::npos ? 0 : cut + 1);
        if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    }
    // Entry names: a relative specification keeps its folder part as given; an absolute one stores the
    // path without the drive.
    std::string prefix;
    if (relative) {
        const auto cut = spec.rfind('\\');
        if (!HasWildcard(spec) && Fs().FolderExists(full))
            prefix = spec + "\\";
        else if (cut != std::string::npos)
            prefix = spec.substr(0, cut + 1);
    } else {
        const std::string withSlash = folder.back() == '\\' ? folder : folder + "\\";
        prefix = withSlash.substr(withSlash.find('\\') + 1);
    }
    while (prefix.starts_with(".\\")) prefix.erase(0, 2);
    std::replace(prefix.begin(), prefix.end(), '\\', '/');
    while (prefix.starts_with("/")) prefix.erase(0, 1);
    scopes_.push_back({options_.dirNames ? EntryName(prefix) : std::string(), mask});
    ScannedFolder root;
    root.hostPath = Fs().ToHost(folder).value_or(std::string());
    if (root.hostPath.empty()) return false;
    root.path = folder;
    root.namePrefix = prefix;
    const std::uint32_t hiddenMask = options_.hidden ? (kAttrHidden | kAttrSystem) : 0;
    ScanFolderTree(root, kAttrDirectory | kAttrReadOnly | kAttrArchive | hiddenMask,
                   [&](ScannedFolder& listed) { Select(listed, mask); });
    files_.Reserve(files_.size() + CountGiven(root));
    bool found = false;
    Gather(root, found);
    return found;
}

}  // namespace vpk::zip
