// The containers through the DLL's exports: string list, string maps, generic
// list and memory buffer, with their growth and iteration order.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ZephPluginList.h"
#include "ZephPluginMemoryBuffer.h"
#include "ZephPluginString.h"
#include "ZephPluginStringList.h"
#include "ZephPluginStringMap.h"
#include "ZephPluginStringMapV.h"

namespace {

std::wstring Text(const ZephPluginString& s) { return std::wstring(s.GetWideCharPtr(), s.GetLength()); }

// The binary layouts the plug-in family relies on (fields in this order after
// the virtual table); the tests read capacities through them.
struct ListLayout {
  void* vtable;
  void* mutex;
  int count;
  int capacity;
  void** data;
};
static_assert(sizeof(ListLayout) == sizeof(ZephPluginList));
const ListLayout& LayoutOf(const ZephPluginList& list) { return *reinterpret_cast<const ListLayout*>(&list); }

struct BufferLayout {
  void* vtable;
  unsigned size;
  unsigned capacity;
  unsigned char* data;
};
static_assert(sizeof(BufferLayout) == sizeof(ZephPluginMemoryBuffer));
const BufferLayout& LayoutOf(const ZephPluginMemoryBuffer& buffer) {
  return *reinterpret_cast<const BufferLayout*>(&buffer);
}

void* P(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

// --- ZephPluginStringList

TEST(ZephPluginStringList, AddGetSetOutOfRange) {
  ZephPluginStringList list;
  EXPECT_EQ(list.GetSize(), 0);
  list.AddTail(L"one");
  list.AddTail(L"two");
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(Text(list.GetAt(0)), L"one");
  EXPECT_EQ(Text(list.GetAt(1)), L"two");
  for (int index : {-1, 2, 100}) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(list.GetAt(index).IsEmpty());
    EXPECT_FALSE(list.SetAt(index, L"x"));
  }
  EXPECT_TRUE(list.SetAt(1, L"deux"));
  EXPECT_EQ(Text(list.GetAt(1)), L"deux");
  EXPECT_EQ(list.GetSize(), 2);
}

TEST(ZephPluginStringList, StoresCopies) {
  ZephPluginStringList list;
  ZephPluginString s(L"original");
  list.AddTail(s);
  s.Append(L"!", -1);
  EXPECT_EQ(Text(list.GetAt(0)), L"original");
  EXPECT_NE(list.GetAt(0).GetWideCharPtr(), s.GetWideCharPtr());
}

TEST(ZephPluginStringList, FindAndRemove) {
  ZephPluginStringList list;
  for (const wchar_t* s : {L"Alpha", L"beta", L"ALPHA", L"gamma"}) list.AddTail(s);
  EXPECT_EQ(list.Find(L"ALPHA", false), 2);
  EXPECT_EQ(list.Find(L"alpha", true), 0);
  EXPECT_EQ(list.Find(L"alpha", false), -1);
  EXPECT_EQ(list.Find(L"delta", true), -1);

  EXPECT_TRUE(list.Remove(L"alpha", true));  // the first match only
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(Text(list.GetAt(0)), L"beta");
  EXPECT_EQ(Text(list.GetAt(1)), L"ALPHA");
  EXPECT_FALSE(list.Remove(L"delta", false));
  EXPECT_FALSE(list.Remove(L"Beta", false));

  EXPECT_TRUE(list.Remove(0));
  EXPECT_EQ(Text(list.GetAt(0)), L"ALPHA");
  EXPECT_FALSE(list.Remove(5));
  EXPECT_FALSE(list.Remove(-1));
  EXPECT_EQ(list.GetSize(), 2);

  list.Clear();
  EXPECT_EQ(list.GetSize(), 0);
}

TEST(ZephPluginStringList, AddTailListKeepsOrderAndAppendsItselfOnce) {
  ZephPluginStringList a;
  ZephPluginStringList b;
  a.AddTail(L"1");
  b.AddTail(L"2");
  b.AddTail(L"3");
  a.AddTail(b);
  a.AddTail(a);
  const std::vector<std::wstring> expected = {L"1", L"2", L"3", L"1", L"2", L"3"};
  ASSERT_EQ(a.GetSize(), static_cast<int>(expected.size()));
  for (int i = 0; i < a.GetSize(); ++i) EXPECT_EQ(Text(a.GetAt(i)), expected[static_cast<size_t>(i)]);
  EXPECT_EQ(b.GetSize(), 2);
}

// --- ZephPluginStringMap

std::vector<std::pair<std::wstring, std::wstring>> Drain(const ZephPluginStringMap& map,
                                                         std::vector<int>* buckets = nullptr) {
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  ZephPluginString key, value;
  int bucket = 0, position = 0;
  while (map.GetNext(key, value, bucket, position)) {
    pairs.emplace_back(Text(key), Text(value));
    if (buckets) buckets->push_back(bucket);
  }
  return pairs;
}

unsigned BucketFor(const wchar_t* key, unsigned buckets) {
  return static_cast<unsigned>(ZephPluginString(key).Hash()) % buckets;
}

TEST(ZephPluginStringMap, PutGetReplaceRemove) {
  ZephPluginStringMap map;
  map.Put(L"PATH", L"C:\\bin");
  map.Put(L"HOME", L"C:\\Users");
  EXPECT_EQ(map.GetSize(), 2);

  ZephPluginString value(L"untouched");
  EXPECT_FALSE(map.Get(L"TEMP", value));
  EXPECT_EQ(Text(value), L"untouched");
  EXPECT_FALSE(map.Get(L"path", value));  // keys are case-sensitive by default
  ASSERT_TRUE(map.Get(L"PATH", value));
  EXPECT_EQ(Text(value), L"C:\\bin");

  map.Put(L"PATH", L"D:\\bin");
  EXPECT_EQ(map.GetSize(), 2);
  ASSERT_TRUE(map.Get(L"PATH", value));
  EXPECT_EQ(Text(value), L"D:\\bin");

  map.Remove(L"TEMP");
  EXPECT_EQ(map.GetSize(), 2);
  map.Remove(L"PATH");
  EXPECT_EQ(map.GetSize(), 1);
  EXPECT_FALSE(map.Get(L"PATH", value));

  map.Clear();
  EXPECT_EQ(map.GetSize(), 0);
  EXPECT_TRUE(Drain(map).empty());
  map.Put(L"again", L"1");
  EXPECT_EQ(map.GetSize(), 1);
}

TEST(ZephPluginStringMap, IteratesBucketByBucketInInsertionOrder) {
  // Keys chosen so that several share a bucket of the 16.
  std::vector<std::wstring> keys;
  for (int i = 0; i < 60; ++i) keys.push_back(L"key" + std::to_wstring(i));
  ZephPluginStringMap map(3);  // raised to 16 buckets
  for (const std::wstring& key : keys) map.Put(key.c_str(), (L"v" + key).c_str());

  std::vector<std::pair<unsigned, size_t>> order;  // (bucket, insertion index)
  for (size_t i = 0; i < keys.size(); ++i) order.emplace_back(BucketFor(keys[i].c_str(), 16), i);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<int> buckets;
  const auto pairs = Drain(map, &buckets);
  ASSERT_EQ(pairs.size(), keys.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pairs[i].first, keys[order[i].second]);
    EXPECT_EQ(pairs[i].second, L"v" + keys[order[i].second]);
    EXPECT_EQ(static_cast<unsigned>(buckets[i]), order[i].first);
  }
}

