/*
 * Hashes key text to 64 bits by mixing a per-process key into four state words, absorbing the text
 * eight bytes at a time, then folding the state. Hash values differ between runs, so they mean
 * nothing outside the process that made them.
 */
#include "JSONKeyHash.h"

#include <cstring>
#include <random>

namespace JSON {

namespace {

struct SipKey {
  uint64_t k0;
  uint64_t k1;
};

// Drawn from the system's entropy at the first hash of the process.
const SipKey& ProcessKey() {
  // A function-local static is initialised once even when threads race here, so all hashes share
  // one key.
  static const SipKey key = [] {
    std::random_device entropy;
    auto draw = [&] { return (static_cast<uint64_t>(entropy()) << 32) ^ static_cast<uint64_t>(entropy()); };
    const uint64_t k0 = draw();
    return SipKey{k0, draw()};
  }();
  return key;
}

uint64_t* comparisonCounter = nullptr;

// b must stay within 1 to 63, since a shift by 64 is undefined.
inline uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  uint64_t v0, v1, v2, v3;
  void Round() {
    v0 += v1;
    v1 = Rotl(v1, 13);
    v1 ^= v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotl(v1, 17);
    v1 ^= v2;
    v2 = Rotl(v2, 32);
  }
  void Absorb(uint64_t m) {
    v3 ^= m;
    Round();
    v0 ^= m;
  }
};

}  // namespace

uint64_t KeyHashOf(std::string_view text) {
  const SipKey& key = ProcessKey();
  SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL, key.k0 ^ 0x6c7967656e657261ULL,
             key.k1 ^ 0x7465646279746573ULL};
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  const size_t whole = size - size % 8;
  for (size_t i = 0; i < whole; i += 8) {
    uint64_t m = 0;
    for (int b = 7; b >= 0; --b) m = (m << 8) | p[i + b];  // little-endian, whatever the host
    s.Absorb(m);
  }
  // The length byte sits above at most seven tail bytes: for 11 bytes, whole is 8, three bytes
  // fill bits 0 to 23 and 11 goes in bits 56 to 63.
  uint64_t last = static_cast<uint64_t>(size & 0xff) << 56;
  for (size_t b = 0; b < size % 8; ++b) last |= static_cast<uint64_t>(p[whole + b]) << (8 * b);
  s.Absorb(last);
  s.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

bool KeysEqual(std::string_view a, std::string_view b) {
  // Counts before comparing, so unequal keys count too.
  if (comparisonCounter) ++*comparisonCounter;
  return a == b;
}

void CountKeyComparisons(uint64_t* counter) { comparisonCounter = counter; }

}  // namespace JSON
