// Untyped list of pointers; it owns nothing it holds. Indexes are 1-based,
// as in the platform's lists.
#pragma once

#include <vector>

#include "QORTessellationExport.h"

class QOR_TESS_API QORRawCollPV {
 public:
  int Size() const { return static_cast<int>(items_.size()); }
  // 1 once appended; 0 when memory runs out (the list unchanged).
  int Append(void* item);
  // The item at index (1 = first); null outside 1..Size().
  void* operator[](int index) const;
  void RemoveAll() { items_.clear(); }
  // Sorts with compare(a, b) < 0 putting a first; equal items keep their
  // order.
  void QuickSort(int (*compare)(void* a, void* b));

 private:
  std::vector<void*> items_;
};
