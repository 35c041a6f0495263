// Hashing of credentials kept by the store: SHA-256, HMAC-SHA-256 and
// PBKDF2-HMAC-SHA-256 (RFC 2104, RFC 8018), all from OpenSSL's libcrypto.
// Internal to the store.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace QORPLMHash {

using Digest = std::array<uint8_t, 32>;

Digest Sha256(const uint8_t* data, size_t size);
inline Digest Sha256(std::string_view text) {
  return Sha256(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

Digest HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size);

// Derives outSize bytes from the password and salt; empty when libcrypto
// fails (or a size is beyond what it takes).
std::vector<uint8_t> Pbkdf2Sha256(std::string_view password, const uint8_t* salt, size_t saltSize,
                                  uint32_t iterations, size_t outSize);

// Compares without stopping at the first difference, so the time taken does
// not tell how much of a guess was right.
bool EqualInConstantTime(const uint8_t* a, const uint8_t* b, size_t size);

// Random bytes from libcrypto's generator; empty when it fails.
std::vector<uint8_t> RandomBytes(size_t size);

}  // namespace QORPLMHash
