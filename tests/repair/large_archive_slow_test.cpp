// Repairs whose output outgrows the 16-bit entry count or the 32-bit sizes and offsets of the plain
// records: the output must be a ZIP64 archive the other readers take, not a truncated directory.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/zipshared/zip_format.h"
#include "repair/zip_fix.h"
#include "support/test_support.h"
#include "zip_fixture.h"

namespace vpk {
namespace {

// Both tests check the output with all three tools, so a missing one skips the test instead of
// failing it.
bool ToolsPresent() {
    for (const char* tool : {"7zz", "bsdtar", "python3"}) {
        if (!test::ToolAvailable(tool)) return false;
    }
    return true;
}

TEST(LargeArchiveTest, MoreEntriesThanA16BitCountHoldGetAZip64EndRecord) {
    if (!ToolsPresent()) GTEST_SKIP() << "7zz, bsdtar or python3 missing";
    // 65556 entries, 21 more than the 65535 a 16-bit count can hold.
    constexpr int kEntries = 65536 + 20;
    test::ZipBuilder zip;
    std::vector<std::string> names;
    for (int i = 0; i < kEntries; ++i) {
        names.push_back("f" + std::to_string(i));
        // One digit per entry keeps the archive small while the count overflows.
        zip.Add({.name = names.back(), .data = std::to_string(i % 10)});
    }
    test::TempDir dir;
    const std::string path = dir / "many.zip";
    // Only the local part is given, with no directory, so the repair has to build the whole
    // directory itself.
    test::WriteHostFile(path, test::RepairBytes(zip.Local()));
    test::ExpectReadersAccept(path, names);
}

// Writes runs of zero bytes as holes, so an archive of several GiB costs no disk space.
class SparseFileSink : public RepairSink {
  public:
    // The file is opened at construction. If open fails, fd_ stays negative and the destructor
    // skips close.
    explicit SparseFileSink(const std::string& path)
        : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {}
    ~SparseFileSink() override {
        if (fd_ >= 0) close(fd_);
    }
    void Write(const void* data, std::size_t size) override {
        // A 4 MiB zero block, built once; a write larger than it, or holding any nonzero byte, is
        // really written.
        static const std::string zeros(4 << 20, '\0');
        if (size <= zeros.size() && std::memcmp(data, zeros.data(), size) == 0) {
            // An all-zero write only advances the position. The skipped range stays a hole, and
            // later pwrite calls land past it at their explicit offset.
            position_ += size;
            return;
        }
        ASSERT_EQ(pwrite(fd_, data, size, static_cast<off_t>(position_)), static_cast<ssize_t>(size));
        position_ += size;
    }
    // Truncating to the final position makes the file as long as the data written. Without it, a
    // run of zeros at the end would be missing from the file.
    void Flush() override { ASSERT_EQ(ftruncate(fd_, static_cast<off_t>(position_)), 0); }

