/*
 * Builds minimal in-memory executables carrying the default icon image at a file offset the caller
 * is told. ElfStub makes a 64-bit little-endian ELF whose first real section holds the marker and
 * image under the name .rsrc or .data. PeStub makes a PE32 whose resource section leads to the
 * image through a small resource tree with entries that lead elsewhere. Each stub returns its
 * bytes with the image offset, which ElfStub gives as 0 for the .data case.
 */
#include "stub_images.h"

#include "engine/zipshared/sfx_icon_image.h"
#include "engine/zipshared/zip_format.h"

namespace vpk::test {

namespace {

// Writes through zip::Put16 at byte offset at of s, so the string must already be long enough;
// each stub sizes its buffer before filling fields.
void Put16(std::string& s, std::size_t at, std::uint16_t v) {
    zip::Put16(reinterpret_cast<std::uint8_t*>(&s[at]), v);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    zip::Put32(reinterpret_cast<std::uint8_t*>(&s[at]), v);
}
void Put64(std::string& s, std::size_t at, std::uint64_t v) {
    zip::Put64(reinterpret_cast<std::uint8_t*>(&s[at]), v);
}

std::string DefaultImage() {
    const auto image = DefaultIconImage();
    return std::string(image.begin(), image.end());
}

}  // namespace

StubImage ElfStub(bool withIconSection) {
    std::string elf(64, '\0');
    elf.replace(0, 4,
                "\x7f"
                "ELF");
    elf[4] = 2;  // 64-bit
    elf[5] = 1;  // little-endian
    elf[6] = 1;
    const std::size_t rsrc = elf.size();
    elf += std::string(kIconAreaMarker) + DefaultImage();
    const std::size_t names = elf.size();
    // The section's name starts at offset 1 and .shstrtab at offset 7 in both cases, because .rsrc
    // and .data are both five characters.
    const std::string nameTable =
        std::string("\0", 1) + (withIconSection ? ".rsrc" : ".data") + '\0' + ".shstrtab" + '\0';
    elf += nameTable;
    while (elf.size() % 8) elf += '\0';
    const std::size_t table = elf.size();
    elf += std::string(3 * 64, '\0');
    // Fills one 64-byte section header: sh_name at 0, sh_type at 4, sh_offset at 24 and sh_size at
    // 32. Entry 0 stays all zero as the null section.
    auto section = [&](int index, std::uint32_t name, std::uint32_t type, std::uint64_t offset,
                       std::uint64_t size) {
        const std::size_t at = table + 64 * static_cast<std::size_t>(index);
        Put32(elf, at, name);
        Put32(elf, at + 4, type);
        Put64(elf, at + 24, offset);
        Put64(elf, at + 32, size);
    };
    section(1, 1, 1, rsrc, kIconAreaMarkerSize + kIconImageSize);
    section(2, 7, 3, names, nameTable.size());
    // e_shoff points at the table, followed by e_shentsize 64, e_shnum 3 and e_shstrndx 2, the
    // string table section.
    Put64(elf, 40, table);
    Put16(elf, 58, 64);
    Put16(elf, 60, 3);
    Put16(elf, 62, 2);
    // The reported offset is the first byte after the marker, or 0 when the section is named
    // .data.
    return {elf, withIconSection ? rsrc + kIconAreaMarkerSize : 0};
}

StubImage PeStub() {
    constexpr std::uint32_t kRawOffset = 512, kVa = 0x1000;
    std::string pe(kRawOffset, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    Put32(pe, 60, 64);
    pe.replace(64, 4, std::string("PE\0\0", 4));
    Put16(pe, 64 + 6, 1);  // one section
    // 224 bytes are the fixed PE32 fields plus 16 eight-byte data directories; the resource
    // directory is entry 2, at 96 + 16.
    constexpr std::uint16_t kOptionalSize = 96 + 16 * 8;
    Put16(pe, 64 + 20, kOptionalSize);
    const std::size_t optional = 64 + 24;
    Put16(pe, optional, 0x10b);
    // Resource tree, offsets from the section start.
    std::string tree(0x200, '\0');
    auto directory = [&](std::size_t at, std::uint16_t named, std::uint16_t ids) {
        Put16(tree, at + 12, named);
        Put16(tree, at + 14, ids);
    };
    auto entry = [&](std::size_t at, std::uint32_t id, std::uint32_t target) {
        Put32(tree, at, id);
        Put32(tree, at + 4, target);
    };
    // Each directory header is 16 bytes with its entries right after it. A high bit in a target
    // marks a subdirectory, otherwise the target is a data entry of RVA and size. Type 3, id 1,
    // language 0x409 leads to the entry at 0x110.
    directory(0x00, 1, 2);
    entry(0x10, 0x80000000 | 0x180, 0x80000000 | 0x40);  // a named type: skipped
    entry(0x18, 14, 0x80000000 | 0x40);                  // group icons: not the image
    entry(0x20, 3, 0x80000000 | 0x60);
    directory(0x40, 0, 1);
    entry(0x50, 7, 0x100);  // a 744-byte data entry under another type
    directory(0x60, 0, 1);
    entry(0x70, 1, 0x80000000 | 0x80);
    directory(0x80, 0, 1);
    entry(0x90, 0x409, 0x110);
    Put32(tree, 0x100, kVa + 0x1000);  // decoy data
    Put32(tree, 0x104, kIconImageSize);
    Put32(tree, 0x110, kVa + 0x200);  // the icon image, right after the tree
    Put32(tree, 0x114, kIconImageSize);
    tree += DefaultImage();
    Put32(pe, optional + 96 + 2 * 8, kVa);
    Put32(pe, optional + 96 + 2 * 8 + 4, static_cast<std::uint32_t>(tree.size()));
    const std::size_t header = optional + kOptionalSize;
    pe.replace(header, 8, std::string(".rsrc\0\0\0", 8));
    Put32(pe, header + 8, static_cast<std::uint32_t>(tree.size()));
    Put32(pe, header + 12, kVa);
    Put32(pe, header + 16, static_cast<std::uint32_t>(tree.size()));
    Put32(pe, header + 20, kRawOffset);
    pe += tree;
    // The image RVA 0x1200 lies 0x200 into the section at VA 0x1000, which starts at file offset
    // 512, so the image sits at file offset 1024.
    return {pe, kRawOffset + 0x200};
}

}  // namespace vpk::test
