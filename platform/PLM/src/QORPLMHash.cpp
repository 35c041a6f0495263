#include "QORPLMHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>

namespace QORPLMHash {

Digest Sha256(const uint8_t* data, size_t size) {
  Digest digest{};
  unsigned int length = 0;
  static const uint8_t kEmpty = 0;
  if (EVP_Digest(size ? data : &kEmpty, size, digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    // Only an allocation can fail here; a zero digest matches no stored one.
    digest.fill(0);
  }
  return digest;
}

Digest HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size) {
  Digest digest{};
  unsigned int length = 0;
  static const uint8_t kEmpty = 0;
  if (keySize > static_cast<size_t>(INT_MAX) ||
      !HMAC(EVP_sha256(), keySize ? key : &kEmpty, static_cast<int>(keySize), size ? data : &kEmpty, size,
            digest.data(), &length) ||
      length != digest.size()) {
    digest.fill(0);
  }
  return digest;
}

std::vector<uint8_t> Pbkdf2Sha256(std::string_view password, const uint8_t* salt, size_t saltSize,
                                  uint32_t iterations, size_t outSize) {
  if (password.size() > static_cast<size_t>(INT_MAX) || saltSize > static_cast<size_t>(INT_MAX) ||
      iterations < 1 || iterations > static_cast<uint32_t>(INT_MAX) || outSize > static_cast<size_t>(INT_MAX))
    return {};
  std::vector<uint8_t> out(outSize);
  static const uint8_t kEmpty = 0;
  const char* text = password.empty() ? "" : password.data();
  if (PKCS5_PBKDF2_HMAC(text, static_cast<int>(password.size()), saltSize ? salt : &kEmpty,
                        static_cast<int>(saltSize), static_cast<int>(iterations), EVP_sha256(),
                        static_cast<int>(outSize), out.data()) != 1)
    return {};
  return out;
}

bool EqualInConstantTime(const uint8_t* a, const uint8_t* b, size_t size) {
  return size == 0 || CRYPTO_memcmp(a, b, size) == 0;
}

std::vector<uint8_t> RandomBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  if (size > static_cast<size_t>(INT_MAX) || (size && RAND_bytes(bytes.data(), static_cast<int>(size)) != 1))
    return {};
  return bytes;
}

}  // namespace QORPLMHash
