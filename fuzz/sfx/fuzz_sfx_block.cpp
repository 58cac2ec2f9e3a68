// The self-extractor's header block parser on arbitrary bytes: finding and reading a block never
// reads past the input, and a block that reads back is written again byte for byte the same way it
// reads (build, parse, build gives the same bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/zipshared/sfx_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t at = vpk::FindSfxBlock(bytes);
    if (at != std::string_view::npos && at >= size) std::abort();
    for (const std::string_view block : {bytes, at == std::string_view::npos ? bytes : bytes.substr(at)}) {
        const auto settings = vpk::ParseSfxBlock(block);
        if (!settings || vpk::SfxTextsTooLong(*settings)) continue;
        const std::string built = vpk::BuildSfxBlock(*settings);
        if (built.size() != vpk::SfxBlockLength(*settings)) std::abort();
        const auto again = vpk::ParseSfxBlock(built);
        if (!again || !(*again == *settings)) std::abort();
        if (vpk::BuildSfxBlock(*again) != built) std::abort();
    }
    return 0;
}
