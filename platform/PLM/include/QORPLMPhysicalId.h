// Physical id of a PLM object: the 16 bytes of its UUID. Its text form is 32
// hexadecimal digits, two per byte in byte order; text is read in any case and
// always written in upper case.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "QORPLMExport.h"
#include "QORTypes.h"

class QOR_PLM_API QORPLMPhysicalId {
 public:
  static constexpr size_t kTextLength = 32;
  using Bytes = std::array<uint8_t, 16>;

  // The null id (all bytes zero). It never names an object; rows use it for
  // "no owner" or "no target".
  constexpr QORPLMPhysicalId() = default;
  constexpr explicit QORPLMPhysicalId(const Bytes& bytes) : bytes_(bytes) {}

  // Reads 32 hexadecimal digits, any case, nothing before or after them.
  // Returns S_OK, or E_INVALIDARG for any other text (out is then untouched).
  static HRESULT Parse(std::string_view text, QORPLMPhysicalId& out);

  // A new random id (UUID version 4); never the null id.
  static QORPLMPhysicalId Generate();

  bool IsNull() const { return bytes_ == Bytes{}; }
  const Bytes& GetBytes() const { return bytes_; }

  // 32 upper-case hexadecimal digits.
  std::string ToString() const;
  // The same into a caller's buffer, followed by a terminating zero.
  void ToChars(char (&text)[kTextLength + 1]) const;

  friend bool operator==(const QORPLMPhysicalId&, const QORPLMPhysicalId&) = default;
  friend auto operator<=>(const QORPLMPhysicalId&, const QORPLMPhysicalId&) = default;

 private:
  Bytes bytes_{};
};

template <>
struct std::hash<QORPLMPhysicalId> {
  size_t operator()(const QORPLMPhysicalId& id) const noexcept {
    // The bytes are random: any eight of them make a good hash.
    uint64_t h = 0;
    for (size_t i = 0; i < 8; ++i) h = (h << 8) | id.GetBytes()[i];
    return static_cast<size_t>(h ^ id.GetBytes()[15]);
  }
};
