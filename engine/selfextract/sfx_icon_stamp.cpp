/*
 * Finds the fixed-size icon image slot inside a self-extractor stub, then reads it or writes over
 * it. LocateSfxIconArea tries the ELF layout first and the PE layout second. Each parses headers
 * with the little-endian Get16/Get32/Get64 helpers, and ReadWithin keeps every read inside the
 * first limit bytes. StampSfxIcon looks the slot up in the stub and writes the converted icon at
 * the same position in the output, so the output must begin with an exact copy of the stub.
 * ReadSfxIcon reads the slot back and converts it into an icon file.
 */
#include "engine/selfextract/sfx_icon_stamp.h"

#include <cstring>
#include <vector>

#include "engine/zipshared/sfx_icon_image.h"
#include "engine/zipshared/zip_format.h"
#include "platform/platform_error.h"

namespace vpk {

namespace {

using zip::Get16;
using zip::Get32;
using zip::Get64;

// Resource type id accepted at depth 0 of the PE resource tree; entry ids at depth 1 must equal
// kResourceIconName.
constexpr std::uint32_t kResourceTypeIcon = 3;
constexpr std::uint32_t kResourceIconName = 1;
// The same high bit means "named entry" in an entry's id and "points to a subdirectory" in its
// target, hence two constants with one value.
constexpr std::uint32_t kResourceNamedBit = 0x80000000;
constexpr std::uint32_t kResourceSubdirectoryBit = 0x80000000;
// Deepest level walk may descend to; subdirectory links below it are skipped, not followed.
constexpr int kResourceDepth = 3;
// A resource tree is small; a loop in a damaged one must not spin forever.
constexpr int kMaxResourceVisits = 4096;

// Reads exactly size bytes at offset within the first limit bytes; false when they are not there.
bool ReadWithin(File& file, std::uint64_t limit, std::uint64_t offset, void* out, std::size_t size) {
    // Compares against limit - offset rather than computing offset + size, so a huge size cannot
    // wrap around; e.g. limit 100, offset 90, size 20 fails because 20 > 10. A short read also
    // counts as failure.
    if (offset > limit || size > limit - offset) return false;
    return file.ReadAt(out, size, offset) == size;
}

// Scans the section headers for the first one named ".rsrc" and returns the position just past the
// marker at its start. Any unreadable header, a ".rsrc" too small for marker plus image, or a
// differing marker gives nullopt. A section whose name cannot be read is skipped, not fatal.
std::optional<std::uint64_t> LocateInElf(File& file, std::uint64_t limit) {
    std::uint8_t h[64];
    if (!ReadWithin(file, limit, 0, h, sizeof h)) return std::nullopt;
    // Byte 4 of the ELF identification is the class (1 for 32-bit, 2 for 64-bit) and byte 5 the
    // data encoding (1 for little-endian).
    const bool wide = h[4] == 2;
    if ((h[4] != 1 && !wide) || h[5] != 1) return std::nullopt;  // little-endian ELF32/ELF64 only
    const std::uint64_t shoff = wide ? Get64(h + 40) : Get32(h + 32);
    const std::uint16_t shentsize = Get16(h + (wide ? 58 : 46));
    const std::uint16_t shnum = Get16(h + (wide ? 60 : 48));
    const std::uint16_t shstrndx = Get16(h + (wide ? 62 : 50));
    // Size of a whole section header for the class. A declared entry size smaller than this is
    // refused, because section() reads this many bytes for each entry.
    const std::size_t needed = wide ? 64 : 40;
    if (shentsize < needed || shstrndx >= shnum) return std::nullopt;
    struct Section {
        std::uint32_t name;
        std::uint64_t offset, size;
    };
    auto section = [&](std::uint16_t index) -> std::optional<Section> {
        std::uint8_t s[64];
        if (!ReadWithin(file, limit, shoff + std::uint64_t{index} * shentsize, s, needed))
            return std::nullopt;
        // Keeps only the name offset, file offset and size, read from their class-specific
        // positions.
        if (wide) return Section{Get32(s), Get64(s + 24), Get64(s + 32)};
        return Section{Get32(s), Get32(s + 16), Get32(s + 20)};
    };
    const auto names = section(shstrndx);
    if (!names) return std::nullopt;
    for (std::uint16_t i = 0; i < shnum; ++i) {
        const auto s = section(i);
        if (!s) return std::nullopt;
        // Six bytes cover ".rsrc" plus its terminator, so a longer name such as ".rsrcx" fails the
        // comparison.
        char name[6] = {};
        if (s->name >= names->size || !ReadWithin(file, limit, names->offset + s->name, name, sizeof name))
            continue;
        if (std::memcmp(name, ".rsrc", 6) != 0) continue;
        // Only the first ".rsrc" counts: a bad one ends the search instead of trying later
        // sections.
        if (s->size < kIconAreaMarkerSize + kIconImageSize) return std::nullopt;
        char marker[kIconAreaMarkerSize];
        if (!ReadWithin(file, limit, s->offset, marker, sizeof marker) ||
            std::string_view(marker, sizeof marker) != kIconAreaMarker)
            return std::nullopt;
        return s->offset + kIconAreaMarkerSize;
    }
    return std::nullopt;
}

// Follows the MZ header to the PE signature, finds the ".rsrc" section, then walks the resource
// tree inside it to the icon's data entry and turns that entry's RVA into a file position.
std::optional<std::uint64_t> LocateInPe(File& file, std::uint64_t limit) {
    std::uint8_t dos[64];
    if (!ReadWithin(file, limit, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
    // The DOS header's 32-bit field at offset 60 holds the file position of the PE signature.
    const std::uint32_t pe = Get32(dos + 60);
    std::uint8_t coff[24];
    if (!ReadWithin(file, limit, pe, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0)
        return std::nullopt;
    const std::uint16_t sections = Get16(coff + 6);
    const std::uint16_t optionalSize = Get16(coff + 20);
    // The optional header follows the 4-byte signature and 20-byte COFF header, which is why coff
    // is 24 bytes and its size is read at offset 20.
    const std::uint64_t optional = std::uint64_t{pe} + 24;
    std::vector<std::uint8_t> opt(optionalSize);
    if (!ReadWithin(file, limit, optional, opt.data(), opt.size())) return std::nullopt;
    // The resource directory is data directory 2, after 96 (PE32) or 112 (PE32+) bytes.
    std::uint32_t resourceRva = 0;
    // If the optional header is too short to hold data directory 2, resourceRva stays 0 and the
    // walk starts at the section's first byte.
    if (optionalSize >= 2) {
        const std::size_t directories = Get16(opt.data()) == 0x20b ? 112 : 96;
        // Each data directory is 8 bytes (RVA, size), so entry 2's RVA lies at directories + 16,
        // and the whole entry needs directories + 24 bytes.
        if (optionalSize >= directories + 3 * 8) resourceRva = Get32(opt.data() + directories + 2 * 8);
    }
    std::uint32_t va = 0, rawSize = 0, rawOffset = 0, virtualSize = 0;
    bool found = false;
    for (std::uint16_t i = 0; i < sections && !found; ++i) {
        std::uint8_t s[40];
        if (!ReadWithin(file, limit, optional + optionalSize + std::uint64_t{i} * 40, s, sizeof s))
            return std::nullopt;
        // Section names are 8 bytes padded with zeros. The loop stops at the first match.
        if (std::memcmp(s, ".rsrc\0\0\0", 8) != 0) continue;
        virtualSize = Get32(s + 8);
        va = Get32(s + 12);
        rawSize = Get32(s + 16);
        rawOffset = Get32(s + 20);
        found = true;
    }
    if (!found) return std::nullopt;
    // Takes the larger of the virtual and raw sizes, so a resource RVA in either range counts as
    // inside the section.
    const std::uint32_t extent = std::max(virtualSize, rawSize);
    // Offset of the resource root from the section start; e.g. va 0x3000 and resourceRva 0x3040
    // give 0x40. An RVA outside the section falls back to 0.
    const std::uint32_t root = resourceRva >= va && resourceRva - va < extent ? resourceRva - va : 0;
    // Reads at a section-relative offset and refuses anything past rawSize, the bytes the section
    // actually has in the file.
    auto read = [&](std::uint32_t at, void* out, std::size_t size) {
        return at <= rawSize && size <= rawSize - at &&
               ReadWithin(file, limit, std::uint64_t{rawOffset} + at, out, size);
    };
    int visits = 0;
    // Depth-first: type 3, then name 1, then any language; the first data entry of 744 bytes wins.
    auto walk = [&](auto&& self, std::uint32_t directory, int depth) -> std::optional<std::uint64_t> {
        std::uint8_t head[16];
        // The count is shared by every recursion level, so it caps the directories visited in the
        // whole tree, not per branch.
        if (++visits > kMaxResourceVisits || !read(directory, head, sizeof head)) return std::nullopt;
        // The last two 16-bit fields of the 16-byte directory header count named and id entries.
        // The 8-byte entries follow the header, and each read is bounds-checked.
        const std::uint32_t count = std::uint32_t{Get16(head + 12)} + Get16(head + 14);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t e[8];
            if (!read(directory + 16 + 8 * i, e, sizeof e)) return std::nullopt;
            const std::uint32_t id = Get32(e);
            const std::uint32_t target = Get32(e + 4);
            // Named entries are skipped at every level, so only numeric ids can match.
            if (id & kResourceNamedBit) continue;
            if (depth == 0 && id != kResourceTypeIcon) continue;
            if (depth == 1 && id != kResourceIconName) continue;
            if (target & kResourceSubdirectoryBit) {
                if (depth + 1 > kResourceDepth) continue;
                // The first hit in a subtree is returned. A subtree that finds nothing lets the
                // scan go on with the next sibling.
                if (auto hit = self(self, target & ~kResourceSubdirectoryBit, depth + 1)) return hit;
                continue;
            }
            std::uint8_t data[16];
            if (!read(target, data, sizeof data)) continue;
            // A data entry holds the data's RVA at 0 and its size at 4. Only an entry whose size
            // equals kIconImageSize is taken.
            if (Get32(data + 4) != kIconImageSize) continue;
            const std::uint32_t dataRva = Get32(data);
            if (dataRva < va) continue;
            // Maps the RVA to a file position through the section's va and rawOffset; e.g. dataRva
            // 0x3100, va 0x3000 and rawOffset 0x1400 give 0x1500.
            return std::uint64_t{dataRva} - va + rawOffset;
        }
        return std::nullopt;
    };
    return walk(walk, root, 0);
}

}  // namespace

// A found ELF slot stops the PE attempt. For either layout, the whole image must then fit inside
// stubSize; e.g. with stubSize 1000 and a slot at 400, at most 600 bytes fit.
std::optional<std::uint64_t> LocateSfxIconArea(File& stub, std::uint64_t stubSize) {
    std::optional<std::uint64_t> at = LocateInElf(stub, stubSize);
    if (!at) at = LocateInPe(stub, stubSize);
    if (at && (*at > stubSize || kIconImageSize > stubSize - *at)) return std::nullopt;
    return at;
}

// The slot is looked up before the icon file is converted, so a stub without a slot reports
// kIconNoArea even when the icon file is unusable. An empty image from IconImageOfFile means
// kIconWrongFormat.
int StampSfxIcon(File& stub, File& output, std::uint64_t stubSize, const std::string& iconFile) {
    try {
        const auto at = LocateSfxIconArea(stub, stubSize);
        if (!at) return kIconNoArea;
        const std::string image = IconImageOfFile(iconFile);
        if (image.empty()) return kIconWrongFormat;
        // Writes at the stub's offset, which is correct only because output starts with the stub's
        // bytes.
        output.WriteAt(image.data(), image.size(), *at);
        return kIconStamped;
    } catch (const PlatformError&) {
        return kIconOtherError;
    } catch (const std::bad_alloc&) {
        return kIconOtherError;
    }
}

// Reads exactly kIconImageSize bytes at the slot. A short read, or bytes that IsIconImage rejects,
// give an empty string. Only PlatformError is caught here.
std::string ReadSfxIcon(File& exe, std::uint64_t stubSize) {
    try {
        const auto at = LocateSfxIconArea(exe, stubSize);
        if (!at) return {};
        std::string image(kIconImageSize, '\0');
        if (exe.ReadAt(image.data(), image.size(), *at) != image.size() || !IsIconImage(image)) return {};
        return IconFileOfImage(image);
    } catch (const PlatformError&) {
        return {};
    }
}

}  // namespace vpk
