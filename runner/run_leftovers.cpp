#include "runner/run_leftovers.h"

#include <algorithm>
#include <cctype>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"

namespace vpk {

namespace {

constexpr const char* kCopyRecord = "VPKCopy.run";

// An empty folder stays empty, so the search pattern becomes a relative "vpk*.tmp".
std::string WithBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

std::vector<std::string> TemporaryNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    // The wildcard matches more than the rule does (for example "vpkX.tmp"), so each found name is
    // checked again by IsRunTemporaryName.
    FileFinder finder(WithBackslash(folder) + "vpk*.tmp", kAttrAnyFile & ~kAttrDirectory);
    FindEntry entry;
    while (finder.Next(entry))
        if (!(entry.attributes & kAttrDirectory) && IsRunTemporaryName(entry.name))
            names.push_back(entry.name);
    return names;
}

}  // namespace

bool IsRunTemporaryName(const std::string& name) {
    // Exactly as FileSystem::TempFileName spells them: upper-case hexadecimal, lower-case "vpk" and ".tmp".
    if (name.size() != 11 || !name.starts_with("vpk") || !name.ends_with(".tmp")) return false;
    // Positions 3 to 6 are the four digits: "vpk0A1F.tmp" passes, while "vpk0a1f.tmp" fails
    // because of the lower case.
    return std::all_of(name.begin() + 3, name.begin() + 7, [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
    });
}

void RecordCopyUnderWay(const std::string& stagingFolder, const std::string& destFolder) {
    // The first line is the destination with its trailing backslash, then one name per line.
    std::string record = WithBackslash(destFolder) + "\n";
    for (const auto& name : TemporaryNamesIn(destFolder)) record += name + "\n";
    try {
        WriteFileAtomically(WithBackslash(stagingFolder) + kCopyRecord, record);
    } catch (const PlatformError&) {
        // Without the record a leftover of this copy stays where it is: nothing of the user's is lost.
    }
}

void ClearCopyUnderWay(const std::string& stagingFolder) {
    Fs().DeleteFile(WithBackslash(stagingFolder) + kCopyRecord);
}

std::vector<std::string> RemoveRunLeftovers(const std::string& stagingFolder) {
    std::vector<std::string> removed;
    const std::string staging = WithBackslash(stagingFolder);
    for (const auto& name : TemporaryNamesIn(staging))
        if (Fs().DeleteFile(staging + name)) removed.push_back(staging + name);

    std::string record;
    // With no readable record there was no copy under way, so only the staging leftovers go.
    if (!ReadWholeFile(staging + kCopyRecord, record)) return removed;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The text is split on '\n'; a final newline adds no empty line because the loop stops when
    // start reaches the size.
    while (start < record.size()) {
        const std::size_t end = record.find('\n', start);
        lines.push_back(record.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // An empty first line names no destination: nothing there is touched, but the record is still
    // cleared below.
    if (!lines.empty() && !lines.front().empty()) {
        const std::string dest = WithBackslash(lines.front());
        const std::vector<std::string> before(lines.begin() + 1, lines.end());
        for (const auto& name : TemporaryNamesIn(dest)) {
            // A name that was already present before the copy began may be the user's own, so it
            // stays.
            if (std::find(before.begin(), before.end(), name) != before.end()) continue;
            if (Fs().DeleteFile(dest + name)) removed.push_back(dest + name);
        }
    }
    ClearCopyUnderWay(staging);
    return removed;
}

}  // namespace vpk
