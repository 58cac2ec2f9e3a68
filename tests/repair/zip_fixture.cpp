/*
 * Builds ZIP archives byte by byte for the repair tests, and checks repaired output with outside
 * readers. ZipBuilder::Add writes each local entry into bytes_ at once and records its offset, CRC
 * and payload size in entries_. Finish then reads only those records to emit a central directory
 * and end record after everything Add and AddRaw appended, so it must come after the last Add.
 * RawDeflate and Crc32 supply the payload and checksum through zlib. RepairBytes runs TZipFix from
 * memory into a MemorySink, and ExpectReadersAccept runs 7-Zip, bsdtar and Python's zipfile,
 * through ListWithPython, over an archive on the host.
 */
#include "zip_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>
#include <stdexcept>

#include "engine/zipshared/zip_format.h"
#include "repair/zip_fix.h"
#include "support/test_support.h"

namespace vpk::test {

namespace {

// Headers are assembled field by field in file order, each field laid out as zip::Put16, Put32 or
// Put64 lays it out, then appended as 2, 4 or 8 bytes.
void Append16(std::string& s, std::uint16_t v) {
    std::uint8_t b[2];
    zip::Put16(b, v);
    s.append(reinterpret_cast<char*>(b), 2);
}
void Append32(std::string& s, std::uint32_t v) {
    std::uint8_t b[4];
    zip::Put32(b, v);
    s.append(reinterpret_cast<char*>(b), 4);
}
void Append64(std::string& s, std::uint64_t v) {
    std::uint8_t b[8];
    zip::Put64(b, v);
    s.append(reinterpret_cast<char*>(b), 8);
}

}  // namespace

// A windowBits of -15 makes zlib write a raw deflate stream with no zlib header or trailer, which
// is the form a ZIP entry's data takes. Level 6 and memLevel 8 are zlib's usual settings. The
// buffer is sized with deflateBound, so one deflate call with Z_FINISH has to reach Z_STREAM_END,
// and any other result throws.
std::string RawDeflate(const std::string& data) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    // total_out is the real stream length, and the unused tail of the deflateBound buffer is cut
    // off.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Uses the CRC-32 that ZIP stores, seeded with 0 so that it covers just this data.
std::uint32_t Crc32(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The CRC is always taken over the uncompressed data. The compressed size is the payload length,
// and the uncompressed size is the data length. The offset is bytes_.size() before the header is
// written, so it also counts anything AddRaw put earlier.
ZipBuilder& ZipBuilder::Add(const FixtureEntry& entry) {
    const std::string payload = entry.deflate ? RawDeflate(entry.data) : entry.data;
    const std::uint32_t crc = Crc32(entry.data);
    Added added{entry, bytes_.size(), crc, payload.size()};
    const auto flags = static_cast<std::uint16_t>((entry.descriptor ? zip::kFlagDataDescriptor : 0) |
                                                  (entry.utf8 ? zip::kFlagUtf8 : 0));
    std::string extra = entry.extra;
    // The ZIP64 block goes after any extra blocks the caller gave: id, length 16, then the
    // uncompressed size and the compressed size, 8 bytes each. With a descriptor both sizes are
    // zero, because only the descriptor carries them.
    if (entry.zip64) {
        Append16(extra, zip::kExtraZip64);
        Append16(extra, 16);
        Append64(extra, entry.descriptor ? 0 : entry.data.size());
        Append64(extra, entry.descriptor ? 0 : payload.size());
    }
    Append32(bytes_, zip::kLocalHeaderSignature);
    Append16(bytes_, entry.zip64 ? zip::kVersionZip64 : zip::kVersionDeflated);
    Append16(bytes_, flags);
    Append16(bytes_, entry.deflate ? zip::kMethodDeflated : zip::kMethodStored);
    Append32(bytes_, 0x5A216000);  // 2025-01-01 12:00
    // Under a descriptor the header's CRC is zero, and the real CRC comes after the data.
    Append32(bytes_, entry.descriptor ? 0 : crc);
    // For zip64 both 32-bit size fields hold 0xFFFFFFFF, which sends readers to the ZIP64 block.
    const std::uint32_t compressed32 = entry.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(payload.size());
    const std::uint32_t uncompressed32 =
        entry.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(entry.data.size());
    // A stored size given by the test replaces whatever would be written, so it can disagree with
    // the data. Otherwise a descriptor entry without zip64 writes 0 here, and zip64 keeps
    // 0xFFFFFFFF. Example: a 5-byte stored entry with no flags writes 5 and 5.
    Append32(bytes_,
             entry.storedCompressedSize.value_or(entry.descriptor && !entry.zip64 ? 0 : compressed32));
    Append32(bytes_,
             entry.storedUncompressedSize.value_or(entry.descriptor && !entry.zip64 ? 0 : uncompressed32));
    Append16(bytes_, static_cast<std::uint16_t>(entry.name.size()));
    Append16(bytes_, static_cast<std::uint16_t>(extra.size()));
    bytes_ += entry.name;
    bytes_ += extra;
    bytes_ += payload;
    // The descriptor holds its signature, the CRC, then the compressed and uncompressed sizes, 8
    // bytes each under zip64 and 4 otherwise.
    if (entry.descriptor) {
        Append32(bytes_, zip::kDataDescriptorSignature);
        Append32(bytes_, crc);
        if (entry.zip64) {
            Append64(bytes_, payload.size());
            Append64(bytes_, entry.data.size());
        } else {
            Append32(bytes_, static_cast<std::uint32_t>(payload.size()));
            Append32(bytes_, static_cast<std::uint32_t>(entry.data.size()));
        }
    }
    // The record is pushed only after the bytes are written, with the offset captured before the
    // header.
    entries_.push_back(std::move(added));
    return *this;
}

// These bytes get no record, so Finish gives them no central entry. They still shift the offsets
// of later entries and the directory offset in the end record.
ZipBuilder& ZipBuilder::AddRaw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
}

// Builds a fresh directory from entries_ on every call and leaves bytes_ untouched, so it can run
// again after more Adds. Central entries always carry the true CRC, the compressed size and a
// 32-bit uncompressed size with no extra field. This holds even for descriptor or zip64 entries,
// and even when the local header was given false sizes.
std::string ZipBuilder::Finish() const {
    std::string directory;
    for (const auto& added : entries_) {
        const auto& e = added.entry;
        Append32(directory, zip::kCentralHeaderSignature);
        Append16(directory, zip::kVersionDeflated);
        Append16(directory, zip::kVersionDeflated);
        Append16(directory, static_cast<std::uint16_t>((e.descriptor ? zip::kFlagDataDescriptor : 0) |
                                                       (e.utf8 ? zip::kFlagUtf8 : 0)));
        Append16(directory, e.deflate ? zip::kMethodDeflated : zip::kMethodStored);
        Append32(directory, 0x5A216000);
        Append32(directory, added.crc);
        Append32(directory, static_cast<std::uint32_t>(added.compressed));
        Append32(directory, static_cast<std::uint32_t>(e.data.size()));
        Append16(directory, static_cast<std::uint16_t>(e.name.size()));
        for (int i = 0; i < 4; ++i) Append16(directory, 0);  // extra, comment, disk, internal
        Append32(directory, 0);
        // This is the offset recorded by Add, which includes any bytes AddRaw placed before the
        // entry.
        Append32(directory, static_cast<std::uint32_t>(added.offset));
        directory += e.name;
    }
    // End record: the signature, then one 32-bit zero covering both disk numbers, then the entry
    // count for this disk and in total, the directory size, and the directory offset. That offset
    // is the length of everything before the directory. The final 16-bit zero is an empty comment
    // length.
    std::string out = bytes_ + directory;
    Append32(out, zip::kEndRecordSignature);
    Append32(out, 0);
    Append16(out, static_cast<std::uint16_t>(entries_.size()));
    Append16(out, static_cast<std::uint16_t>(entries_.size()));
    Append32(out, static_cast<std::uint32_t>(directory.size()));
    Append32(out, static_cast<std::uint32_t>(bytes_.size()));
    Append16(out, 0);
    return out;
}

std::optional<std::vector<ListedEntry>> ListWithPython(const std::string& hostPath) {
    // The script calls z.read on each entry before printing it. zipfile therefore decompresses
    // every entry and checks its CRC, and any failure makes the script exit non-zero.
    const std::string script =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1]) as z:\n"
        "    for i in z.infolist():\n"
        "        z.read(i)\n"
        "        print(f'{i.filename}\\t{i.file_size}\\t{i.CRC}\\t{i.flag_bits}')\n";
    std::string output;
    // The script is written beside the archive under the archive path plus .list.py.
    const std::string scriptPath = hostPath + ".list.py";
    WriteHostFile(scriptPath, script);
    // stderr is discarded, so a refusal shows only as the non-zero exit status, which becomes
    // nullopt.
    if (RunShell("python3 '" + scriptPath + "' '" + hostPath + "' 2>/dev/null", &output) != 0)
        return std::nullopt;
    std::vector<ListedEntry> entries;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        ListedEntry entry;
        // The name is read up to the first tab, so it may contain spaces. The size, CRC and flags
        // then parse with >>, which skips the tabs between them.
        std::getline(fields, entry.name, '\t');
        fields >> entry.size >> entry.crc >> entry.flags;
        entries.push_back(entry);
    }
    return entries;
}

