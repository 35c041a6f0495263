// ZephPluginVariantList: an owning list of variants, the argument list of
// automation calls.
#pragma once

#include "ZephPluginSystemExport.h"
#include "ZephPluginVariant.h"

class ZephPluginList;

class ZEPHPLUGINSYSTEM_API ZephPluginVariantList {
 public:
  ZephPluginVariantList();
  // Deletes every element.
  ~ZephPluginVariantList();
  ZephPluginVariantList(const ZephPluginVariantList&) = delete;
  ZephPluginVariantList& operator=(const ZephPluginVariantList&) = delete;

  // Appends a copy.
  void AddTail(const ZephPluginVariant& value);
  int GetSize() const;
  // An index out of range gives the shared undefined variant.
  const ZephPluginVariant& GetAt(int index) const;
  // Replaces the element with a copy; false and no change out of range.
  bool SetAt(int index, const ZephPluginVariant& value);
  // Deletes the element, later ones move down; false out of range.
  bool Remove(int index);
  void Clear();

 private:
  ZephPluginList* m_list;
};
