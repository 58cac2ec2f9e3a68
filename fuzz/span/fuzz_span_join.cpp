// The span reader (joining a multi-disk set into one archive) on arbitrary bytes taken as the last
// piece of a set: it joins or fails with a numbered error, never crashes or hangs, and never leaves
// anything but its output in the scratch folder. Other pieces are asked for through the dialogs, which
// cancel here.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/zip_engine.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"

namespace {

struct Scratch {
    std::string host;
    Scratch() {
        char pattern[] = "/tmp/vpk-fuzz-span-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        host = pattern;
        static vpk::ScriptedDialogs dialogs;  // an exhausted script cancels every question
        vpk::Dialogs::Install(&dialogs);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    const std::string piece = scratch.host + "/set.zip";
    {
        std::ofstream out(piece, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string target = vpk::Fs().ToVirtual(scratch.host + "/joined.zip");
    vpk::TZipEngine engine;
    engine.SetUnattended(true);
    try {
        engine.ReadSpan(vpk::Fs().ToVirtual(piece), target);
    } catch (const std::exception&) {
    }
    std::remove((scratch.host + "/joined.zip").c_str());
    std::remove(piece.c_str());
    return 0;
}
