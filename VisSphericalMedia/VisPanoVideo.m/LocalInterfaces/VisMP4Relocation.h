// Where the bytes of the input movie stand in the output: the ranges of the
// input that are copied as they are, each with the output offset of its
// first byte. Chunk offsets follow the bytes they address through it.
#pragma once

#include <cstdint>
#include <vector>

class VisMP4Relocation {
 public:
  // No range: every byte stays where it is.
  VisMP4Relocation() = default;

  // The size bytes from inputStart are written from outputStart on. Ranges
  // must not overlap; they may come in any order.
  void Add(uint64_t inputStart, uint64_t size, uint64_t outputStart);
  // Orders the ranges; call once after the last Add, before Map or Extent.
  void Finish();

  // The output offset of the input byte at offset: moved as the range that
  // holds it. A byte of no range (one of a box left out, or past the end of
  // the input) moves as the nearest range before it; the caller checks what
  // such an offset addresses.
  uint64_t Map(uint64_t offset) const;
  // The bytes from the input byte at offset to the end of the range that
  // holds it; 0 when no range holds it.
  uint64_t Extent(uint64_t offset) const;

 private:
  struct Range {
    uint64_t inputStart;
    uint64_t size;
    uint64_t outputStart;
  };
  // The last range that starts at or before offset, or null.
  const Range* Before(uint64_t offset) const;

  std::vector<Range> ranges_;
};
