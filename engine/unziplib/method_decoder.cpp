/*
 * Puts deflate, bzip2, LZMA, xz and Zstandard behind one Decode call. Decode advances the input
 * pointer and length past what it consumed, fills part of the output and reports Continue, Ended
 * or Damaged. MakeMethodDecoder picks the class from the method number and returns null for any
 * other method; MethodDecoderExists accepts the same five methods. UnsupportedMethodText words the
 * error for methods with no decoder.
 */
#include "engine/unziplib/method_decoder.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/zipshared/zip_format.h"

namespace vpk::zip {
namespace {

// These method numbers only give names in UnsupportedMethodText, or select the bzip2, LZMA, xz and
// Zstandard decoders.
constexpr std::uint16_t kMethodShrink = 1;
constexpr std::uint16_t kMethodReduceFirst = 2;
constexpr std::uint16_t kMethodReduceLast = 5;
constexpr std::uint16_t kMethodImplode = 6;
constexpr std::uint16_t kMethodBzip2 = 12;
constexpr std::uint16_t kMethodLzma = 14;
constexpr std::uint16_t kMethodZstd = 93;
constexpr std::uint16_t kMethodXz = 95;
// lc/lp/pb in one byte, then the dictionary size.
constexpr std::size_t kLzmaPropertiesSize = 5;

class DeflateDecoder : public MethodDecoder {
  public:
    DeflateDecoder() {
        // Negative window bits make zlib read raw deflate with no header; the stream state carries
        // across calls.
        if (inflateInit2(&zs_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    }
    ~DeflateDecoder() override { inflateEnd(&zs_); }
    Step Decode(const std::uint8_t** in, std::size_t* inSize, std::uint8_t* out, std::size_t outSize,
                std::size_t* produced) override {
        zs_.next_in = const_cast<Bytef*>(*in);
        zs_.avail_in = static_cast<uInt>(*inSize);
        zs_.next_out = out;
        zs_.avail_out = static_cast<uInt>(outSize);
        const int rc = ::inflate(&zs_, Z_NO_FLUSH);
        *in = zs_.next_in;
        *inSize = zs_.avail_in;
        *produced = outSize - zs_.avail_out;
        if (rc == Z_STREAM_END) return Step::Ended;
        // Z_BUF_ERROR with no input left and nothing produced only means more input is needed, not
        // damage.
        if (rc == Z_OK || (rc == Z_BUF_ERROR && *produced == 0 && *inSize == 0)) return Step::Continue;
        return Step::Damaged;
    }

  private:
    z_stream zs_{};
};

class Bzip2Decoder : public MethodDecoder {
  public:
    Bzip2Decoder() {
        // The two zeros are bzlib's verbosity and small-memory flags, both off.
        if (BZ2_bzDecompressInit(&bz_, 0, 0) != BZ_OK) throw std::bad_alloc();
    }
    ~Bzip2Decoder() override { BZ2_bzDecompressEnd(&bz_); }
    Step Decode(const std::uint8_t** in, std::size_t* inSize, std::uint8_t* out, std::size_t outSize,
                std::size_t* produced) override {
        bz_.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(*in));
        bz_.avail_in = static_cast<unsigned>(*inSize);
        bz_.next_out = reinterpret_cast<char*>(out);
        bz_.avail_out = static_cast<unsigned>(outSize);
        const int rc = BZ2_bzDecompress(&bz_);
        *in = reinterpret_cast<const std::uint8_t*>(bz_.next_in);
        *inSize = bz_.avail_in;
        *produced = outSize - bz_.avail_out;
        if (rc == BZ_STREAM_END) return Step::Ended;
        return rc == BZ_OK ? Step::Continue : Step::Damaged;
    }

  private:
    bz_stream bz_{};
};

// liblzma for both: an xz stream (method 95) carries its own headers; an LZMA entry (method 14) begins
// with the coder's version (2 bytes), the size of its properties (2 bytes) and the properties, then the
// raw LZMA1 data, with or without an end marker: it ends when the entry's size is produced.
class LzmaDecoder : public MethodDecoder {
  public:
    // xz sets up its stream decoder at once with no memory limit; LZMA waits for its header inside
    // the data.
    LzmaDecoder(bool xz, std::uint64_t expected) : xz_(xz), left_(expected) {
        if (xz_ && lzma_stream_decoder(&ls_, UINT64_MAX, 0) != LZMA_OK) throw std::bad_alloc();
    }
    ~LzmaDecoder() override { lzma_end(&ls_); }
    Step Decode(const std::uint8_t** in, std::size_t* inSize, std::uint8_t* out, std::size_t outSize,
                std::size_t* produced) override {
        *produced = 0;
        // If the header is still incomplete, the call returns Continue having used all input. Once
        // started_ is set, decoding goes on with the rest of in.
        if (!xz_ && !started_) {
            const Step header = ReadHeader(in, inSize);
            if (header != Step::Continue || !started_) return header;
        }
        if (!xz_ && left_ == 0) return Step::Ended;
        ls_.next_in = *in;
        ls_.avail_in = *inSize;
        ls_.next_out = out;
        // Capping the output at left_ keeps data without an end marker from going past the entry's
        // size. Example: with left_ 300 and outSize 65536, at most 300 bytes are asked for.
        ls_.avail_out = xz_ ? outSize : static_cast<std::size_t>(std::min<std::uint64_t>(outSize, left_));
        const lzma_ret rc = lzma_code(&ls_, LZMA_RUN);
        *in = ls_.next_in;
        *inSize = ls_.avail_in;
        *produced = (xz_ ? outSize : static_cast<std::size_t>(std::min<std::uint64_t>(outSize, left_))) -
                    ls_.avail_out;
        if (!xz_) left_ -= *produced;
        // For LZMA, LZMA_OK with nothing left counts as the end.
        if (rc == LZMA_STREAM_END || (!xz_ && left_ == 0 && rc == LZMA_OK)) return Step::Ended;
        return rc == LZMA_OK ? Step::Continue : Step::Damaged;
    }