  private:
    int fd_;
    std::uint64_t position_ = 0;
};

// Builds a stored local header. With zip64, both size fields hold the marker and the real sizes go
// into a ZIP64 extra field that carries no offset.
std::string LocalHeader(const std::string& name, std::uint64_t size, std::uint32_t crc, bool zip64) {
    std::string header(zip::kLocalHeaderSize, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(header.data());
    zip::LocalHeader fields;
    fields.versionNeeded = zip64 ? zip::kVersionZip64 : zip::kVersionStored;
    fields.method = zip::kMethodStored;
    fields.crc32 = crc;
    fields.compressedSize = zip64 ? zip::kZip64Marker32 : static_cast<std::uint32_t>(size);
    // A stored entry has equal compressed and uncompressed sizes.
    fields.uncompressedSize = fields.compressedSize;
    fields.nameLength = static_cast<std::uint16_t>(name.size());
    std::string extra;
    if (zip64) zip::AppendZip64Extra(extra, true, size, true, size, false, 0);
    fields.extraLength = static_cast<std::uint16_t>(extra.size());
    fields.Write(p);
    return header + name + extra;
}

TEST(LargeArchiveTest, EntriesBeyond4GiBGiveAZip64Archive) {
    if (!ToolsPresent()) GTEST_SKIP() << "7zz, bsdtar or python3 missing";
    test::TempDir dir;
    // 4 GiB plus 1 MiB: past the 32-bit limit, and an exact multiple of the 1 MiB zero block.
    const std::uint64_t hugeSize = (4ull << 30) + (1 << 20);
    const std::string zeros(1 << 20, '\0');
    std::uint32_t crc = 0;
    // The CRC of all the zeros is built by combining the CRC of one 1 MiB zero block 4097 times,
    // without ever holding the data.
    for (std::uint64_t done = 0; done < hugeSize; done += zeros.size()) {
        crc = static_cast<std::uint32_t>(
            crc32_combine(crc, test::Crc32(zeros), static_cast<z_off_t>(zeros.size())));
    }
    const std::string huge = LocalHeader("huge.bin", hugeSize, crc, true);
    const std::string tail = LocalHeader("tail.txt", 9, test::Crc32("tail data"), false) + "tail data";

    // The input: the big entry's data is a hole of the file.
    const std::string inputPath = dir / "damaged.zip";
    // The header is written at 0 and the small entry after the data gap. The gap is never written,
    // so it reads as zeros.
    const int in = open(inputPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(in, 0);
    ASSERT_EQ(pwrite(in, huge.data(), huge.size(), 0), static_cast<ssize_t>(huge.size()));
    ASSERT_EQ(pwrite(in, tail.data(), tail.size(), static_cast<off_t>(huge.size() + hugeSize)),
              static_cast<ssize_t>(tail.size()));
    const std::uint64_t inputSize = huge.size() + hugeSize + tail.size();
    // The whole input is mapped read-only. The mapping stays valid after the descriptor is closed.
    void* mapped = mmap(nullptr, inputSize, PROT_READ, MAP_PRIVATE, in, 0);
    close(in);
    ASSERT_NE(mapped, MAP_FAILED);

    const std::string outputPath = dir / "repaired.zip";
    {
        // The scope makes the sink's destructor close the output before any reader opens it.
        SparseFileSink sink(outputPath);
        TZipFix fix;
        fix.SetInput(static_cast<const std::uint8_t*>(mapped), inputSize);
        fix.SetOutput(&sink);
        fix.RepairArchive();
        ASSERT_EQ(fix.Entries().size(), 2u);
        // The second entry's header lies beyond 4 GiB, so its directory offset needs ZIP64.
        EXPECT_EQ(fix.Entries()[1].localHeaderOffset, huge.size() + hugeSize);
    }
    munmap(mapped, inputSize);

    // Listing reads the directory only; the small entry lies beyond 4 GiB and is read in full.
    const std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "print([(i.filename, i.file_size, i.header_offset) for i in z.infolist()])\n"
        "print(z.read('tail.txt').decode())\n";
    test::WriteHostFile(dir / "check.py", script);
    std::string output;
    ASSERT_EQ(test::RunShell("python3 '" + (dir / "check.py") + "' '" + outputPath + "'", &output), 0)
        << output;
    // Python must report the real 64-bit size and the offset past 4 GiB, not truncated values.
    EXPECT_EQ(output, "[('huge.bin', " + std::to_string(hugeSize) + ", 0), ('tail.txt', 9, " +
                          std::to_string(huge.size() + hugeSize) + ")]\ntail data\n");
    ASSERT_EQ(test::RunShell("7zz l '" + outputPath + "'", &output), 0) << output;
    // 7zz must list the archive without a warning and show the full size of the big entry.
    EXPECT_EQ(output.find("Warnings"), std::string::npos) << output;
    EXPECT_NE(output.find(std::to_string(hugeSize)), std::string::npos) << output;
    // bsdtar extracts the small entry to standard output, which needs the 64-bit offset to find
    // it.
    ASSERT_EQ(test::RunShell("bsdtar -xOf '" + outputPath + "' tail.txt", &output), 0) << output;
    EXPECT_EQ(output, "tail data");
}

}  // namespace
}  // namespace vpk
