// Big-endian reads and writes on the platform's file handles, and the
// bounded copy of box contents from the input file to the output file.
//
// Every function gives S_OK, or E_FAIL when the file call fails or moves
// fewer bytes than asked; out-parameters are untouched on failure.
#pragma once

#include <cstdint>

#include "QORTypes.h"

class VisMP4Stream {
 public:
  // Positions reach the platform as 32-bit values; a larger one fails.
  static HRESULT Seek(uint32_t file, uint64_t position);
  static HRESULT Read(uint32_t file, void* buffer, uint32_t size);
  static HRESULT Write(uint32_t file, const void* buffer, uint32_t size);
  static HRESULT ReadU16(uint32_t file, uint16_t& value);
  static HRESULT ReadU32(uint32_t file, uint32_t& value);
  static HRESULT ReadU64(uint32_t file, uint64_t& value);
  static HRESULT WriteU32(uint32_t file, uint32_t value);
  static HRESULT WriteU64(uint32_t file, uint64_t value);
  // Copies size bytes from the input's current position to the output's.
  static HRESULT Copy(uint32_t input, uint32_t output, uint64_t size);

 private:
  VisMP4Stream() = delete;
};
