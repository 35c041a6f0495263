// Keys that an unkeyed string hash gives one value, as a hostile document
// would bring them: for tests that an index of keys does not fall back to
// comparing each key with all the others.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qortest {

// count distinct keys of 24 ASCII characters (no NUL; control characters,
// quotes and backslashes among them: write them with JsonString) that
// libstdc++'s std::hash<std::string> (MurmurHash2 with a fixed seed)
// maps to one value: each key's last 8 bytes undo what its first 16 did to
// the hash's state. A caller checks that std::hash agrees before relying
// on it (another library hashes otherwise).
inline std::vector<std::string> KeysOfOneStdHash(size_t count) {
  constexpr uint64_t kMul = (0xc6a4a793ULL << 32) + 0x5bd1e995ULL;
  uint64_t inverse = kMul;  // Newton's iteration: kMul * inverse = 1 mod 2^64
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMul * inverse;
  const auto shiftMix = [](uint64_t v) { return v ^ (v >> 47); };
  const auto mixed = [&](const char* block) {
    uint64_t v = 0;
    std::memcpy(&v, block, 8);
    return shiftMix(v * kMul) * kMul;
  };
  constexpr size_t kLength = 24;
  const uint64_t start = 0xc70f6907ULL ^ (kLength * kMul);
  const uint64_t state = 0x5eed5eed5eed5eedULL * inverse;  // before the last multiplication
  std::vector<std::string> keys;
  char prefix[17];
  for (uint64_t n = 0; keys.size() < count; ++n) {
    for (int d = 0; d < 16; ++d) prefix[15 - d] = "0123456789abcdef"[(n >> (4 * d)) & 15];
    uint64_t h = start;
    for (int b = 0; b < 2; ++b) h = (h ^ mixed(prefix + 8 * b)) * kMul;
    const uint64_t block = shiftMix((h ^ state) * inverse) * inverse;
    char last[8];
    std::memcpy(last, &block, 8);
    bool ascii = true;
    for (const char c : last) ascii = ascii && c > 0 && c < 0x7f;
    if (ascii) keys.push_back(std::string(prefix, 16) + std::string(last, 8));
  }
  return keys;
}

// text as a JSON string, quotes included.
inline std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// Whether every key has the first one's std::hash value.
inline bool ShareOneStdHash(const std::vector<std::string>& keys) {
  const std::hash<std::string> hash;
  for (const std::string& key : keys)
    if (hash(key) != hash(keys.front())) return false;
  return true;
}

}  // namespace qortest
