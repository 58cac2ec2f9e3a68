/*
 * Implements the AES scheme described in zip_aes.h over nettle. AesCipher's constructor derives
 * the AES key, HMAC key and verifier from password and salt; Encrypt or Decrypt then XOR the data
 * with a counter-mode keystream buffered 1 KiB at a time in State, feeding the encrypted bytes to
 * the HMAC. AuthCode or AuthCodeMatches finish with the truncated MAC. AesExtra reads and writes
 * the 0x9901 extra field.
 */
#include "engine/zipshared/zip_aes.h"

#include <nettle/aes.h>
#include <nettle/hmac.h>
#include <nettle/memops.h>
#include <nettle/memxor.h>
#include <nettle/nettle-meta.h>
#include <nettle/pbkdf2.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/zipshared/zip_format.h"

namespace vpk::zip {
namespace {

// Counter blocks are encrypted this many at a time: one call into nettle per 1 KiB of keystream.
constexpr std::size_t kKeystreamBlocks = 64;

// Strengths outside 1 to 3 throw std::invalid_argument, so the constructor fails before any key is
// set.
const nettle_cipher* CipherFor(std::uint8_t strength) {
    switch (strength) {
        case 1:
            return &nettle_aes128;
        case 2:
            return &nettle_aes192;
        case 3:
            return &nettle_aes256;
        default:
            throw std::invalid_argument("unknown AES key strength");
    }
}

std::size_t KeySize(std::uint8_t strength) {
    // Key bytes: strength 1 gives 16, 2 gives 24, 3 gives 32.
    return 8u * (strength + 1u);
}

}  // namespace

std::optional<AesExtra> AesExtra::Find(std::string_view extra) {
    const std::uint8_t* data = nullptr;
    std::uint16_t length = 0;
    if (!FindExtraField(reinterpret_cast<const std::uint8_t*>(extra.data()), extra.size(), kExtraAes, &data,
                        &length) ||
        length < kAesExtraDataSize)
        return std::nullopt;
    AesExtra aes;
    aes.vendorVersion = Get16(data);
    aes.strength = data[4];
    aes.method = Get16(data + 5);
    // Only vendor version, the "AE" id and strength are checked; the stored method is taken as it
    // is.
    if ((aes.vendorVersion != kAesVendorAe1 && aes.vendorVersion != kAesVendorAe2) || data[2] != 'A' ||
        data[3] != 'E' || aes.strength < 1 || aes.strength > 3)
        return std::nullopt;
    return aes;
}

std::string AesExtra::Block() const {
    std::uint8_t block[4 + kAesExtraDataSize];
    Put16(block, kExtraAes);
    Put16(block + 2, kAesExtraDataSize);
    Put16(block + 4, vendorVersion);
    block[6] = 'A';
    block[7] = 'E';
    block[8] = strength;
    Put16(block + 9, method);
    return std::string(reinterpret_cast<const char*>(block), sizeof block);
}

std::size_t AesSaltSize(std::uint8_t strength) {
    return 4u * (strength + 1u);
}

std::size_t AesOverhead(std::uint8_t strength) {
    // For strength 3: 16 salt + 2 verifier + 10 code = 28 bytes.
    return AesSaltSize(strength) + kAesVerifierSize + kAesAuthCodeSize;
}

void FillRandom(std::uint8_t* data, std::size_t size) {
    // getrandom may return fewer bytes than asked or fail with EINTR; the loop continues until
    // every byte is filled.
    while (size > 0) {
        const ssize_t got = ::getrandom(data, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random source for the encryption salt");
        }
        data += got;
        size -= static_cast<std::size_t>(got);
    }
}

struct AesCipher::State {
    const nettle_cipher* cipher = nullptr;
    // Only the member matching cipher is used; passing &key to nettle works because all members
    // share the union's address.
    union {
        aes128_ctx aes128;
        aes192_ctx aes192;
        aes256_ctx aes256;
    } key;
    hmac_sha1_ctx mac;
    std::uint8_t counter[AES_BLOCK_SIZE] = {};
    std::uint8_t keystream[kKeystreamBlocks * AES_BLOCK_SIZE] = {};
    // Starts as fully used so the first Crypt call refills before XORing.
    std::size_t used = sizeof keystream;  // keystream bytes consumed

