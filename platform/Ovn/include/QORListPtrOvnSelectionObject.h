// A list of selection objects that owns them: what it still holds is deleted
// with it. Indexes are 1-based, as in the platform's lists.
#pragma once

#include <memory>
#include <vector>

#include "QORTypes.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

class OvnSelectionObject;

class QOR_OVN_API QORListPtrOvnSelectionObject {
 public:
  QORListPtrOvnSelectionObject();
  QORListPtrOvnSelectionObject(const QORListPtrOvnSelectionObject&) = delete;
  QORListPtrOvnSelectionObject& operator=(const QORListPtrOvnSelectionObject&) = delete;
  QORListPtrOvnSelectionObject(QORListPtrOvnSelectionObject&&) noexcept;
  QORListPtrOvnSelectionObject& operator=(QORListPtrOvnSelectionObject&&) noexcept;
  ~QORListPtrOvnSelectionObject();

  int Size() const { return static_cast<int>(items_.size()); }
  // The object at index (1 = first), still owned by the list; null outside
  // 1..Size().
  OvnSelectionObject* operator[](int index) const;

  // Appends object, which the list then owns. E_INVALIDARG for null;
  // E_OUTOFMEMORY, the object then deleted and the list unchanged.
  HRESULT Append(std::unique_ptr<OvnSelectionObject> object);
  // Takes the object at index out of the list (those after it move down);
  // null, and the list unchanged, outside 1..Size().
  std::unique_ptr<OvnSelectionObject> Detach(int index);
  // Deletes every object held.
  void RemoveAll();

 private:
  std::vector<std::unique_ptr<OvnSelectionObject>> items_;
};
