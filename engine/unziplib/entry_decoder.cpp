/*
 * Expands one entry, either in memory or as a stream, after Precheck. Precheck rejects any method
 * other than stored and deflated, as well as strong encryption and encrypted entries that lack a
 * password or are too short for the encryption header. DecodeBuffered reads the compressed bytes
 * into the caller's input buffer and passes them to DecodeBufferedBytes. That function decrypts in
 * place, points at stored bytes or inflates with a per-thread libdeflate decompressor, then
 * compares the CRC. DecodeStreamed does the same work chunk by chunk through zlib and feeds a
 * sink.
 */
#include "engine/unziplib/entry_decoder.h"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>

#include "engine/zipshared/zip_crypto.h"

namespace vpk::zip {
namespace {

constexpr std::size_t kChunk = 1 << 20;

// Each thread allocates one decompressor on first use and frees it when the thread ends.
libdeflate_decompressor* ThreadDecompressor() {
    struct Holder {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Holder() { libdeflate_free_decompressor(d); }
    };
    thread_local Holder holder;
    return holder.d;
}

// The check byte of the encryption header: the CRC's high byte, or the time's with a data descriptor.
std::uint8_t CheckByte(const ArchiveEntry& entry) {
    if (entry.header.flags & kFlagDataDescriptor)
        return static_cast<std::uint8_t>(entry.header.dosDateTime >> 8);
    return static_cast<std::uint8_t>(entry.header.crc32 >> 24);
}

// A default result is Ok. An encrypted entry shorter than the encryption header cannot hold it, so
// it reports BadPassword with no error text.
DecodeResult Precheck(const ArchiveEntry& entry, const std::optional<std::string>& password) {
    DecodeResult result;
    if (entry.header.method != kMethodStored && entry.header.method != kMethodDeflated) {
        result.status = DecodeStatus::UnknownMethod;
        result.error = std::string("unsupported method (") + MethodName(entry.header.method) + ", " +
                       std::to_string(entry.header.method) + ")";
    } else if (entry.header.flags & kFlagStrongEncryption) {
        result.status = DecodeStatus::UnknownMethod;
        result.error = "unsupported method (strong encryption)";
    } else if (entry.Encrypted() && (!password || entry.values.compressedSize < kEncryptionHeaderSize)) {
        result.status = DecodeStatus::BadPassword;
    }
    return result;
}

}  // namespace

DecodeResult DecodeBuffered(File& archive, const ArchiveEntry& entry, const EntryData& where,
                            const std::optional<std::string>& password, ByteBuffer& input,
                            ByteBuffer& output) {
    DecodeResult result = Precheck(entry, password);
    if (result.status != DecodeStatus::Ok) return result;
    input.Resize(0);
    input.Resize(static_cast<std::size_t>(where.compressedSize));
    if (archive.ReadAt(input.data(), input.size(), where.dataOffset) != input.size()) {
        result.status = DecodeStatus::Damaged;
        result.error = "the entry's data is cut short";
        return result;
    }
    return DecodeBufferedBytes(input.data(), entry, where, password, output);
}

DecodeResult DecodeBufferedBytes(std::uint8_t* data, const ArchiveEntry& entry, const EntryData& where,
                                 const std::optional<std::string>& password, ByteBuffer& output) {
    DecodeResult result = Precheck(entry, password);
    if (result.status != DecodeStatus::Ok) return result;
    const std::uint8_t* input = data;
    std::size_t inputSize = static_cast<std::size_t>(where.compressedSize);
    if (entry.Encrypted()) {
        ZipCrypto crypto(*password);
        // A wrong check byte stops here, before any data is decrypted.
        if (!crypto.CheckHeader(data, CheckByte(entry))) {
            result.status = DecodeStatus::BadPassword;
            return result;
        }
        input += kEncryptionHeaderSize;
        inputSize -= kEncryptionHeaderSize;
        // Decrypts in place, so the caller's bytes are overwritten and must belong to this entry
        // alone.
        crypto.Decrypt(data + kEncryptionHeaderSize, inputSize);
    }
    const std::size_t expected = static_cast<std::size_t>(entry.values.uncompressedSize);
    output.Resize(0);
    if (entry.header.method == kMethodStored) {
        // For stored data, the compressed size less any encryption header must equal the expanded
        // size exactly.
        if (inputSize != expected) {
            result.status = DecodeStatus::Damaged;
            result.error = "the stored sizes disagree";
            return result;
        }
        // Points into the caller's data without copying, so it is valid only while that memory is.
        result.data = input;
        result.size = inputSize;
    } else {
        // The output is sized to the expected length exactly. Data that expands further fails for
        // lack of room, and shorter output fails the size comparison.
        output.Resize(expected);
        std::size_t actual = 0;
        const auto rc = libdeflate_deflate_decompress(ThreadDecompressor(), input, inputSize, output.data(),
                                                      output.size(), &actual);
        if (rc != LIBDEFLATE_SUCCESS || actual != expected) {
            // With a wrong password, inflating decrypted bytes fails, so encrypted entries report
            // BadPassword instead of Damaged.
            result.status = entry.Encrypted() ? DecodeStatus::BadPassword : DecodeStatus::Damaged;
            result.error = "the compressed data is damaged or its size is wrong";
            return result;
        }
        result.data = output.data();
        result.size = output.size();
    }
    result.crc32 = static_cast<std::uint32_t>(libdeflate_crc32(0, result.data, result.size));
    // A CRC mismatch keeps data and size, so the caller can still write the bytes.
    if (result.crc32 != entry.header.crc32) result.status = DecodeStatus::CrcMismatch;
    return result;
}

DecodeResult DecodeStreamed(File& archive, const ArchiveEntry& entry, const EntryData& where,
                            const std::optional<std::string>& password,
                            const std::function<bool(const std::uint8_t*, std::size_t)>& sink) {
    DecodeResult result = Precheck(entry, password);
    if (result.status != DecodeStatus::Ok) return result;
    std::uint64_t position = where.dataOffset;
    std::uint64_t left = where.compressedSize;
    std::optional<ZipCrypto> crypto;
    if (entry.Encrypted()) {
        std::uint8_t header[kEncryptionHeaderSize];
        crypto.emplace(*password);
        // A header that cannot be read in full also reports BadPassword.
        if (archive.ReadAt(header, sizeof header, position) != sizeof header ||
            !crypto->CheckHeader(header, CheckByte(entry))) {
            result.status = DecodeStatus::BadPassword;
            return result;
        }
        position += sizeof header;
        left -= sizeof header;
    }
    const bool deflated = entry.header.method == kMethodDeflated;
    z_stream zs{};
    // The guard stays null until inflateInit2 succeeds, so inflateEnd runs only on an initialised
    // stream, on every return.
    std::unique_ptr<z_stream, void (*)(z_stream*)> guard(nullptr, [](z_stream* s) { inflateEnd(s); });
    if (deflated) {
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
        guard.reset(&zs);
    }
    std::vector<std::uint8_t> input(kChunk), output(kChunk);
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    // Stored data counts as ended from the start; the loop then stops only when the input runs
    // out.
    bool ended = !deflated;
    // Every delivered byte enters the CRC and the count. A null sink accepts everything.
    auto deliver = [&](const std::uint8_t* data, std::size_t size) {
        crc = static_cast<std::uint32_t>(libdeflate_crc32(crc, data, size));
        produced += size;
        return !sink || sink(data, size);
    };
    while (left > 0 && !(deflated && ended)) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, input.size()));
        if (archive.ReadAt(input.data(), want, position) != want) {
            result.status = DecodeStatus::Damaged;
            result.error = "the entry's data is cut short";
            return result;
        }
        position += want;
        left -= want;
        if (crypto) crypto->Decrypt(input.data(), want);
        if (!deflated) {
            if (!deliver(input.data(), want)) return {DecodeStatus::Stopped, crc, {}};
            continue;
        }
        zs.next_in = input.data();
        zs.avail_in = static_cast<uInt>(want);
        // A chunk may expand past 1 MiB of output, so inflate runs until zlib has taken the whole
        // chunk or the stream ends.
        while (zs.avail_in > 0 && !ended) {
            zs.next_out = output.data();
            zs.avail_out = static_cast<uInt>(output.size());
            const int rc = ::inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) {
                result.status = crypto ? DecodeStatus::BadPassword : DecodeStatus::Damaged;
                result.error = "the compressed data is damaged";
                return result;
            }
            ended = rc == Z_STREAM_END;
            if (!deliver(output.data(), output.size() - zs.avail_out))
                return {DecodeStatus::Stopped, crc, {}};
        }
        // Flush whatever zlib still holds once all input is in.
        while (left == 0 && !ended) {
            zs.next_out = output.data();
            zs.avail_out = static_cast<uInt>(output.size());
            const int rc = ::inflate(&zs, Z_NO_FLUSH);
            // Z_BUF_ERROR here means no progress is possible: the stream is cut short. Breaking
            // leaves ended false, which is reported below.
            if (rc == Z_BUF_ERROR || (rc != Z_OK && rc != Z_STREAM_END)) break;
            ended = rc == Z_STREAM_END;
            if (!deliver(output.data(), output.size() - zs.avail_out))
                return {DecodeStatus::Stopped, crc, {}};
        }
    }
    result.crc32 = crc;
    // A deflate stream without its end, or a byte count other than the entry's size, is Damaged.
    // Only then does the CRC decide.
    if ((deflated && !ended) || produced != entry.values.uncompressedSize) {
        result.status = DecodeStatus::Damaged;
        result.error = "the entry's sizes are wrong";
    } else if (crc != entry.header.crc32) {
        result.status = DecodeStatus::CrcMismatch;
    }
    return result;
}

}  // namespace vpk::zip
