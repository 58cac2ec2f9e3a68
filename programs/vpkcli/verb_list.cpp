// vpkcli list ARCHIVE: the entries of an archive, its comment and totals.
#include <cstdio>

#include "engine/zip_engine.h"
#include "engine/zipshared/zip_format.h"
#include "engine/zipshared/zip_names.h"
#include "platform/file_system.h"
#include "programs/vpkcli/engine_console.h"
#include "programs/vpkcli/verb_registry.h"

namespace vpk::cli {
namespace {

constexpr const char* kUsage = "ARCHIVE";

// Percentage saved, with integer division: packed 333 of 1000 gives 100 - 33300/1000 = 100 - 33 =
// 67. A zero size, or a packed size at least as large (an entry that grew), reports 0 instead of a
// negative ratio or a division by zero.
int Ratio(std::uint64_t packed, std::uint64_t size) {
    if (size == 0 || packed >= size) return 0;
    return static_cast<int>(100 - packed * 100 / size);
}

int RunList(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    if (!ParseArguments(args, "", "", parsed, &error)) return UsageError("list", error, kUsage);
    if (parsed.positional.size() != 1) return UsageError("list", "one archive expected", kUsage);

    TZipEngine engine;
    EngineConsole console(engine, "list");
    engine.SetCodePage(CodePageOpts::cpAuto);
    if (!OpenExistingArchive(engine, console, "list", parsed.positional[0])) return console.ExitStatus();

    std::printf("%12s  %-7s %12s %4s  %-10s %-5s  %-8s  %s\n", "Length", "Method", "Size", "Cmpr", "Date",
                "Time", "CRC-32", "Name");
    // The totals are 64-bit so that summing many large entries does not wrap.
    std::uint64_t totalSize = 0, totalPacked = 0;
    for (const ZipDirEntry& e : engine.Entries()) {
        // dateTime packs the MS-DOS date in its high 16 bits and the time in its low 16. The date
        // holds years since 1980 in bits 9-15, the month in 5-8 and the day in 0-4. The time holds
        // hours in 11-15 and minutes in 5-10; the two-second field is not printed.
        const unsigned date = e.dateTime >> 16, time = e.dateTime & 0xFFFF;
        std::printf("%12llu  %-7s %12llu %3d%%  %04u-%02u-%02u %02u:%02u  %08x  %s%s\n",
                    static_cast<unsigned long long>(e.uncompressedSize), zip::MethodName(e.compressionMethod),
                    static_cast<unsigned long long>(e.compressedSize),
                    Ratio(e.compressedSize, e.uncompressedSize), 1980 + (date >> 9), (date >> 5) & 15,
                    date & 31, time >> 11, (time >> 5) & 63, e.crc32, zip::PrintableName(e.name).c_str(),
                    e.Encrypted() ? "  (encrypted)" : "");
        totalSize += e.uncompressedSize;
        totalPacked += e.compressedSize;
    }
    // The total ratio is taken over the summed sizes, so large entries weigh more than an average
    // of the per-entry ratios would give them.
    std::printf("%12llu          %12llu %3d%%  %d entr%s\n", static_cast<unsigned long long>(totalSize),
                static_cast<unsigned long long>(totalPacked), Ratio(totalPacked, totalSize),
                engine.EntryCount(), engine.EntryCount() == 1 ? "y" : "ies");
    // The comment comes after the totals and only when the archive has one.
    const std::string comment = engine.ArchiveComment();
    if (!comment.empty()) std::printf("Comment: %s\n", PrintableComment(comment).c_str());
    return console.ExitStatus();
}

const VerbRegistration kList{"list", kUsage, "List the entries of an archive", RunList};

}  // namespace
}  // namespace vpk::cli
