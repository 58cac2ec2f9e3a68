/*
 * Keeps private extracted copies of archive entries in one temporary folder, made on first need
 * and removed with everything in it when the object is destroyed. Folder creates that folder
 * lazily under the given base, TMPDIR or /tmp. Extract gives each call its own numbered subfolder,
 * has the engine extract into it, then restores the engine's base folder and options. JoinVolumes
 * concatenates the numbered pieces of a split archive into one file there. Every method returns an
 * empty result when the folder cannot be made.
 */
#include "viewer/private_copies.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/file_system.h"

namespace vpk::viewer {

namespace fs = std::filesystem;

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char a = text[text.size() - end.size() + i];
        // The end text must already be lower case, because only the text's side is folded.
        if (std::tolower(static_cast<unsigned char>(a)) != end[i]) return false;
    }
    return true;
}

}  // namespace

bool IsFirstVolume(const std::string& name) {
    return EndsWithNoCase(name, ".zip.001");
}

PrivateCopies::PrivateCopies(std::string base) : base_(std::move(base)) {}

PrivateCopies::~PrivateCopies() {
    if (folder_.empty()) return;
    // The error_code overloads keep every failure from throwing out of the destructor; whatever
    // cannot be removed stays.
    std::error_code ignored;
    // The copies were made read-only; their folders need write permission again to be emptied.
    for (auto it = fs::recursive_directory_iterator(folder_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(folder_, ignored);
}

const std::string& PrivateCopies::Folder() {
    if (!folder_.empty()) return folder_;
    std::string base = base_;
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // TMPDIR is used only when it holds an absolute path; otherwise the base is /tmp.
        base = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    }
    std::string pattern = base + "/vpk-view-XXXXXX";
    // On failure folder_ stays empty, so callers see an empty folder and the next call tries
    // again.
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;  // mkdtemp makes it 0700
    return folder_;
}

std::vector<std::string> PrivateCopies::Extract(TZipEngine& engine, const std::vector<int>& entries,
                                                bool readOnly) {
    std::vector<std::string> paths;
    if (entries.empty() || Folder().empty()) return paths;
    // Each call gets a fresh numbered subfolder 1, 2, ..., so copies from different calls never
    // share a path, even for entries of the same name.
    const std::string target = folder_ + "/" + std::to_string(++next_);
    std::error_code error;
    fs::create_directories(target, error);
    if (error) return paths;
    // The engine works in virtual paths: a folder outside every drive cannot be named to it.
    const std::string virtualTarget = Fs().ToVirtual(target);
    if (virtualTarget.empty()) return paths;
    // The engine's own base folder and options are saved so that they are back in place after this
    // private extraction.
    const std::string baseDir = engine.ExtrBaseDir();
    const ExtrOpts options = engine.ExtrOptions();
    engine.SetExtrBaseDir(virtualTarget);
    // Folder names are kept, so each copy lands at its stored relative path, which the loop below
    // rebuilds.
    engine.SetExtrOptions({ExtrOptsEnum::ExtrDirNames, ExtrOptsEnum::ExtrOverWrite});
    engine.SetPassword("");
    engine.SelectEntries(entries);
    engine.ExtractFiles();
    engine.SetExtrBaseDir(baseDir);
    engine.SetExtrOptions(options);
    for (int index : entries) {
        // Indices outside the engine's entries are skipped rather than read.
        if (index < 0 || index >= static_cast<int>(engine.Entries().size())) continue;
        std::string relative = engine.Entries()[static_cast<std::size_t>(index)].name;
        for (char& c : relative) c = c == '\\' ? '/' : c;
        const std::string path = target + "/" + relative;
        // Only files that actually appeared are returned, so an entry that failed to extract is
        // left out.
        if (fs::is_regular_file(path, error)) {
            // The mode 0400 leaves the owner read access only; the destructor adds the permissions
            // back before deleting.
            if (readOnly) ::chmod(path.c_str(), 0400);
            paths.push_back(path);
        }
    }
    return paths;
}

std::string PrivateCopies::JoinVolumes(const std::string& firstPiece) {
    if (!IsFirstVolume(firstPiece) || Folder().empty()) return {};
    // Dropping ".001" leaves the stem the piece names are built from: "d/a.zip.001" gives
    // "d/a.zip", then the pieces "d/a.zip.001", "d/a.zip.002" and so on.
    const std::string stem = firstPiece.substr(0, firstPiece.size() - 4);  // "….zip"
    const std::string joined = folder_ + "/" + fs::path(stem).filename().string();
    std::ofstream out(joined, std::ios::binary | std::ios::trunc);
    if (!out) return {};
    for (int number = 1; number <= 999; ++number) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, ".%03d", number);
        std::ifstream in(stem + suffix, std::ios::binary);
        // The first missing piece ends the join; a missing first piece means there is nothing to
        // join.
        if (!in) {
            if (number == 1) return {};
            break;
        }
        out << in.rdbuf();
        // A write failure deletes the partial file rather than returning it.
        if (!out) {
            out.close();
            fs::remove(joined);
            return {};
        }
    }
    out.close();
    // Closing flushes the file, and a failure there also makes the result empty.
    return out ? joined : std::string();
}

}  // namespace vpk::viewer