TEST(ZephPluginStringMap, BucketCountIsAtLeastSixteenAndFixed) {
  struct Row {
    int requested;
    unsigned buckets;
  };
  for (const Row& row : {Row{3, 16}, Row{16, 16}, Row{-5, 16}, Row{37, 37}}) {
    SCOPED_TRACE(row.requested);
    ZephPluginStringMap map(row.requested);
    std::vector<std::wstring> keys;
    for (int i = 0; i < 200; ++i) keys.push_back(L"k" + std::to_wstring(i));
    for (const std::wstring& key : keys) map.Put(key.c_str(), L"");
    std::vector<int> buckets;
    const auto pairs = Drain(map, &buckets);
    ASSERT_EQ(pairs.size(), keys.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned>(buckets[i]), BucketFor(pairs[i].first.c_str(), row.buckets));
    }
  }
}

TEST(ZephPluginStringMap, IgnoreKeyCaseLowerCasesNewKeysOnly) {
  ZephPluginStringMap map;
  map.Put(L"Home", L"h");
  map.SetIgnoreKeyCase(true);
  map.Put(L"Path", L"p");

  ZephPluginString value;
  ASSERT_TRUE(map.Get(L"PATH", value));
  EXPECT_EQ(Text(value), L"p");
  ASSERT_TRUE(map.Get(L"path", value));
  // A key stored before the flag keeps its case, and lookups are now lower-cased.
  EXPECT_FALSE(map.Get(L"Home", value));

  map.Put(L"PATH", L"q");
  EXPECT_EQ(map.GetSize(), 2);
  std::vector<std::wstring> keys;
  for (const auto& pair : Drain(map)) keys.push_back(pair.first);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"Home", L"path"}));

  map.Remove(L"PaTh");
  EXPECT_EQ(map.GetSize(), 1);
}

