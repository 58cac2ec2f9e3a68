// Any input: the scan never reads outside it, and whatever it keeps forms a consistent archive whose
// entries lie inside the output and whose directory lists exactly the kept entries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/zipshared/zip_format.h"
#include "repair/zip_fix.h"

namespace {

// Collects everything the repair writes in memory, so the checks below can parse it afterwards.
class StringSink : public vpk::RepairSink {
  public:
    void Write(const void* data, std::size_t size) override {
        bytes.append(static_cast<const char*>(data), size);
    }
    void Flush() override {}
    std::string bytes;
};

// Aborting makes the fuzzer record the input as a failure.
void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StringSink sink;
    vpk::TZipFix fix;
    std::size_t found = 0;
    std::size_t accepted = 0;
    fix.OnFileFound = [&](vpk::TZipFix&, const std::string&, bool ok, const std::string&) {
        ++found;
        if (ok) ++accepted;
    };
    fix.SetInput(data, size);
    fix.SetOutput(&sink);
    fix.RepairArchive();
    // Every file the scan accepted must appear as exactly one kept entry.
    Check(accepted == fix.Entries().size() && accepted <= found);
    if (accepted == 0) {
        Check(sink.bytes.empty());
        return 0;
    }
    const auto* out = reinterpret_cast<const std::uint8_t*>(sink.bytes.data());
    Check(sink.bytes.size() >= vpk::zip::kEndRecordSize);
    vpk::zip::EndRecord end;
    // The end record is parsed from the last kEndRecordSize bytes, so the output must end with it
    // and carry no archive comment.
    Check(end.Parse(out + sink.bytes.size() - vpk::zip::kEndRecordSize));
    std::uint64_t at = end.directoryOffset;
    // The walk follows the central headers from directoryOffset in entry order. Each entry's
    // copied bytes must end before the directory, and each offset must land on a local header
    // signature.
    for (const auto& entry : fix.Entries()) {
        Check(entry.localHeaderOffset + vpk::CopiedSize(entry) <= at);
        Check(vpk::zip::Get32(out + entry.localHeaderOffset) == vpk::zip::kLocalHeaderSignature);
        vpk::zip::CentralHeader header;
        Check(at + vpk::zip::kCentralHeaderSize <= sink.bytes.size() && header.Parse(out + at));
        Check(header.nameLength == entry.nameLength && header.commentLength == 0);
        at += header.TotalSize();
    }
    // The last central header must end exactly where the end record starts, leaving no stray
    // bytes.
    Check(at + vpk::zip::kEndRecordSize == sink.bytes.size());
    return 0;
}
