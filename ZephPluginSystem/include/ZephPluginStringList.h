// ZephPluginStringList: an ordered list of owned strings (copied in, deleted
// when removed or when the list dies), on the generic list.
#pragma once

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZephPluginList;

class ZEPHPLUGINSYSTEM_API ZephPluginStringList {
 public:
  ZephPluginStringList();
  ~ZephPluginStringList();
  ZephPluginStringList(const ZephPluginStringList&) = delete;
  ZephPluginStringList& operator=(const ZephPluginStringList&) = delete;

  void AddTail(const ZephPluginString& text);
  // Appends copies of all elements of `other`, in order.
  void AddTail(const ZephPluginStringList& other);
  int GetSize() const;
  // An index out of range gives the shared empty string.
  const ZephPluginString& GetAt(int index) const;
  // False and no change when the index is out of range.
  bool SetAt(int index, const ZephPluginString& text);
  // First index whose element equals `text`, -1 when none.
  int Find(const ZephPluginString& text, bool ignoreCase) const;
  // Removes and deletes the first match; false when none.
  bool Remove(const ZephPluginString& text, bool ignoreCase);
  // False when out of range; later elements move down by one.
  bool Remove(int index);
  void Clear();

 private:
  ZephPluginList* m_list;
};
