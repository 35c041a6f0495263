// A list of selection paths that holds a reference on each. Indexes are
// 1-based, as in the platform's lists.
#pragma once

#include <new>
#include <vector>

#include "QORPathElement.h"

class QORListPtrQORPathElement {
 public:
  int Size() const { return static_cast<int>(items_.size()); }
  // The path at index (1 = first), still held by the list (no reference
  // added); null outside 1..Size().
  QORPathElement* operator[](int index) const {
    return index < 1 || index > Size() ? nullptr : items_[static_cast<size_t>(index - 1)].get();
  }
  // Appends path with a reference of the list. E_INVALIDARG for null,
  // E_OUTOFMEMORY (the list unchanged).
  HRESULT Append(QORPathElement* path) {
    if (!path) return E_INVALIDARG;
    try {
      items_.emplace_back();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    path->AddRef();
    items_.back().attach(path);
    return S_OK;
  }
  // Releases every path held.
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<QORPathElement_var> items_;
};
