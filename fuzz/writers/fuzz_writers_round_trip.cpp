// Round trip of the writers: a random tree (names with case twins, blanks and non-ASCII, folders,
// contents, empty files) and random options (level, encryption) go through add, then list, test and
// extract with the real zip libraries; what comes back must be the tree that went in, byte for byte,
// and nothing else. The same tree also goes through the split container at a random piece size and
// level, is restored with full paths and compared. Everything is written inside one temporary folder.
//
// Input: byte 0 options, byte 1 level, then records of [name byte][length byte][contents].
#include <dlfcn.h>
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

#include "engine/zip_engine.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "split/backup_file.h"

namespace {

namespace fs = std::filesystem;

std::string g_host;

void RemoveHost() {
    std::error_code ignored;
    fs::remove_all(g_host, ignored);
}

struct Scratch {
    std::string host;
    std::string libraries;
    Scratch() {
        // A memory-backed folder where there is one: on disk every run waits on its file system calls.
        char inMemory[] = "/dev/shm/vpk-fuzz-writers-XXXXXX";
        char onDisk[] = "/tmp/vpk-fuzz-writers-XXXXXX";
        const char* made = mkdtemp(inMemory);
        if (!made) made = mkdtemp(onDisk);
        if (!made) std::abort();
        host = g_host = made;
        std::atexit(RemoveHost);
        // The zip libraries of the fuzz build's installation, beside its fuzz/ folder.
        libraries = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "install").string();
        // The engine loads and unloads a library for every call; their coverage counters must stay
        // mapped for the fuzzer, so each is held open here for the whole run.
        for (const char* name : {"/libvpkzip.so", "/libvpkunz.so"})
            if (!dlopen((libraries + name).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) std::abort();
        static vpk::ScriptedDialogs dialogs;  // no question is ever answered yes
        vpk::Dialogs::Install(&dialogs);
    }
};

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "round trip: %s %s\n", what, detail.c_str());
    std::abort();
}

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

// Every regular file under root, by its name relative to root.
std::map<std::string, std::string> Files(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            out[fs::relative(entry.path(), root).string()] = Read(entry.path().string());
    return out;
}

void Check(const vpk::TZipEngine& engine, const char* step, std::size_t expected) {
    const vpk::CallSummary& call = engine.LastCall();
    if (!call.Succeeded() || call.done != static_cast<int>(expected) || engine.SuccessCount() != call.done)
        Fail(step, "done " + std::to_string(call.done) + " (success count " +
                       std::to_string(engine.SuccessCount()) + ")" + " of " + std::to_string(expected) +
                       ", failed " + std::to_string(call.failed) + ", not found " +
                       std::to_string(call.notFound) + ", last message " +
                       std::to_string(engine.ErrorCode()) + " " + engine.LastMessage());
}

void ZipRoundTrip(const Scratch& scratch, const std::string& source,
                  const std::map<std::string, std::string>& tree, std::uint8_t options, int level) {
    const std::string out = scratch.host + "/out";
    fs::create_directories(out);
    vpk::TZipEngine engine;
    engine.SetUnattended(true);
    engine.SetDLLDirectory(scratch.libraries);
    engine.SetTempDir(vpk::Fs().ToVirtual(scratch.host + "/tmp"));
    engine.SetZipFileName(vpk::Fs().ToVirtual(scratch.host + "/t.zip"));
    engine.SetAddCompLevel(level);
    vpk::AddOpts add{vpk::AddOptsEnum::AddDirNames, vpk::AddOptsEnum::AddRecurseDirs,
                     vpk::AddOptsEnum::AddHiddenFiles};
    if (options & 1) {
        add.Include(vpk::AddOptsEnum::AddEncrypt);
        engine.SetPassword("fuzz");
    }
    engine.SetAddOptions(add);
    vpk::Fs().SetCurrentFolder(source);
    engine.FSpecArgs() = {"*.*"};
    engine.AddFiles();
    Check(engine, "add", tree.size());

    engine.List();
    if (engine.EntryCount() != static_cast<int>(tree.size()))
        Fail("list", std::to_string(engine.EntryCount()) + " entries");

    engine.FSpecArgs() = {"*.*"};
    engine.SetExtrOptions({vpk::ExtrOptsEnum::ExtrDirNames, vpk::ExtrOptsEnum::ExtrTest});
    engine.ExtractFiles();
    Check(engine, "test", tree.size());

    engine.SetExtrBaseDir(vpk::Fs().ToVirtual(out));
    engine.SetExtrOptions({vpk::ExtrOptsEnum::ExtrDirNames, vpk::ExtrOptsEnum::ExtrOverWrite});
    engine.FSpecArgs() = {"*.*"};
    engine.ExtractFiles();
    Check(engine, "extract", tree.size());
    const auto back = Files(out);
    if (back != tree) Fail("extract", std::to_string(back.size()) + " files came back, contents differ");
}

void SplitRoundTrip(const Scratch& scratch, const std::string& source,
                    const std::map<std::string, std::string>& tree, std::uint8_t options, int level) {
    vpk::TBackupFile backup;
    backup.CompressionLevel = static_cast<vpk::TCompressionLevel>(level % 4);
    backup.MaxSize = (options & 2) ? 16484 + 300 + (options >> 2) * 997 : 0;
    backup.OnNeedDisk = [](vpk::TBackupFile&, std::uint16_t, bool&) {};
    backup.OnError = [](vpk::TBackupFile&, std::int32_t code, const std::string& text) {
        std::fprintf(stderr, "split error %d %s\n", code, text.c_str());
    };
    if (!backup.BackupFiles({source + "\\*.* /s"}, vpk::Fs().ToVirtual(scratch.host + "/c.001")))
        Fail("split backup");
    vpk::TBackupFile restore;
    restore.RestoreFullPath = true;
    restore.OnNeedDisk = [](vpk::TBackupFile&, std::uint16_t, bool&) {};
    if (!restore.RestoreFiles(vpk::Fs().ToVirtual(scratch.host + "/c.001"),
                              vpk::Fs().ToVirtual(scratch.host + "/back")))
        Fail("split restore");
    const std::string restoredRoot = scratch.host + "/back/" + source.substr(3);
    for (const auto& [name, contents] : tree) {
        std::string path = restoredRoot + "/" + name;
        for (auto& c : path) c = c == '\\' ? '/' : c;
        if (Read(path) != contents) Fail("split restore", name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    if (size < 2) return 0;
    const std::uint8_t options = data[0];
    const int level = data[1] % 10;
    // The tree and every result live in the scratch folder; nothing else is written.
    for (const auto& entry : fs::directory_iterator(scratch.host)) fs::remove_all(entry.path());
    const std::string src = scratch.host + "/src";
    fs::create_directories(src);
    fs::create_directories(scratch.host + "/tmp");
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

    ZipRoundTrip(scratch, source, tree, options, level);
    SplitRoundTrip(scratch, source, tree, options, level);
    return 0;
}
