#include "VisMP4Stream.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "QORFile.h"

HRESULT VisMP4Stream::Seek(uint32_t file, uint64_t position) {
  if (position > std::numeric_limits<uint32_t>::max()) return E_FAIL;
  return QORFSeek(file, static_cast<uint32_t>(position), QORFOriginBegin) == QORLibSuccess ? S_OK : E_FAIL;
}

HRESULT VisMP4Stream::Read(uint32_t file, void* buffer, uint32_t size) {
  uint32_t count = 0;
  if (QORFRead(file, buffer, size, &count) != QORLibSuccess || count != size) return E_FAIL;
  return S_OK;
}

HRESULT VisMP4Stream::Write(uint32_t file, const void* buffer, uint32_t size) {
  uint32_t count = 0;
  if (QORFWrite(file, buffer, size, &count) != QORLibSuccess || count != size) return E_FAIL;
  return S_OK;
}

HRESULT VisMP4Stream::ReadU16(uint32_t file, uint16_t& value) {
  uint8_t b[2];
  RETURN_IF_FAILED(Read(file, b, sizeof b));
  value = static_cast<uint16_t>(b[0] << 8 | b[1]);
  return S_OK;
}

HRESULT VisMP4Stream::ReadU32(uint32_t file, uint32_t& value) {
  uint8_t b[4];
  RETURN_IF_FAILED(Read(file, b, sizeof b));
  value = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
  return S_OK;
}

HRESULT VisMP4Stream::ReadU64(uint32_t file, uint64_t& value) {
  uint8_t b[8];
  RETURN_IF_FAILED(Read(file, b, sizeof b));
  uint64_t v = 0;
  for (uint8_t byte : b) v = v << 8 | byte;
  value = v;
  return S_OK;
}

HRESULT VisMP4Stream::WriteU32(uint32_t file, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return Write(file, b, sizeof b);
}

HRESULT VisMP4Stream::WriteU64(uint32_t file, uint64_t value) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
  return Write(file, b, sizeof b);
}

HRESULT VisMP4Stream::Copy(uint32_t input, uint32_t output, uint64_t size) {
  // Blocks of 1 MiB stay in the caches between the read and the write, and
  // the buffer is never filled before it is read into.
  constexpr uint64_t kBlock = uint64_t{1} << 20;
  if (size == 0) return S_OK;
  const auto capacity = static_cast<size_t>(std::min(size, kBlock));
  const std::unique_ptr<uint8_t[]> buffer(new uint8_t[capacity]);
  while (size > 0) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(size, capacity));
    RETURN_IF_FAILED(Read(input, buffer.get(), n));
    RETURN_IF_FAILED(Write(output, buffer.get(), n));
    size -= n;
  }
  return S_OK;
}
