// ZephPluginStringMapV: string-to-pointer map with a fixed number of buckets.
// The values are never owned: the map never frees them.
#pragma once

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZephPluginList;

class ZEPHPLUGINSYSTEM_API ZephPluginStringMapV {
 public:
  // The bucket count is 4 * max(buckets, 15) / 3, rounded down.
  explicit ZephPluginStringMapV(int buckets = 16);
  // Frees keys and buckets, not the values.
  ~ZephPluginStringMapV();
  ZephPluginStringMapV(const ZephPluginStringMapV&) = delete;
  ZephPluginStringMapV& operator=(const ZephPluginStringMapV&) = delete;

  void SetIgnoreCase(bool ignore);
  // Inserts and returns null, or replaces and returns the previous value.
  void* Put(const ZephPluginString& key, void* value);
  // False and `value` untouched when the key is absent.
  bool Get(const ZephPluginString& key, void*& value) const;
  // The removed value; null when the key is absent.
  void* Remove(const ZephPluginString& key);
  int GetSize() const;
  bool GetNext(ZephPluginString& key, void*& value, int& bucket, int& position) const;

 private:
  struct Bucket;
  void ReHash();
  int BucketOf(const ZephPluginString& key, ZephPluginString& storedKey) const;

  bool m_ignoreCase;
  int m_count;
  ZephPluginList* m_buckets;
};
