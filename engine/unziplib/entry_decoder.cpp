#include "engine/unziplib/entry_decoder.h"

#include <libdeflate.h>

#include <memory>

#include "engine/unziplib/method_decoder.h"
#include "engine/zipshared/zip_crypto.h"

namespace vpk::zip {
namespace {

constexpr std::size_t kChunk = 1 << 20;

libdeflate_decompressor* ThreadDecompressor() {
    struct Holder {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Holder() { libdeflate_free_decompressor(d); }
    };
    thread_local Holder holder;
    return holder.d;
}

// The check byte of the encryption header: the CRC's high byte, or the time's with a data descriptor.
std::uint8_t CheckByte(const ZipDirEntry& entry) {
    if (entry.flags & kFlagDataDescriptor) return static_cast<std::uint8_t>(entry.dateTime >> 8);
    return static_cast<std::uint8_t>(entry.crc32 >> 24);
}

DecodeResult Precheck(const ZipDirEntry& entry, const std::optional<std::string>& password) {
    DecodeResult result;
    if (entry.compressionMethod != kMethodStored && !MethodDecoderExists(entry.compressionMethod)) {
        result.status = DecodeStatus::UnknownMethod;
        result.error = UnsupportedMethodText(entry.compressionMethod);
    } else if (entry.flags & kFlagStrongEncryption) {
        result.status = DecodeStatus::UnknownMethod;
        result.error = "unsupported method (strong encryption)";
    } else if (entry.Encrypted() && (!password || entry.compressedSize < kEncryptionHeaderSize)) {
        result.status = DecodeStatus::BadPassword;
    }
    return result;
}

}  // namespace

DecodeResult DecodeBuffered(File& archive, const ZipDirEntry& entry, const EntryData& where,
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

DecodeResult DecodeBufferedBytes(std::uint8_t* data, const ZipDirEntry& entry, const EntryData& where,
                                 const std::optional<std::string>& password, ByteBuffer& output) {
    DecodeResult result = Precheck(entry, password);
    if (result.status != DecodeStatus::Ok) return result;
    const std::uint8_t* input = data;
    std::size_t inputSize = static_cast<std::size_t>(where.compressedSize);
    if (entry.Encrypted()) {
        ZipCrypto crypto(*password);
        if (!crypto.CheckHeader(data, CheckByte(entry))) {
            result.status = DecodeStatus::BadPassword;
            return result;
        }
        input += kEncryptionHeaderSize;
        inputSize -= kEncryptionHeaderSize;
        crypto.Decrypt(data + kEncryptionHeaderSize, inputSize);
    }
    const std::size_t expected = static_cast<std::size_t>(entry.uncompressedSize);
    output.Resize(0);
    if (entry.compressionMethod == kMethodStored) {
        if (inputSize != expected) {
            result.status = DecodeStatus::Damaged;
            result.error = "the stored sizes disagree";
            return result;
        }
        result.data = input;
        result.size = inputSize;
    } else if (entry.compressionMethod != kMethodDeflated) {
        output.Resize(expected);
        std::size_t produced = 0;
        const auto decoder = MakeMethodDecoder(entry.compressionMethod, expected);
        MethodDecoder::Step step = MethodDecoder::Step::Continue;
        while (step == MethodDecoder::Step::Continue) {
            std::size_t now = 0;
            const std::size_t before = inputSize;
            step = decoder->Decode(&input, &inputSize, output.data() + produced, expected - produced, &now);
            produced += now;
            if (now == 0 && before == inputSize) break;  // no progress: input or room ran out
        }
        if (step != MethodDecoder::Step::Ended || produced != expected) {
            result.status = entry.Encrypted() ? DecodeStatus::BadPassword : DecodeStatus::Damaged;
            result.error = "the compressed data is damaged or its size is wrong";
            return result;
        }
        result.data = output.data();
        result.size = output.size();
    } else {
        output.Resize(expected);
        std::size_t actual = 0;
        const auto rc = libdeflate_deflate_decompress(ThreadDecompressor(), input, inputSize, output.data(),
                                                      output.size(), &actual);
        if (rc != LIBDEFLATE_SUCCESS || actual != expected) {
            result.status = entry.Encrypted() ? DecodeStatus::BadPassword : DecodeStatus::Damaged;
            result.error = "the compressed data is damaged or its size is wrong";
            return result;
        }
        result.data = output.data();
        result.size = output.size();
    }
    result.crc32 = static_cast<std::uint32_t>(libdeflate_crc32(0, result.data, result.size));
    if (result.crc32 != entry.crc32) result.status = DecodeStatus::CrcMismatch;
    return result;
}

DecodeResult DecodeStreamed(File& archive, const ZipDirEntry& entry, const EntryData& where,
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
        if (archive.ReadAt(header, sizeof header, position) != sizeof header ||
            !crypto->CheckHeader(header, CheckByte(entry))) {
            result.status = DecodeStatus::BadPassword;
            return result;
        }
        position += sizeof header;
        left -= sizeof header;
    }
    const bool stored = entry.compressionMethod == kMethodStored;
    const auto decoder =
        stored ? nullptr : MakeMethodDecoder(entry.compressionMethod, entry.uncompressedSize);
    std::vector<std::uint8_t> input(kChunk), output(kChunk);
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    bool ended = false;
    auto deliver = [&](const std::uint8_t* data, std::size_t size) {
        crc = static_cast<std::uint32_t>(libdeflate_crc32(crc, data, size));
        produced += size;
        return !sink || sink(data, size);
    };
    // Expands what is in hand; false when the data is damaged. With all input in (last), it goes on
    // while the decoder still gives output.
    auto expand = [&](const std::uint8_t* in, std::size_t inSize, bool last, bool* stop) {
        while (!ended && (inSize > 0 || last)) {
            std::size_t now = 0;
            const std::size_t before = inSize;
            const auto step = decoder->Decode(&in, &inSize, output.data(), output.size(), &now);
            if (step == MethodDecoder::Step::Damaged) return false;
            ended = step == MethodDecoder::Step::Ended;
            if (now > 0 && !deliver(output.data(), now)) {
                *stop = true;
                return true;
            }
            if (now == 0 && before == inSize) break;
        }
        return true;
    };
    while (left > 0 && !ended) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, input.size()));
        if (archive.ReadAt(input.data(), want, position) != want) {
            result.status = DecodeStatus::Damaged;
            result.error = "the entry's data is cut short";
            return result;
        }
        position += want;
        left -= want;
        if (crypto) crypto->Decrypt(input.data(), want);
        if (stored) {
            if (!deliver(input.data(), want)) return {DecodeStatus::Stopped, crc, {}};
            continue;
        }
        bool stop = false;
        if (!expand(input.data(), want, left == 0, &stop)) {
            result.status = crypto ? DecodeStatus::BadPassword : DecodeStatus::Damaged;
            result.error = "the compressed data is damaged";
            return result;
        }
        if (stop) return {DecodeStatus::Stopped, crc, {}};
    }
    result.crc32 = crc;
    if ((!stored && !ended) || produced != entry.uncompressedSize) {
        result.status = DecodeStatus::Damaged;
        result.error = "the entry's sizes are wrong";
    } else if (crc != entry.crc32) {
        result.status = DecodeStatus::CrcMismatch;
    }
    return result;
}

}  // namespace vpk::zip
