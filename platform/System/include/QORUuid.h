// A universally unique identifier of the platform: 16 bytes, written as the
// 36-character text of five groups of hexadecimal digits separated by '-'
// (8-4-4-4-12), lower case.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "QORTypes.h"

class QOR_SYSTEM_API QORUuid {
 public:
  static constexpr size_t kTextLength = 36;
  using Bytes = std::array<uint8_t, 16>;

  // The null identifier (all bytes zero).
  QORUuid() = default;

  // A new random identifier (version 4); never the null one.
  static QORUuid Generate();
  // Reads the 36-character text, digits in any case. S_OK, or E_INVALIDARG
  // for any other text (out is then untouched).
  static HRESULT Parse(std::string_view text, QORUuid& out);

  bool IsNull() const { return bytes_ == Bytes{}; }
  const Bytes& GetBytes() const { return bytes_; }
  // The 36-character text.
  std::string ToString() const;

  friend bool operator==(const QORUuid& a, const QORUuid& b) { return a.bytes_ == b.bytes_; }
  friend bool operator!=(const QORUuid& a, const QORUuid& b) { return a.bytes_ != b.bytes_; }

 private:
  Bytes bytes_{};
};
