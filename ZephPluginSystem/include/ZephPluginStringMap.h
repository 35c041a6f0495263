// ZephPluginStringMap: string-to-string map with a fixed number of buckets
// (environments, installer records). Pairs iterate bucket by bucket and, within
// a bucket, in insertion order.
#pragma once

#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginStringMap {
 public:
  // The bucket count is `buckets`, at least 16; it never changes.
  explicit ZephPluginStringMap(int buckets = 16);
  ~ZephPluginStringMap();
  ZephPluginStringMap(const ZephPluginStringMap&) = delete;
  ZephPluginStringMap& operator=(const ZephPluginStringMap&) = delete;

  void Clear();
  // From now on keys are lower-cased before they are stored or looked up;
  // keys already stored are not changed.
  void SetIgnoreKeyCase(bool ignore);
  // Inserts the pair, or replaces the value of a present key.
  void Put(const ZephPluginString& key, const ZephPluginString& value);
  // False and `value` untouched when the key is absent.
  bool Get(const ZephPluginString& key, ZephPluginString& value) const;
  void Remove(const ZephPluginString& key);
  int GetSize() const;
  // Iteration: start with both counters at 0 and call until false. The keys
  // returned are the stored keys.
  bool GetNext(ZephPluginString& key, ZephPluginString& value, int& bucket, int& position) const;

 private:
  struct Bucket;
  void ReHash();
  // The stored form of `key` and its bucket index.
  int BucketOf(const ZephPluginString& key, ZephPluginString& storedKey) const;

  bool m_ignoreKeyCase;
  int m_count;
  int m_bucketCount;
  Bucket** m_buckets;
};