TEST(ZephPluginStringMap, IterationWithBadCountersStops) {
  ZephPluginStringMap map;
  map.Put(L"a", L"1");
  ZephPluginString key, value;
  int bucket = -1, position = 0;
  EXPECT_FALSE(map.GetNext(key, value, bucket, position));
  bucket = 0;
  position = -3;
  EXPECT_FALSE(map.GetNext(key, value, bucket, position));
  bucket = 16;
  position = 0;
  EXPECT_FALSE(map.GetNext(key, value, bucket, position));
}

// --- ZephPluginStringMapV

TEST(ZephPluginStringMapV, PutReturnsReplacedValueAndRemoveReturnsValue) {
  int a = 1, b = 2;
  ZephPluginStringMapV map;
  EXPECT_EQ(map.Put(L"{guid}", &a), nullptr);
  EXPECT_EQ(map.GetSize(), 1);
  EXPECT_EQ(map.Put(L"{guid}", &b), &a);
  EXPECT_EQ(map.GetSize(), 1);

  void* value = &a;
  EXPECT_FALSE(map.Get(L"{GUID}", value));
  EXPECT_EQ(value, &a);
  ASSERT_TRUE(map.Get(L"{guid}", value));
  EXPECT_EQ(value, &b);

  EXPECT_EQ(map.Remove(L"absent"), nullptr);
  EXPECT_EQ(map.Remove(L"{guid}"), &b);
  EXPECT_EQ(map.GetSize(), 0);
  EXPECT_EQ(b, 2);  // values are never freed or touched
}

TEST(ZephPluginStringMapV, BucketCount) {
  struct Row {
    int requested;
    unsigned buckets;
  };
  for (const Row& row : {Row{16, 21}, Row{3, 20}, Row{15, 20}, Row{30, 40}}) {
    SCOPED_TRACE(row.requested);
    ZephPluginStringMapV map(row.requested);
    std::vector<std::wstring> keys;
    for (int i = 0; i < 200; ++i) keys.push_back(L"obj" + std::to_wstring(i));
    for (size_t i = 0; i < keys.size(); ++i) map.Put(keys[i].c_str(), P(static_cast<int>(i) + 1));
    ZephPluginString key;
    void* value = nullptr;
    int bucket = 0, position = 0, seen = 0, lastBucket = 0;
    while (map.GetNext(key, value, bucket, position)) {
      ++seen;
      EXPECT_EQ(static_cast<unsigned>(bucket), BucketFor(key.GetWideCharPtr(), row.buckets));
      EXPECT_GE(bucket, lastBucket);
      lastBucket = bucket;
      const auto index = static_cast<size_t>(reinterpret_cast<intptr_t>(value) - 1);
      ASSERT_LT(index, keys.size());
      EXPECT_EQ(Text(key), keys[index]);
    }
    EXPECT_EQ(seen, 200);
  }
}

