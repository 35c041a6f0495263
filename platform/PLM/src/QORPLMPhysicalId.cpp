#include "QORPLMPhysicalId.h"

#include <random>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

HRESULT QORPLMPhysicalId::Parse(std::string_view text, QORPLMPhysicalId& out) {
  if (text.size() != kTextLength) return E_INVALIDARG;
  Bytes bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return E_INVALIDARG;
    bytes[i] = static_cast<uint8_t>((high << 4) | low);
  }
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
