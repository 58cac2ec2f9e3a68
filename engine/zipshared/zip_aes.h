#pragma once
// AES encryption of entry data as other archivers write it: method 99 in the headers, the real method
// in an extra field, and around the encrypted data a salt, a password verifier and an authentication
// code. The keys come from the password by PBKDF2-HMAC-SHA1 (1000 rounds) with the entry's salt; the
// data is AES in counter mode (little-endian counter from 1); HMAC-SHA1 over the encrypted bytes,
// cut to 10 bytes, authenticates them. All primitives are nettle's.
//
// Entry data (counted in the compressed size):
//   salt (8, 12 or 16 bytes by key strength)  verifier (2)  encrypted data  authentication code (10)
//
// Extra field 0x9901, 7 bytes of data:
//   0  2 vendor version: 1 (AE-1: the CRC is stored and checked) or 2 (AE-2: the CRC field is 0)
//   2  2 vendor id "AE"
//   4  1 key strength: 1 = 128, 2 = 192, 3 = 256 bits
//   5  2 the compression method of the data before encryption
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vpk::zip {

inline constexpr std::uint16_t kExtraAes = 0x9901;
inline constexpr std::uint16_t kAesExtraDataSize = 7;
inline constexpr std::uint16_t kAesVendorAe1 = 1;
inline constexpr std::uint16_t kAesVendorAe2 = 2;
inline constexpr std::uint8_t kAesStrength256 = 3;
inline constexpr std::size_t kAesVerifierSize = 2;
inline constexpr std::size_t kAesAuthCodeSize = 10;
inline constexpr unsigned kAesKeyRounds = 1000;
// Readers that know this encryption ask for version 5.1.
inline constexpr std::uint16_t kVersionAes = 51;

struct AesExtra {
    std::uint16_t vendorVersion = kAesVendorAe2;
    std::uint8_t strength = kAesStrength256;
    std::uint16_t method = 0;  // the data's own compression method

    // The AES block of an extra field; nullopt when absent or not a form we know (vendor, strength).
    static std::optional<AesExtra> Find(std::string_view extra);
    // The whole block, header id and length included.
    std::string Block() const;
};

// Salt bytes for a key strength (1-3), and what the encryption adds to the compressed size.
std::size_t AesSaltSize(std::uint8_t strength);
std::size_t AesOverhead(std::uint8_t strength);

// Fills size bytes from the system's random source (the salts must never repeat).
void FillRandom(std::uint8_t* data, std::size_t size);

// One entry's encryption or decryption. Worker-safe: each entry has its own.
class AesCipher {
  public:
    AesCipher(std::string_view password, const std::uint8_t* salt, std::uint8_t strength);
    ~AesCipher();
    AesCipher(const AesCipher&) = delete;
    AesCipher& operator=(const AesCipher&) = delete;

    // The two bytes stored after the salt; a different value means a different password.
    const std::uint8_t* Verifier() const { return verifier_; }
    bool VerifierMatches(const std::uint8_t* stored) const;

    // Chunks may have any size; the stream continues across calls.
    void Encrypt(std::uint8_t* data, std::size_t size);  // encrypts, then authenticates the result
    void Decrypt(std::uint8_t* data, std::size_t size);  // authenticates, then decrypts
    // The code of everything encrypted or decrypted so far (ends the cipher's use).
    void AuthCode(std::uint8_t code[kAesAuthCodeSize]);
    // Compares (in constant time) with the code stored after the data.
    bool AuthCodeMatches(const std::uint8_t stored[kAesAuthCodeSize]);

  private:
    void Crypt(std::uint8_t* data, std::size_t size);

    struct State;
    State* state_;
    std::uint8_t verifier_[kAesVerifierSize] = {};
};

}  // namespace vpk::zip