TEST(ZephPluginStringMapV, IgnoreCase) {
  int v = 0;
  ZephPluginStringMapV map;
  map.SetIgnoreCase(true);
  map.Put(L"Object", &v);
  void* value = nullptr;
  ASSERT_TRUE(map.Get(L"OBJECT", value));
  EXPECT_EQ(value, &v);
  ZephPluginString key;
  int bucket = 0, position = 0;
  ASSERT_TRUE(map.GetNext(key, value, bucket, position));
  EXPECT_EQ(Text(key), L"object");
  EXPECT_FALSE(map.GetNext(key, value, bucket, position));
}

// --- ZephPluginList

TEST(ZephPluginList, ConstructionSizes) {
  ZephPluginList three(3);
  EXPECT_EQ(three.GetSize(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(three.GetAt(i), nullptr);
  EXPECT_EQ(LayoutOf(three).capacity, 8);

  ZephPluginList none(-1);
  EXPECT_EQ(none.GetSize(), 0);
  EXPECT_EQ(LayoutOf(none).capacity, 8);

  ZephPluginList big(20);
  EXPECT_EQ(big.GetSize(), 20);
  EXPECT_EQ(LayoutOf(big).capacity, 20);
}

TEST(ZephPluginList, GrowsByDoublingWithNullSpareSlots) {
  ZephPluginList list(0);
  for (int i = 1; i <= 8; ++i) list.AddTail(P(i));
  EXPECT_EQ(LayoutOf(list).capacity, 8);
  list.AddTail(P(9));
  EXPECT_EQ(LayoutOf(list).capacity, 16);
  ASSERT_EQ(list.GetSize(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(list.GetAt(i), P(i + 1));
  const ListLayout& layout = LayoutOf(list);
  for (int i = layout.count; i < layout.capacity; ++i) EXPECT_EQ(layout.data[i], nullptr) << i;

  // One addition of 20 elements grows once, straight to room for all.
  ZephPluginList other(0);
  for (int i = 0; i < 20; ++i) other.AddTail(P(100 + i));
  list.AddTail(other);
  EXPECT_EQ(list.GetSize(), 29);
  EXPECT_EQ(LayoutOf(list).capacity, 32);
  EXPECT_EQ(list.GetAt(9), P(100));
  EXPECT_EQ(list.GetAt(28), P(119));

  list.AddTail(list);
  EXPECT_EQ(list.GetSize(), 58);
  EXPECT_EQ(LayoutOf(list).capacity, 64);
  EXPECT_EQ(list.GetAt(29), P(1));
}

TEST(ZephPluginList, OutOfRangeChangesNothing) {
  ZephPluginList list(0);
  list.AddTail(P(1));
  list.AddTail(P(2));
  for (int index : {-1, 2}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(list.GetAt(index), nullptr);
    EXPECT_EQ(list.SetAt(index, P(7)), nullptr);
    EXPECT_EQ(list.Remove(index), nullptr);
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetAt(0), P(1));
    EXPECT_EQ(list.GetAt(1), P(2));
  }
}

TEST(ZephPluginList, SetRemoveFind) {
  ZephPluginList list(0);
  for (int i = 1; i <= 4; ++i) list.AddTail(P(i));
  EXPECT_EQ(list.SetAt(1, P(20)), P(2));
  EXPECT_EQ(list.GetAt(1), P(20));
  EXPECT_EQ(list.Remove(0), P(1));
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.GetAt(0), P(20));
  EXPECT_EQ(LayoutOf(list).data[3], nullptr);  // the freed slot is null

  list.AddTail(P(3));
  EXPECT_EQ(list.Find(P(3)), 1);
  EXPECT_EQ(list.Find(P(99)), -1);
  EXPECT_TRUE(list.Remove(P(3)));  // the first one
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.GetAt(1), P(4));
  EXPECT_EQ(list.GetAt(2), P(3));
  EXPECT_FALSE(list.Remove(P(99)));
}

TEST(ZephPluginList, ConcurrentAddsAreAllKept) {
  ZephPluginList list(0);
  auto add = [&list](int base) {
    for (int i = 0; i < 2000; ++i) list.AddTail(P(base + i));
  };
  std::thread a(add, 1);
  std::thread b(add, 100001);
  a.join();
  b.join();
  ASSERT_EQ(list.GetSize(), 4000);
  int fromA = 0;
  for (int i = 0; i < list.GetSize(); ++i) {
    const intptr_t v = reinterpret_cast<intptr_t>(list.GetAt(i));
    if (v < 100001) {
      EXPECT_EQ(v, ++fromA);  // each thread's elements stay in its order
    }
  }
  EXPECT_EQ(fromA, 2000);
}

// --- ZephPluginMemoryBuffer

TEST(ZephPluginMemoryBuffer, StartsEmptyWithCapacity256) {
  ZephPluginMemoryBuffer buffer;
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_EQ(LayoutOf(buffer).capacity, 256u);
  ASSERT_NE(buffer.GetData(false), nullptr);
  EXPECT_EQ(buffer.GetData(false)[0], 0);
  unsigned char* copy = buffer.GetData(true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy[0], 0);
  delete[] copy;
}

TEST(ZephPluginMemoryBuffer, GrowsByDoublingAndStaysZeroTerminated) {
  struct Row {
    std::vector<unsigned> appends;
    unsigned capacity;
  };
  const Row rows[] = {
      {{300}, 512}, {{256}, 256}, {{256, 1}, 512}, {{100, 100, 100}, 512}, {{1025}, 2048}, {{5000}, 8192},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "first append " << row.appends.front() << ", capacity " << row.capacity);
    ZephPluginMemoryBuffer buffer;
    std::vector<unsigned char> expected;
    unsigned counter = 0;
    for (unsigned size : row.appends) {
      std::vector<unsigned char> bytes(size);
      for (unsigned char& b : bytes) b = static_cast<unsigned char>(1 + counter++ % 255);  // never zero
      buffer.Append(bytes.data(), size);
      expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    ASSERT_EQ(buffer.GetSize(), expected.size());
    EXPECT_EQ(LayoutOf(buffer).capacity, row.capacity);
    const unsigned char* data = buffer.GetData(false);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data));
    // Everything past the content, up to capacity + 1 bytes, is zero.
    for (unsigned i = buffer.GetSize(); i <= row.capacity; ++i) ASSERT_EQ(data[i], 0) << i;
  }
}