  private:
    Step ReadHeader(const std::uint8_t** in, std::size_t* inSize) {
        // Header bytes may arrive across several calls: four bytes (version, properties size),
        // then the properties. A properties size other than 5 is Damaged.
        while (*inSize > 0 && header_.size() < 4 + propertiesSize_) {
            header_.push_back(static_cast<char>(**in));
            ++*in;
            --*inSize;
            if (header_.size() == 4) {
                propertiesSize_ = Get16(reinterpret_cast<const std::uint8_t*>(header_.data()) + 2);
                if (propertiesSize_ != kLzmaPropertiesSize) return Step::Damaged;
            }
        }
        // propertiesSize_ is still 0 until the first four bytes have arrived.
        if (header_.size() < 4 + propertiesSize_ || propertiesSize_ == 0) return Step::Continue;
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr,
                                   reinterpret_cast<const std::uint8_t*>(header_.data()) + 4,
                                   propertiesSize_) != LZMA_OK)
            return Step::Damaged;
        const lzma_ret rc = lzma_raw_decoder(&ls_, filters);
        free(filters[0].options);
        if (rc != LZMA_OK) return Step::Damaged;
        started_ = true;
        return Step::Continue;
    }

    bool xz_;
    std::uint64_t left_;
    bool started_ = false;
    std::string header_;
    std::size_t propertiesSize_ = 0;
    lzma_stream ls_ = LZMA_STREAM_INIT;
};

class ZstdDecoder : public MethodDecoder {
  public:
    explicit ZstdDecoder(std::uint64_t expected) : ds_(ZSTD_createDStream()), left_(expected) {
        if (!ds_) throw std::bad_alloc();
    }
    ~ZstdDecoder() override { ZSTD_freeDStream(ds_); }
    Step Decode(const std::uint8_t** in, std::size_t* inSize, std::uint8_t* out, std::size_t outSize,
                std::size_t* produced) override {
        ZSTD_inBuffer input{*in, *inSize, 0};
        ZSTD_outBuffer output{out, outSize, 0};
        const std::size_t rc = ZSTD_decompressStream(ds_, &output, &input);
        *in += input.pos;
        *inSize -= input.pos;
        *produced = output.pos;
        if (ZSTD_isError(rc)) return Step::Damaged;
        // Clamped so output beyond the expected size cannot wrap left_ below zero.
        left_ -= std::min<std::uint64_t>(left_, output.pos);
        // 0: a frame is complete and flushed. A further frame may follow in the entry, also when this
        // piece of input ends with the frame: only the entry's size says the data is complete.
        return rc == 0 && *inSize == 0 && left_ == 0 ? Step::Ended : Step::Continue;
    }

  private:
    ZSTD_DStream* ds_;
    std::uint64_t left_;
};

}  // namespace

bool MethodDecoderExists(std::uint16_t method) {
    return method == kMethodDeflated || method == kMethodBzip2 || method == kMethodLzma ||
           method == kMethodXz || method == kMethodZstd;
}

// expected is used only by LZMA, to know where raw data without an end marker stops, and by
// Zstandard, to decide when the entry is complete.
std::unique_ptr<MethodDecoder> MakeMethodDecoder(std::uint16_t method, std::uint64_t expected) {
    switch (method) {
        case kMethodDeflated:
            return std::make_unique<DeflateDecoder>();
        case kMethodBzip2:
            return std::make_unique<Bzip2Decoder>();
        case kMethodLzma:
            return std::make_unique<LzmaDecoder>(false, expected);
        case kMethodXz:
            return std::make_unique<LzmaDecoder>(true, expected);
        case kMethodZstd:
            return std::make_unique<ZstdDecoder>(expected);
        default:
            return nullptr;
    }
}

// AES gets its own message. Older methods are named here; otherwise the name from MethodName is
// used unless it is "Other", in which case the text gives the number.
std::string UnsupportedMethodText(std::uint16_t method) {
    if (method == kMethodAes) return "encrypted with AES, which this version cannot read";
    const char* name = nullptr;
    if (method == kMethodShrink) name = "Shrink";
    if (method >= kMethodReduceFirst && method <= kMethodReduceLast) name = "Reduce";
    if (method == kMethodImplode) name = "Implode";
    if (!name && std::strcmp(MethodName(method), "Other") != 0) name = MethodName(method);
    if (name) return std::string("unsupported method: ") + name;
    return "unknown method " + std::to_string(method);
}

}  // namespace vpk::zip
