/*
 * Groups up to 32 directory entries into a batch on the calling thread, then lets a worker locate,
 * expand, check and write every slot. Add grows one shared span only with entries whose region
 * starts where the span ends, up to 2 MiB in all; other entries join as slots read on their own.
 * DecodeSlots reads the span once into a thread-local buffer and decodes each spanned entry from
 * it when its data lies inside the bytes read.
 */
#include "engine/unziplib/decode_batch.h"

#include <algorithm>

#include "engine/zipshared/zip_byte_buffer.h"
#include "engine/zipshared/zip_unix_fields.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"

namespace vpk::zip {
namespace {

constexpr std::size_t kBatchEntries = 32;
constexpr std::uint64_t kBatchSpanBytes = 2u << 20;
// Header, name, extra field and data descriptor around an entry's data, at their largest.
constexpr std::uint64_t kRegionSlack = kLocalHeaderSize + 2 * 0xFFFFu + 24;
// A worker keeps buffers up to this size between batches; larger ones go back at once.
constexpr std::size_t kKeptBufferBytes = 4u << 20;

void Trim(ByteBuffer& buffer) {
    if (buffer.capacity() > kKeptBufferBytes) buffer.Release();
}

// Only slots to extract whose data expanded are written. A CRC mismatch is written but left
// uncommitted in slot.file, while Ok is committed with the entry's time and permissions. A
// PlatformError drops the pending file and keeps its text in writeError.
void WriteSlot(DecodeSlot& slot) {
    const auto status = slot.result.status;
    if (!slot.write || (status != DecodeStatus::Ok && status != DecodeStatus::CrcMismatch)) return;
    try {
        slot.file = std::make_unique<PendingFile>(slot.host, slot.replacing);
        slot.file->Write(slot.result.data, slot.result.size);
        if (status == DecodeStatus::Ok) {
            slot.file->Commit(EntryModificationTime(*slot.entry), ExtractedPermissions(*slot.entry));
            slot.committed = true;
        }
    } catch (const PlatformError& e) {
        slot.file.reset();
        slot.writeError = e.what();
    }
}

}  // namespace

DecodeSlot* DecodeBatch::Add(const ZipDirEntry& entry, std::uint64_t regionEnd) {
    if (slots.size() >= kBatchEntries) return nullptr;
    const std::uint64_t start = entry.localHeaderOffset;
    // An entry followed by a gap (or overlapping another) is read on its own.
    const bool spannable = regionEnd > start && regionEnd - start <= entry.compressedSize + kRegionSlack;
    const bool spanEmpty = spanEnd == spanStart;
    // Example: span [1000, 5000) takes an entry at 5000 ending at 9000, but not one at 6000 nor
    // one stretching the span past 2 MiB from spanStart; neither is added. Unspannable entries
    // skip this test.
    if (spannable && !spanEmpty && (start != spanEnd || regionEnd - spanStart > kBatchSpanBytes))
        return nullptr;
    // The vector never holds more than 32 slots, so reserving them all keeps every returned slot
    // pointer valid.
    if (slots.empty()) slots.reserve(kBatchEntries);
    DecodeSlot& slot = slots.emplace_back();
    slot.entry = &entry;
    slot.regionEnd = regionEnd;
    if (spannable) {
        if (spanEmpty) spanStart = start;
        spanEnd = regionEnd;
        slot.inSpan = true;
    }
    return &slot;
}

void DecodeSlots(ZipArchiveReader& reader, DecodeBatch& batch) {
    thread_local ByteBuffer span, input, output;
    std::size_t spanRead = 0;
    if (batch.spanEnd > batch.spanStart) {
        span.Resize(static_cast<std::size_t>(batch.spanEnd - batch.spanStart));
        try {
            spanRead = reader.Input().ReadAt(span.data(), span.size(), batch.spanStart);
        } catch (const std::exception&) {
            spanRead = 0;  // each entry is read on its own, and reports what fails
        }
    }
    for (DecodeSlot& slot : batch.slots) {
        try {
            // A failed read leaves spanRead at 0, so every slot reads alone. A short read is
            // checked per entry below.
            const bool spanned = slot.inSpan && spanRead > 0;
            slot.where = spanned ? reader.Locate(*slot.entry, span.data(), batch.spanStart, spanRead)
                                 : reader.Locate(*slot.entry);
            const std::uint64_t dataEnd = slot.where.dataOffset + slot.where.compressedSize;
            // In-place decryption must stay inside the entry's own bytes.
            if (spanned && dataEnd <= slot.regionEnd && dataEnd - batch.spanStart <= spanRead) {
                std::uint8_t* data = span.data() + (slot.where.dataOffset - batch.spanStart);
                slot.result = DecodeBufferedBytes(data, *slot.entry, slot.where, slot.password, output);
            } else {
                slot.result =
                    DecodeBuffered(reader.Input(), *slot.entry, slot.where, slot.password, input, output);
            }
        } catch (const ZipFormatError& e) {
            // A format error marks only this entry as damaged; any other exception becomes a
            // failure. Neither kind is written.
            slot.damage = e.what();
            continue;
        } catch (const std::exception& e) {
            slot.failure = e.what();
            continue;
        }
        WriteSlot(slot);
        // These bytes sit in buffers the next slot reuses, so the result stops pointing at them.
        slot.result.data = nullptr;
        slot.result.size = 0;
    }
    Trim(span);
    Trim(input);
    Trim(output);
}

}  // namespace vpk::zip
