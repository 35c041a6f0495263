#include "QORRawCollPV.h"

#include <algorithm>
#include <new>

int QORRawCollPV::Append(void* item) {
  try {
    items_.push_back(item);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

void* QORRawCollPV::operator[](int index) const {
  return index < 1 || index > Size() ? nullptr : items_[static_cast<size_t>(index - 1)];
}

void QORRawCollPV::QuickSort(int (*compare)(void* a, void* b)) {
  if (!compare) return;
  // A merge sort: it never reads outside the list even when compare is not
  // a strict ordering, and it keeps equal items in place.
  std::stable_sort(items_.begin(), items_.end(), [compare](void* a, void* b) { return compare(a, b) < 0; });
}
