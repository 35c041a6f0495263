#include "QORPLMPhysicalId.h"

#include <array>
#include <cstdint>
#include <random>

namespace {

// Each character's value as a hexadecimal digit, -1 when it is none: ids
// are read by the tens of thousands when a structure opens, and a branch per
// character of random digits was most of their cost.
constexpr std::array<int8_t, 256> kHexValues = [] {
  std::array<int8_t, 256> values{};
  for (int8_t& v : values) v = -1;
  for (int c = 0; c < 10; ++c) values['0' + c] = static_cast<int8_t>(c);
  for (int c = 0; c < 6; ++c) {
    values['a' + c] = static_cast<int8_t>(10 + c);
    values['A' + c] = static_cast<int8_t>(10 + c);
  }
  return values;
}();

int HexValue(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

HRESULT QORPLMPhysicalId::Parse(std::string_view text, QORPLMPhysicalId& out) {
  if (text.size() != kTextLength) return E_INVALIDARG;
  Bytes bytes{};
  int invalid = 0;  // negative once any character is not a digit
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    invalid |= high | low;
    bytes[i] = static_cast<uint8_t>(((high & 0xF) << 4) | (low & 0xF));
  }
  if (invalid < 0) return E_INVALIDARG;
  out.bytes_ = bytes;
  return S_OK;
}

QORPLMPhysicalId QORPLMPhysicalId::Generate() {
  // The system's entropy source, never a seeded generator shared by
  // processes that start at the same time.
  thread_local std::random_device device;
  Bytes bytes{};
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const uint32_t word = device();
    for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return QORPLMPhysicalId(bytes);
}

void QORPLMPhysicalId::ToChars(char (&text)[kTextLength + 1]) const {
  for (size_t i = 0; i < bytes_.size(); ++i) {
    text[2 * i] = kHexDigits[bytes_[i] >> 4];
    text[2 * i + 1] = kHexDigits[bytes_[i] & 0x0F];
  }
  text[kTextLength] = '\0';
}

std::string QORPLMPhysicalId::ToString() const {
  char text[kTextLength + 1];
  ToChars(text);
  return std::string(text, kTextLength);
}
