// ZephPluginList: a growable array of untyped pointers with its own recursive
// lock; each single operation is atomic, a sequence of them is not. The list
// never owns what its elements point to. Slots past the last element are null.
#pragma once

#include "ZephPluginSystemExport.h"

class ZephPluginMutex;

class ZEPHPLUGINSYSTEM_API ZephPluginList {
 public:
  // Starts with `n` null elements (none for a negative n); capacity max(n, 8).
  explicit ZephPluginList(int n);
  // Frees the array and the lock, not the pointed-to data.
  virtual ~ZephPluginList();
  ZephPluginList(const ZephPluginList&) = delete;
  ZephPluginList& operator=(const ZephPluginList&) = delete;

  // Appends, doubling the capacity as often as needed. Nothing is added when
  // memory runs out.
  void AddTail(void* element);
  // Appends all elements of `other` in order, growing once for the addition.
  void AddTail(const ZephPluginList& other);
  int GetSize() const;
  // Null when the index is out of range.
  void* GetAt(int index) const;
  // Stores `element` and returns the one it replaced; out of range: no change, null.
  void* SetAt(int index, void* element);
  // Removes and returns the element, moving later ones down; out of range: null.
  void* Remove(int index);
  // Index of the first element equal to `element`, -1 when absent.
  int Find(void* element) const;
  // Removes the first element equal to `element`; false when absent.
  bool Remove(void* element);

 private:
  // Makes room for `extra` more elements; false when memory runs out.
  bool Grow(int extra);

  ZephPluginMutex* m_mutex;
  int m_count;
  int m_capacity;
  void** m_data;
};
