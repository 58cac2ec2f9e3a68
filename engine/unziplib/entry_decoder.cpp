#include "engine/unziplib/entry_decoder.h"

#include <libdeflate.h>

#include <memory>

#include "engine/unziplib/method_decoder.h"
#include "engine/zipshared/zip_aes.h"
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

// How an entry's data is coded: its real compression method and, for AES, the extra field's form.
struct Coding {
    std::uint16_t method = 0;
    std::optional<AesExtra> aes;
    // Bytes around the data proper: the encryption header before it, AES's code after it.
    std::size_t Head() const {
        return aes ? AesSaltSize(aes->strength) + kAesVerifierSize : kEncryptionHeaderSize;
    }
    // AE-2 stores no CRC: its authentication code checks the data instead.
    bool ChecksCrc() const { return !aes || aes->vendorVersion == kAesVendorAe1; }
};

DecodeResult Precheck(const ZipDirEntry& entry, const std::optional<std::string>& password, Coding& coding) {
    DecodeResult result;
    coding.method = entry.compressionMethod;
    if (coding.method == kMethodAes) {
        coding.aes = AesExtra::Find(entry.Extra());
        if (!coding.aes || !entry.Encrypted()) {
            result.status = DecodeStatus::UnknownMethod;
            result.error = "unsupported method (AES in a form not known here)";
            return result;
        }
        coding.method = coding.aes->method;
    }
    if (coding.method != kMethodStored && !MethodDecoderExists(coding.method)) {
        result.status = DecodeStatus::UnknownMethod;
        result.error = UnsupportedMethodText(coding.method);
    } else if (entry.flags & kFlagStrongEncryption) {
        result.status = DecodeStatus::UnknownMethod;
        result.error = "unsupported method (strong encryption)";
    } else if (coding.aes && entry.compressedSize < AesOverhead(coding.aes->strength)) {
        result.status = DecodeStatus::Damaged;
        result.error = "the encrypted entry is cut short";
    } else if (entry.Encrypted() && (!password || entry.compressedSize < kEncryptionHeaderSize)) {
        result.status = DecodeStatus::BadPassword;
    }
    return result;
}

DecodeResult AuthenticationFailed() {
    DecodeResult result;
    result.status = DecodeStatus::Damaged;
    result.error = "the encrypted data fails its authentication check (damaged or altered)";
    return result;
}

}  // namespace

DecodeResult DecodeBuffered(File& archive, const ZipDirEntry& entry, const EntryData& where,
                            const std::optional<std::string>& password, ByteBuffer& input,
                            ByteBuffer& output) {
    Coding coding;
    DecodeResult result = Precheck(entry, password, coding);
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
    Coding coding;
    DecodeResult result = Precheck(entry, password, coding);
    if (result.status != DecodeStatus::Ok) return result;
    const std::uint8_t* input = data;
    std::size_t inputSize = static_cast<std::size_t>(where.compressedSize);
    if (coding.aes) {
        const std::size_t salt = AesSaltSize(coding.aes->strength);
        AesCipher cipher(*password, data, coding.aes->strength);
        if (!cipher.VerifierMatches(data + salt)) {
            result.status = DecodeStatus::BadPassword;
            return result;
        }
        input += coding.Head();
        inputSize -= AesOverhead(coding.aes->strength);
        cipher.Decrypt(data + coding.Head(), inputSize);
        if (!cipher.AuthCodeMatches(data + coding.Head() + inputSize)) return AuthenticationFailed();
    } else if (entry.Encrypted()) {
        ZipCrypto crypto(*password);
        if (!crypto.CheckHeader(data, CheckByte(entry))) {
            result.status = DecodeStatus::BadPassword;
            return result;
        }
        input += kEncryptionHeaderSize;
        inputSize -= kEncryptionHeaderSize;
        crypto.Decrypt(data + kEncryptionHeaderSize, inputSize);
    }
    // Authenticated data that does not expand is damaged; the traditional cipher cannot tell.
    const DecodeStatus expansionFailure =
        entry.Encrypted() && !coding.aes ? DecodeStatus::BadPassword : DecodeStatus::Damaged;
    const std::size_t expected = static_cast<std::size_t>(entry.uncompressedSize);
    output.Resize(0);
    if (coding.method == kMethodStored) {
        if (inputSize != expected) {
            result.status = DecodeStatus::Damaged;
            result.error = "the stored sizes disagree";
            return result;
        }
        result.data = input;
        result.size = inputSize;
    } else if (coding.method != kMethodDeflated) {
        output.Resize(expected);
        std::size_t produced = 0;
        const auto decoder = MakeMethodDecoder(coding.method, expected);
        MethodDecoder::Step step = MethodDecoder::Step::Continue;
        while (step == MethodDecoder::Step::Continue) {
            std::size_t now = 0;
            const std::size_t before = inputSize;
            step = decoder->Decode(&input, &inputSize, output.data() + produced, expected - produced, &now);
            produced += now;
            if (now == 0 && before == inputSize) break;  // no progress: input or room ran out
        }
        if (step != MethodDecoder::Step::Ended || produced != expected) {
            result.status = expansionFailure;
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
            result.status = expansionFailure;
            result.error = "the compressed data is damaged or its size is wrong";
            return result;
        }
        result.data = output.data();
        result.size = output.size();
    }
    result.crc32 = static_cast<std::uint32_t>(libdeflate_crc32(0, result.data, result.size));
    if (coding.ChecksCrc() && result.crc32 != entry.crc32) result.status = DecodeStatus::CrcMismatch;
    return result;
}

