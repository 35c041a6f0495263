#include "QORPLMHash.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace QORPLMHash {
namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

class Sha256State {
 public:
  void Update(const uint8_t* data, size_t size) {
    total_ += size;
    while (size > 0) {
      const size_t take = std::min(size, sizeof(block_) - used_);
      std::memcpy(block_ + used_, data, take);
      used_ += take;
      data += take;
      size -= take;
      if (used_ == sizeof(block_)) {
        Compress();
        used_ = 0;
      }
    }
  }

  Digest Finish() {
    const uint64_t bits = total_ * 8;
    const uint8_t pad = 0x80;
    Update(&pad, 1);
    const uint8_t zero = 0;
    while (used_ != 56) Update(&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Update(length, 8);
    Digest out{};
    for (int i = 0; i < 8; ++i) {
      for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<uint8_t>(h_[i] >> (24 - 8 * k));
    }
    return out;
  }

 private:
  void Compress() {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      w[i] = (uint32_t(block_[4 * i]) << 24) | (uint32_t(block_[4 * i + 1]) << 16) |
             (uint32_t(block_[4 * i + 2]) << 8) | uint32_t(block_[4 * i + 3]);
    }
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
      const uint32_t ch = (e & f) ^ (~e & g);
      const uint32_t t1 = h + s1 + ch + kRoundConstants[i] + w[i];
      const uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
      const uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
      const uint32_t t2 = s0 + maj;
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    h_[5] += f;
    h_[6] += g;
    h_[7] += h;
  }

  uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block_[64] = {};
  size_t used_ = 0;
  uint64_t total_ = 0;
};

// HMAC with the key's inner and outer pads computed once, as PBKDF2 reuses them.
class Hmac {
 public:
  Hmac(const uint8_t* key, size_t keySize) {
    uint8_t block[64] = {};
    if (keySize > sizeof(block)) {
      const Digest hashed = Sha256(key, keySize);
      std::memcpy(block, hashed.data(), hashed.size());
    } else if (keySize > 0) {
      std::memcpy(block, key, keySize);
    }
    uint8_t pad[64];
    for (size_t i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x36;
    inner_.Update(pad, 64);
    for (size_t i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x5c;
    outer_.Update(pad, 64);
  }

  Digest Mac(const uint8_t* data, size_t size, const uint8_t* more = nullptr, size_t moreSize = 0) const {
    Sha256State inner = inner_;
    inner.Update(data, size);
    if (moreSize > 0) inner.Update(more, moreSize);
    const Digest innerDigest = inner.Finish();
    Sha256State outer = outer_;
    outer.Update(innerDigest.data(), innerDigest.size());
    return outer.Finish();
  }

 private:
  Sha256State inner_;
  Sha256State outer_;
};

}  // namespace

Digest Sha256(const uint8_t* data, size_t size) {
  Sha256State state;
  state.Update(data, size);
  return state.Finish();
}

Digest HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size) {
  return Hmac(key, keySize).Mac(data, size);
}

std::vector<uint8_t> Pbkdf2Sha256(std::string_view password, const uint8_t* salt, size_t saltSize,
                                  uint32_t iterations, size_t outSize) {
  const Hmac hmac(reinterpret_cast<const uint8_t*>(password.data()), password.size());
  std::vector<uint8_t> out;
  out.reserve(outSize);
  for (uint32_t blockIndex = 1; out.size() < outSize; ++blockIndex) {
    const uint8_t counter[4] = {static_cast<uint8_t>(blockIndex >> 24),
                                static_cast<uint8_t>(blockIndex >> 16), static_cast<uint8_t>(blockIndex >> 8),
                                static_cast<uint8_t>(blockIndex)};
    Digest u = hmac.Mac(salt, saltSize, counter, sizeof(counter));
    Digest t = u;
    for (uint32_t i = 1; i < iterations; ++i) {
      u = hmac.Mac(u.data(), u.size());
      for (size_t k = 0; k < t.size(); ++k) t[k] ^= u[k];
    }
    const size_t take = std::min(t.size(), outSize - out.size());
    out.insert(out.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(take));
  }
  return out;
}

bool EqualInConstantTime(const uint8_t* a, const uint8_t* b, size_t size) {
  uint8_t difference = 0;
  for (size_t i = 0; i < size; ++i) difference |= static_cast<uint8_t>(a[i] ^ b[i]);
  return difference == 0;
}

std::vector<uint8_t> RandomBytes(size_t size) {
  thread_local std::random_device device;
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(device());
  return bytes;
}

}  // namespace QORPLMHash