std::string RepairBytes(const std::string& input) {
    test::MemorySink sink;
    TZipFix fix;
    // The input goes in as a pointer and length into the string's own buffer. The only result
    // returned is what RepairArchive wrote to the sink.
    fix.SetInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    fix.SetOutput(&sink);
    fix.RepairArchive();
    return sink.bytes;
}

namespace {

// A final line without a newline is still kept, and a trailing newline adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

// What every reader must say of a repaired archive holding exactly the expected entries.
void ExpectReadersAccept(const std::string& path, const std::vector<std::string>& expected) {
    std::string output;
    // 7-Zip must exit with 0, print Everything is Ok and print no Warnings, so an archive that
    // 7-Zip only tolerates still fails.
    EXPECT_EQ(test::RunShell("7zz t '" + path + "'", &output), 0) << output;
    EXPECT_NE(output.find("Everything is Ok"), std::string::npos) << output;
    EXPECT_EQ(output.find("Warnings"), std::string::npos) << output;
    // ASSERT ends the function if bsdtar cannot list the archive. The names it lists must equal
    // expected, in the same order.
    ASSERT_EQ(test::RunShell("bsdtar -tf '" + path + "'", &output), 0) << output;
    EXPECT_EQ(Lines(output), expected);
    // Extracting to stdout and discarding the result makes bsdtar decompress every entry.
    ASSERT_EQ(test::RunShell("bsdtar -xOf '" + path + "' >/dev/null", &output), 0) << output;
    // Python's zipfile reads every entry back, and nullopt fails the assertion.
    const auto listed = test::ListWithPython(path);
    ASSERT_TRUE(listed);
    std::vector<std::string> names;
    for (const auto& entry : *listed) names.push_back(entry.name);
    EXPECT_EQ(names, expected);
}

}  // namespace vpk::test
