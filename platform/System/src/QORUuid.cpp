/*
 * Makes random identifiers and converts them to and from text. Generation fills the bytes from a
 * per-thread engine, then stamps the version and variant bits. Parsing and printing both take two
 * hex digits per byte in array order, high digit first, so printed text parses back to the same
 * bytes.
 */
#include "QORUuid.h"

#include <random>

namespace {

// Places of the dashes in the text form.
constexpr bool IsDash(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

QORUuid QORUuid::Generate() {
  thread_local std::random_device device;
  // The shift binds tighter than the xor: one draw fills the high 32 bits of the seed, the other
  // the low 32.
  thread_local std::mt19937_64 engine(static_cast<uint64_t>(device()) << 32 ^ device());
  QORUuid id;
  for (size_t i = 0; i < id.bytes_.size(); i += 8) {
    const uint64_t word = engine();
    for (size_t j = 0; j < 8; ++j) id.bytes_[i + j] = static_cast<uint8_t>(word >> (8 * j));
  }
  // For example 0xA7 becomes 0x47 here, and in byte 8 below 0xC5 becomes 0x85.
  id.bytes_[6] = static_cast<uint8_t>((id.bytes_[6] & 0x0F) | 0x40);  // version 4
  id.bytes_[8] = static_cast<uint8_t>((id.bytes_[8] & 0x3F) | 0x80);  // variant 1
  return id;
}

HRESULT QORUuid::Parse(std::string_view text, QORUuid& out) {
  if (text.size() != kTextLength) return E_INVALIDARG;
  Bytes bytes{};
  size_t digit = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsDash(i)) {
      if (text[i] != '-') return E_INVALIDARG;
      continue;
    }
    const int v = HexValue(text[i]);
    if (v < 0) return E_INVALIDARG;
    // Counts hex digits without the dashes: for "4f" the first digit stores 0x40 and the second
    // ors in 0x0f.
    bytes[digit / 2] = static_cast<uint8_t>(bytes[digit / 2] | (digit % 2 ? v : v << 4));
    ++digit;
  }
  // Assigned after the whole text has passed, so a refused text leaves the caller's value as it
  // was.
  out.bytes_ = bytes;
  return S_OK;
}

std::string QORUuid::ToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(kTextLength);
  for (size_t i = 0; i < bytes_.size(); ++i) {
    // Bytes 4, 6, 8 and 10 start at text positions 8, 13, 18 and 23 once the earlier dashes are
    // counted, which matches IsDash.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[bytes_[i] >> 4];
    text += kDigits[bytes_[i] & 0x0F];
  }
  return text;
}
