#include "VisMP4Relocation.h"

#include <algorithm>

void VisMP4Relocation::Add(uint64_t inputStart, uint64_t size, uint64_t outputStart) {
  if (size != 0) ranges_.push_back({inputStart, size, outputStart});
}

void VisMP4Relocation::Finish() {
  std::sort(ranges_.begin(), ranges_.end(),
            [](const Range& a, const Range& b) { return a.inputStart < b.inputStart; });
}

const VisMP4Relocation::Range* VisMP4Relocation::Before(uint64_t offset) const {
  auto after = std::upper_bound(ranges_.begin(), ranges_.end(), offset,
                                [](uint64_t at, const Range& range) { return at < range.inputStart; });
  return after == ranges_.begin() ? nullptr : &*(after - 1);
}

uint64_t VisMP4Relocation::Map(uint64_t offset) const {
  const Range* range = Before(offset);
  return range ? offset - range->inputStart + range->outputStart : offset;
}

uint64_t VisMP4Relocation::Extent(uint64_t offset) const {
  const Range* range = Before(offset);
  return range && offset - range->inputStart < range->size ? range->size - (offset - range->inputStart) : 0;
}
