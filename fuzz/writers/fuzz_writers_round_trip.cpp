// Round trip of the writers: a random tree (names with case twins, blanks and non-ASCII, folders,
// contents) goes through the split container at a random piece size and level, is restored with full
// paths and must come back byte for byte.
//
// Input: byte 0 options, byte 1 level, then records of [name byte][length byte][contents].
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "split/backup_file.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    std::string host;
    Scratch() {
        char pattern[] = "/tmp/vpk-fuzz-writers-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        host = pattern;
        static vpk::ScriptedDialogs dialogs;  // no question is ever answered yes
        vpk::Dialogs::Install(&dialogs);
    }
};

// Names from a small alphabet, upper and lower case both, so names differing only in case occur.
std::string NameOf(std::uint8_t code, std::size_t index) {
    static const char* const kParts[] = {"a",    "A",        "doc",   "Doc",   "x y",
                                         "sub/", "deep/er/", "z.txt", "Z.TXT", "é"};
    std::string name = kParts[code % 10];
    if (name.back() == '/') name += "f" + std::to_string(index);
    if (code & 0x10) name = "d" + std::to_string(code >> 5) + "/" + name;
    return name;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    if (size < 2) return 0;
    const std::uint8_t options = data[0];
    const int level = data[1] % 10;
    const std::string src = scratch.host + "/src";
    fs::remove_all(scratch.host + "/src");
    fs::remove_all(scratch.host + "/out");
    fs::remove_all(scratch.host + "/back");
    fs::remove(scratch.host + "/t.zip");
    fs::create_directories(src);
    std::map<std::string, std::string> tree;  // relative name -> contents
    for (std::size_t at = 2, index = 0; at + 2 <= size && tree.size() < 12; ++index) {
        const std::string name = NameOf(data[at], index);
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const std::string contents(reinterpret_cast<const char*>(data + at + 2), length);
        at += 2 + length;
        // A name that is a folder of an earlier one (or the other way round) cannot be both.
        bool clash = false;
        for (const auto& [other, unused] : tree)
            clash |= other.rfind(name + "/", 0) == 0 || name.rfind(other + "/", 0) == 0;
        if (clash) continue;
        fs::create_directories(fs::path(src + "/" + name).parent_path());
        std::ofstream(src + "/" + name, std::ios::binary) << contents;
        tree[name] = contents;
    }
    if (tree.empty()) return 0;
    const std::string source = vpk::Fs().ToVirtual(src);

    // The split container: every file of the tree, cut at a random bound, restored with full paths.
    vpk::TBackupFile backup;
    backup.CompressionLevel = static_cast<vpk::TCompressionLevel>(level % 4);
    backup.MaxSize = (options & 2) ? 16484 + 300 + (options >> 2) * 997 : 0;
    backup.OnNeedDisk = [](vpk::TBackupFile&, std::uint16_t, bool&) {};
    backup.OnError = [](vpk::TBackupFile&, std::int32_t, const std::string&) {};
    if (!backup.BackupFiles({source + "\\*.* /s"}, vpk::Fs().ToVirtual(scratch.host + "/c.001")))
        std::abort();
    vpk::TBackupFile restore;
    restore.RestoreFullPath = true;
    restore.OnNeedDisk = [](vpk::TBackupFile&, std::uint16_t, bool&) {};
    if (!restore.RestoreFiles(vpk::Fs().ToVirtual(scratch.host + "/c.001"),
                              vpk::Fs().ToVirtual(scratch.host + "/back")))
        std::abort();
    const std::string restoredRoot = scratch.host + "/back/" + source.substr(3);
    for (const auto& [name, contents] : tree) {
        std::string path = restoredRoot + "/" + name;
        for (auto& c : path) c = c == '\\' ? '/' : c;
        if (Read(path) != contents) std::abort();
    }
    for (const auto& entry : fs::directory_iterator(scratch.host)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("c.", 0) == 0) fs::remove(entry.path());
    }
    return 0;
}
