#pragma once
// Streaming expansion of the compression methods beyond deflate that other archivers write: bzip2
// (12), LZMA (14), xz (95) and Zstandard (93), each through its Debian library, plus deflate (8)
// through zlib for entries too large to expand in one buffer. Memory stays bounded by the libraries'
// own windows; the caller feeds chunks and takes output chunks, as with deflate.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vpk::zip {

class MethodDecoder {
  public:
    enum class Step { Continue, Ended, Damaged };
    virtual ~MethodDecoder() = default;
    // Expands from *in (inSize bytes) into out (outSize bytes); advances *in and sets *inSize and
    // *produced to what is left and what was written. Ended once the stream's end was decoded.
    virtual Step Decode(const std::uint8_t** in, std::size_t* inSize, std::uint8_t* out, std::size_t outSize,
                        std::size_t* produced) = 0;
};

// True for the methods MakeMethodDecoder knows.
bool MethodDecoderExists(std::uint16_t method);

// A decoder for method, or nullptr when the method is not one of them; expected is the entry's size
// (an LZMA stream without its end marker ends there). Raises std::bad_alloc when the library cannot
// set up its state.
std::unique_ptr<MethodDecoder> MakeMethodDecoder(std::uint16_t method, std::uint64_t expected);

// Why an entry of this method cannot be read: "unsupported method: PPMd", "encrypted with AES", …
std::string UnsupportedMethodText(std::uint16_t method);

}  // namespace vpk::zip
