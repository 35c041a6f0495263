// A list of PLM components that holds a reference on each. Indexes are
// 1-based, as in the platform's lists.
#pragma once

#include <vector>

#include "QORIPLMComponent.h"

class QORListPtrQORIPLMComponent {
 public:
  int Size() const { return static_cast<int>(items_.size()); }
  // The component at index (1 = first), still held by the list (no reference
  // added); null outside 1..Size().
  QORIPLMComponent* operator[](int index) const {
    return index < 1 || index > Size() ? nullptr : items_[static_cast<size_t>(index - 1)].get();
  }
  // Appends component with a reference of the list. E_INVALIDARG for null.
  HRESULT Append(QORIPLMComponent* component) {
    if (!component) return E_INVALIDARG;
    component->AddRef();
    QORIPLMComponent_var held;
    held.attach(component);
    items_.push_back(std::move(held));
    return S_OK;
  }
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<QORIPLMComponent_var> items_;
};