DecodeResult DecodeStreamed(File& archive, const ZipDirEntry& entry, const EntryData& where,
                            const std::optional<std::string>& password,
                            const std::function<bool(const std::uint8_t*, std::size_t)>& sink) {
    Coding coding;
    DecodeResult result = Precheck(entry, password, coding);
    if (result.status != DecodeStatus::Ok) return result;
    std::uint64_t position = where.dataOffset;
    std::uint64_t left = where.compressedSize;
    std::optional<ZipCrypto> crypto;
    std::unique_ptr<AesCipher> aes;
    if (coding.aes) {
        std::uint8_t header[16 + kAesVerifierSize];
        const std::size_t salt = AesSaltSize(coding.aes->strength);
        if (archive.ReadAt(header, coding.Head(), position) != coding.Head()) {
            result.status = DecodeStatus::Damaged;
            result.error = "the entry's data is cut short";
            return result;
        }
        aes = std::make_unique<AesCipher>(*password, header, coding.aes->strength);
        if (!aes->VerifierMatches(header + salt)) {
            result.status = DecodeStatus::BadPassword;
            return result;
        }
        position += coding.Head();
        left -= AesOverhead(coding.aes->strength);
    } else if (entry.Encrypted()) {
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
    const bool stored = coding.method == kMethodStored;
    const auto decoder = stored ? nullptr : MakeMethodDecoder(coding.method, entry.uncompressedSize);
    std::vector<std::uint8_t> input(kChunk), output(kChunk);
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    bool ended = false;
    bool expansionFailed = false;  // AES: the code, checked below, tells damage from a bad expansion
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
    while (left > 0 && !ended && !expansionFailed) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, input.size()));
        if (archive.ReadAt(input.data(), want, position) != want) {
            result.status = DecodeStatus::Damaged;
            result.error = "the entry's data is cut short";
            return result;
        }
        position += want;
        left -= want;
        if (crypto) crypto->Decrypt(input.data(), want);
        if (aes) aes->Decrypt(input.data(), want);
        if (stored) {
            if (!deliver(input.data(), want)) return {DecodeStatus::Stopped, crc, {}};
            continue;
        }
        bool stop = false;
        if (!expand(input.data(), want, left == 0, &stop)) {
            result.status = crypto ? DecodeStatus::BadPassword : DecodeStatus::Damaged;
            result.error = "the compressed data is damaged";
            if (!aes) return result;
            expansionFailed = true;
            break;
        }
        if (stop) return {DecodeStatus::Stopped, crc, {}};
    }
    result.crc32 = crc;
    if (aes) {
        // The code covers every encrypted byte, also any the expansion did not need.
        while (left > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, input.size()));
            if (archive.ReadAt(input.data(), want, position) != want) break;
            aes->Decrypt(input.data(), want);
            position += want;
            left -= want;
        }
        std::uint8_t code[kAesAuthCodeSize];
        if (left > 0 || archive.ReadAt(code, sizeof code, position) != sizeof code ||
            !aes->AuthCodeMatches(code))
            return AuthenticationFailed();
        if (expansionFailed) return result;
    }
    if ((!stored && !ended) || produced != entry.uncompressedSize) {
        result.status = DecodeStatus::Damaged;
        result.error = "the entry's sizes are wrong";
    } else if (coding.ChecksCrc() && crc != entry.crc32) {
        result.status = DecodeStatus::CrcMismatch;
    }
    return result;
}

}  // namespace vpk::zip
