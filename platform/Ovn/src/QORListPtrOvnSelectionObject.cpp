/*
 * An owning list of selection objects with positions from 1: Append takes an object in, Detach
 * hands it back to the caller, and RemoveAll or the list's end deletes what is left. A position
 * outside 1 to Size() gives null.
 */
#include "QORListPtrOvnSelectionObject.h"

#include <new>

#include "OvnSelectionObject.h"

QORListPtrOvnSelectionObject::QORListPtrOvnSelectionObject() = default;
QORListPtrOvnSelectionObject::QORListPtrOvnSelectionObject(QORListPtrOvnSelectionObject&&) noexcept = default;
QORListPtrOvnSelectionObject& QORListPtrOvnSelectionObject::operator=(
    QORListPtrOvnSelectionObject&&) noexcept = default;
QORListPtrOvnSelectionObject::~QORListPtrOvnSelectionObject() = default;

OvnSelectionObject* QORListPtrOvnSelectionObject::operator[](int index) const {
  if (index < 1 || index > Size()) return nullptr;
  return items_[static_cast<size_t>(index - 1)].get();
}

HRESULT QORListPtrOvnSelectionObject::Append(std::unique_ptr<OvnSelectionObject> object) {
  if (!object) return E_INVALIDARG;
  try {
    // If the list cannot grow, it stays unchanged and the object, still in the parameter, is
    // deleted on return.
    items_.push_back(std::move(object));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

std::unique_ptr<OvnSelectionObject> QORListPtrOvnSelectionObject::Detach(int index) {
  if (index < 1 || index > Size()) return nullptr;
  const auto it = items_.begin() + (index - 1);
  std::unique_ptr<OvnSelectionObject> object = std::move(*it);
  // Later objects move up one place, so repeated Detach(1) empties the list in order.
  items_.erase(it);
  return object;
}

void QORListPtrOvnSelectionObject::RemoveAll() { items_.clear(); }