TEST(ZephPluginMemoryBuffer, AppendIsExportedUnderItsOwnPrototype) {
  // Append(unsigned char*, unsigned): the name other modules link against.
  HMODULE library = GetModuleHandleW(L"ZephPluginSystem.dll");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(GetProcAddress(library, "_ZN22ZephPluginMemoryBuffer6AppendEPhj"), nullptr);
  unsigned char bytes[] = {'a', 'b'};
  ZephPluginMemoryBuffer buffer;
  buffer.Append(bytes, 2);
  const unsigned char more[] = {'c'};
  buffer.Append(more, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData(false))), "abc");
}

TEST(ZephPluginMemoryBuffer, CopyHoldsContentAndZero) {
  ZephPluginMemoryBuffer buffer;
  const unsigned char abc[] = {'a', 'b', 'c'};
  buffer.Append(abc, 3);
  unsigned char* copy = buffer.GetData(true);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, buffer.GetData(false));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), 4), std::string("abc\0", 4));
  delete[] copy;
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer.GetData(false)), "abc");
}

TEST(ZephPluginMemoryBuffer, IgnoresNullAndEmptyAppends) {
  ZephPluginMemoryBuffer buffer;
  const unsigned char x[] = {'x'};
  buffer.Append(nullptr, 5);
  buffer.Append(x, 0);
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_EQ(LayoutOf(buffer).capacity, 256u);
}

}  // namespace
