/*
 * Maps strings to pointers that stay the caller's: the destructor deletes the buckets but not the
 * values. The table is itself a pointer list, with a null slot for each bucket not yet created,
 * and its size serves as the bucket count. Lookups hash the key, lower-cased if case is ignored,
 * and then search one bucket's parallel key and value lists.
 */
#include "ZephPluginStringMapV.h"

#include <climits>
#include <new>

#include "ZephPluginList.h"
#include "ZephPluginStringList.h"

// The keys and, at the same positions, their (unowned) values.
struct ZephPluginStringMapV::Bucket {
  ZephPluginStringList keys;
  // Starts with no elements, like keys, so that the first pair takes position 0 in both.
  ZephPluginList values{0};
};

namespace {
// Makes the table a third larger than requested, with 15 as the smallest request: 15 gives 20 and
// 100 gives 133. The product is computed in long long because 4 * INT_MAX overflows an int;
// results too large are capped at INT_MAX.
int BucketCount(int requested) {
  const long long count = 4LL * (requested > 15 ? requested : 15) / 3;
  return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}
}  // namespace

ZephPluginStringMapV::ZephPluginStringMapV(int buckets)
    : m_ignoreCase(false), m_count(0), m_buckets(new (std::nothrow) ZephPluginList(BucketCount(buckets))) {}

ZephPluginStringMapV::~ZephPluginStringMapV() {
  if (!m_buckets) return;
  for (int i = 0; i < m_buckets->GetSize(); ++i) delete static_cast<Bucket*>(m_buckets->GetAt(i));
  delete m_buckets;
}

void ZephPluginStringMapV::SetIgnoreCase(bool ignore) { m_ignoreCase = ignore; }

void ZephPluginStringMapV::ReHash() {
  // The bucket count is chosen at construction and never changes.
}

int ZephPluginStringMapV::BucketOf(const ZephPluginString& key, ZephPluginString& storedKey) const {
  storedKey = key;
  if (m_ignoreCase) storedKey.ToLower();
  const int count = m_buckets ? m_buckets->GetSize() : 0;
  // Also covers a table that could not be allocated, which is why callers use m_buckets without a
  // null test once the index is not negative.
  if (count == 0) return -1;
  return static_cast<int>(static_cast<unsigned>(storedKey.Hash()) % static_cast<unsigned>(count));
}

// A null result does not tell a newly added key from a failed allocation; Get can tell them apart
// afterwards.
void* ZephPluginStringMapV::Put(const ZephPluginString& key, void* value) {
  ZephPluginString storedKey;
  const int index = BucketOf(key, storedKey);
  if (index < 0) return nullptr;
  auto* bucket = static_cast<Bucket*>(m_buckets->GetAt(index));
  if (!bucket) {
    bucket = new (std::nothrow) Bucket;
    if (!bucket) return nullptr;
    // GetAt gave only a copy of the slot's pointer, so the new bucket has to be written back or
    // later calls would not find it.
    m_buckets->SetAt(index, bucket);
  }
  const int position = bucket->keys.Find(storedKey, false);
  if (position >= 0) return bucket->values.SetAt(position, value);
  bucket->keys.AddTail(storedKey);
  bucket->values.AddTail(value);
  if (bucket->keys.GetSize() != bucket->values.GetSize()) {
    // Out of memory half-way: undo so that the two lists stay in step.
    if (bucket->keys.GetSize() > bucket->values.GetSize()) {
      bucket->keys.Remove(bucket->keys.GetSize() - 1);
    } else {
      bucket->values.Remove(bucket->values.GetSize() - 1);
    }
    return nullptr;
  }
  ++m_count;
  return nullptr;
}

bool ZephPluginStringMapV::Get(const ZephPluginString& key, void*& value) const {
  ZephPluginString storedKey;
  const int index = BucketOf(key, storedKey);
  if (index < 0) return false;
  const auto* bucket = static_cast<const Bucket*>(m_buckets->GetAt(index));
  if (!bucket) return false;
  const int position = bucket->keys.Find(storedKey, false);
  if (position < 0) return false;
  // The stored pointer may itself be null, so callers must go by the returned bool; on a miss,
  // value is left untouched.
  value = bucket->values.GetAt(position);
  return true;
}

void* ZephPluginStringMapV::Remove(const ZephPluginString& key) {
  ZephPluginString storedKey;
  const int index = BucketOf(key, storedKey);
  if (index < 0) return nullptr;
  auto* bucket = static_cast<Bucket*>(m_buckets->GetAt(index));
  if (!bucket) return nullptr;
  const int position = bucket->keys.Find(storedKey, false);
  if (position < 0) return nullptr;
  bucket->keys.Remove(position);
  --m_count;
  // Passes the pointer back to its owner. The emptied bucket stays in the table for reuse until
  // the destructor deletes it.
  return bucket->values.Remove(position);
}

int ZephPluginStringMapV::GetSize() const { return m_count; }

// The cursor is just two numbers, so do not remove keys during a walk: after position 0 is
// returned, removing that key moves the next one into its place, and the walk, now at 1, skips it.
bool ZephPluginStringMapV::GetNext(ZephPluginString& key, void*& value, int& bucket, int& position) const {
  if (bucket < 0 || position < 0 || !m_buckets) return false;
  const int count = m_buckets->GetSize();
  while (bucket < count) {
    const auto* current = static_cast<const Bucket*>(m_buckets->GetAt(bucket));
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
