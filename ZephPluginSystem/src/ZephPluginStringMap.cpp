/*
 * Maps strings to strings through a table of hash buckets whose length is fixed at construction. A
 * bucket is created when its first key arrives and keeps keys and values in two parallel lists,
 * matched by position. Put, Get and Remove let BucketOf choose the bucket and the form of the key,
 * then search that bucket linearly; GetNext walks the table with a cursor held by the caller.
 */
#include "ZephPluginStringMap.h"

#include <new>

#include "ZephPluginStringList.h"

namespace {
constexpr int kMinBuckets = 16;
}

// The keys and, at the same positions, their values.
struct ZephPluginStringMap::Bucket {
  ZephPluginStringList keys;
  ZephPluginStringList values;
};

// Members are initialised in declaration order, so m_bucketCount must be declared before
// m_buckets, which uses it as its length. The trailing () sets the slots to null, meaning no
// bucket yet.
ZephPluginStringMap::ZephPluginStringMap(int buckets)
    : m_ignoreKeyCase(false),
      m_count(0),
      m_bucketCount(buckets < kMinBuckets ? kMinBuckets : buckets),
      m_buckets(new (std::nothrow) Bucket*[m_bucketCount]()) {
  if (!m_buckets) m_bucketCount = 0;
}

ZephPluginStringMap::~ZephPluginStringMap() {
  Clear();
  delete[] m_buckets;
}

void ZephPluginStringMap::Clear() {
  for (int i = 0; i < m_bucketCount; ++i) {
    delete m_buckets[i];
    m_buckets[i] = nullptr;
  }
  m_count = 0;
}

// Call this before the first Put: keys already stored are not converted, so a stored "Name" is no
// longer found once lookups are lower-cased.
void ZephPluginStringMap::SetIgnoreKeyCase(bool ignore) { m_ignoreKeyCase = ignore; }

void ZephPluginStringMap::ReHash() {
  // The bucket count is chosen at construction and never changes.
}

int ZephPluginStringMap::BucketOf(const ZephPluginString& key, ZephPluginString& storedKey) const {
  storedKey = key;
  if (m_ignoreKeyCase) storedKey.ToLower();
  if (m_bucketCount == 0) return -1;
  // The unsigned casts keep the index in range for a negative hash: with 16 buckets, -1 becomes
  // 4294967295 and gives 15, where a signed remainder would give -1.
  return static_cast<int>(static_cast<unsigned>(storedKey.Hash()) % static_cast<unsigned>(m_bucketCount));
}

void ZephPluginStringMap::Put(const ZephPluginString& key, const ZephPluginString& value) {
  ZephPluginString storedKey;
  const int index = BucketOf(key, storedKey);
  if (index < 0) return;
  // A reference to the slot, so that the new bucket assigned below lands in the table.
  Bucket*& bucket = m_buckets[index];
  if (!bucket) {
    bucket = new (std::nothrow) Bucket;
    if (!bucket) return;
  }
  const int position = bucket->keys.Find(storedKey, false);
  if (position >= 0) {
    bucket->values.SetAt(position, value);
    return;
  }
  bucket->keys.AddTail(storedKey);
  bucket->values.AddTail(value);
  if (bucket->keys.GetSize() != bucket->values.GetSize()) {
    // Out of memory half-way: undo so that the two lists stay in step.
    if (bucket->keys.GetSize() > bucket->values.GetSize()) {
      bucket->keys.Remove(bucket->keys.GetSize() - 1);
    } else {
      bucket->values.Remove(bucket->values.GetSize() - 1);
    }
    return;
  }
  ++m_count;
}

bool ZephPluginStringMap::Get(const ZephPluginString& key, ZephPluginString& value) const {
  ZephPluginString storedKey;
  const int index = BucketOf(key, storedKey);
  if (index < 0 || !m_buckets[index]) return false;
  const int position = m_buckets[index]->keys.Find(storedKey, false);
  if (position < 0) return false;
  value = m_buckets[index]->values.GetAt(position);
  return true;
}

void ZephPluginStringMap::Remove(const ZephPluginString& key) {
  ZephPluginString storedKey;
  const int index = BucketOf(key, storedKey);
  if (index < 0 || !m_buckets[index]) return;
  Bucket* bucket = m_buckets[index];
  const int position = bucket->keys.Find(storedKey, false);
  if (position < 0) return;
  // Both lists must lose the same position, or the later keys would be paired with the wrong
  // values.
  bucket->keys.Remove(position);
  bucket->values.Remove(position);
  --m_count;
}

int ZephPluginStringMap::GetSize() const { return m_count; }

// Start with bucket and position at 0 and pass both back unchanged. For a bucket of two keys the
// calls return positions 0 and 1; the next call finds 2 out of range and moves to the following
// bucket.
bool ZephPluginStringMap::GetNext(ZephPluginString& key, ZephPluginString& value, int& bucket,
                                  int& position) const {
  if (bucket < 0 || position < 0) return false;
  while (bucket < m_bucketCount) {
    const Bucket* current = m_buckets[bucket];
    if (current && position < current->keys.GetSize()) {
      key = current->keys.GetAt(position);
      value = current->values.GetAt(position);
      ++position;
      return true;
    }
    ++bucket;
    position = 0;
  }
  return false;
}
