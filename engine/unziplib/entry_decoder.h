#pragma once
// Expansion (and decryption) of one entry's data with its CRC check. Entries up to a bounded size are
// expanded in memory with libdeflate on a worker thread; larger ones are streamed through zlib.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/zipshared/zip_archive_reader.h"
#include "engine/zipshared/zip_byte_buffer.h"

namespace vpk::zip {

inline constexpr std::uint64_t kDecodeBufferedLimit = 8u << 20;

enum class DecodeStatus { Ok, BadPassword, CrcMismatch, Damaged, UnknownMethod, Stopped, WriteFailed };

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Ok;
    std::uint32_t crc32 = 0;  // of what was expanded
    std::string error;
    // The expanded bytes of a buffered entry: in the output buffer, or (stored data) in the input itself.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Worker-safe: reads the entry's data with pread into input, expands it; the result's bytes are in
// input (stored data) or output and stay valid until either is used again.
DecodeResult DecodeBuffered(File& archive, const ArchiveEntry& entry, const EntryData& where,
                            const std::optional<std::string>& password, ByteBuffer& input,
                            ByteBuffer& output);

// Worker-safe: expands the entry's data already in memory (where.compressedSize bytes at data, which
// an encrypted entry decrypts in place); the result's bytes are in data or output.
DecodeResult DecodeBufferedBytes(std::uint8_t* data, const ArchiveEntry& entry, const EntryData& where,
                                 const std::optional<std::string>& password, ByteBuffer& output);

// Streams the entry through sink (null sink: test only), chunk by chunk. sink returns false to stop
// (a stop request); a throwing sink reports a write failure.
DecodeResult DecodeStreamed(File& archive, const ArchiveEntry& entry, const EntryData& where,
                            const std::optional<std::string>& password,
                            const std::function<bool(const std::uint8_t*, std::size_t)>& sink);

}  // namespace vpk::zip