    void Refill() {
        std::uint8_t blocks[sizeof keystream];
        for (std::size_t b = 0; b < kKeystreamBlocks; ++b) {
            // The counter is little-endian and starts at 1.
            for (std::size_t i = 0; i < AES_BLOCK_SIZE && ++counter[i] == 0; ++i) {
            }
            // The counter is incremented before being copied, so from all zeros the first block
            // encrypts 1.
            std::memcpy(blocks + b * AES_BLOCK_SIZE, counter, AES_BLOCK_SIZE);
        }
        cipher->encrypt(&key, sizeof blocks, keystream, blocks);
        used = 0;
    }
};

AesCipher::AesCipher(std::string_view password, const std::uint8_t* salt, std::uint8_t strength)
    : state_(new State) {
    const std::size_t keySize = KeySize(strength);
    state_->cipher = CipherFor(strength);
    // Sized for the largest strength, 2 * 32 + 2 = 66 bytes; for strength 3, bytes 0-31 are the
    // AES key, 32-63 the HMAC key and 64-65 the verifier.
    std::uint8_t derived[2 * 32 + kAesVerifierSize];
    pbkdf2_hmac_sha1(password.size(), reinterpret_cast<const std::uint8_t*>(password.data()), kAesKeyRounds,
                     AesSaltSize(strength), salt, 2 * keySize + kAesVerifierSize, derived);
    state_->cipher->set_encrypt_key(&state_->key, derived);
    hmac_sha1_set_key(&state_->mac, keySize, derived + keySize);
    std::memcpy(verifier_, derived + 2 * keySize, kAesVerifierSize);
    // The derived key material is wiped once copied into the contexts and verifier_.
    std::memset(derived, 0, sizeof derived);
}

AesCipher::~AesCipher() {
    // Wipes the key schedules, MAC state and keystream before freeing them.
    std::memset(static_cast<void*>(state_), 0, sizeof *state_);
    delete state_;
}

bool AesCipher::VerifierMatches(const std::uint8_t* stored) const {
    return std::memcmp(stored, verifier_, kAesVerifierSize) == 0;
}

void AesCipher::Crypt(std::uint8_t* data, std::size_t size) {
    State& s = *state_;
    while (size > 0) {
        if (s.used == sizeof s.keystream) s.Refill();
        const std::size_t n = std::min(size, sizeof s.keystream - s.used);
        // XOR makes this one operation for both directions; the keystream position carries over
        // between calls, so chunk boundaries do not change the result.
        memxor(data, s.keystream + s.used, n);
        s.used += n;
        data += n;
        size -= n;
    }
}

void AesCipher::Encrypt(std::uint8_t* data, std::size_t size) {
    Crypt(data, size);
    // The MAC covers the ciphertext, so it is updated after encrypting here and before decrypting
    // in Decrypt.
    hmac_sha1_update(&state_->mac, size, data);
}

void AesCipher::Decrypt(std::uint8_t* data, std::size_t size) {
    hmac_sha1_update(&state_->mac, size, data);
    Crypt(data, size);
}

void AesCipher::AuthCode(std::uint8_t code[kAesAuthCodeSize]) {
    hmac_sha1_digest(&state_->mac, kAesAuthCodeSize, code);
}

bool AesCipher::AuthCodeMatches(const std::uint8_t stored[kAesAuthCodeSize]) {
    std::uint8_t code[kAesAuthCodeSize];
    AuthCode(code);
    // memeql_sec compares in constant time and returns nonzero when equal.
    return memeql_sec(code, stored, kAesAuthCodeSize) != 0;
}

}  // namespace vpk::zip
