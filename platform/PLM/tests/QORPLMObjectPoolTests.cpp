// The slots the component objects are made in: kept apart, given back
// whatever the order or thread, and an allocation the heap refuses leaves
// the pool as it was.
#define QOR_ALLOCATION_LIMIT_DEFINE
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "QORAllocationLimit.h"
#include "QORPLMObjectPool.h"

namespace {

// The size of an instance object.
constexpr size_t kObject = 592;

TEST(QORPLMObjectPool, SlotsAcrossBlocksAreApartAndAllButOneBlockGoBackOnceFree) {
  QORPLMObjectPool pool(kObject);
  // The small first block, the 2 MiB one, and part of the next.
  const size_t count =
      (QORPLMObjectPool::kFirstBlockBytes + QORPLMObjectPool::kSecondBlockBytes) / kObject + 100;
  std::vector<unsigned char*> slots;
  for (size_t i = 0; i < count; ++i) {
    auto* slot = static_cast<unsigned char*>(pool.Allocate());
    ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(slot) % 16);
    std::memset(slot, static_cast<int>(i & 0xFF), kObject);
    slots.push_back(slot);
  }
  EXPECT_EQ(3u, pool.GetCounts().blocks);
  EXPECT_EQ(count, pool.GetCounts().live);
  // No slot overlaps another: each still holds its own bytes.
  for (size_t i = 0; i < count; ++i) {
    const unsigned char expected = static_cast<unsigned char>(i & 0xFF);
    ASSERT_TRUE(std::all_of(slots[i], slots[i] + kObject, [&](unsigned char b) { return b == expected; }))
        << "slot " << i;
  }

  std::shuffle(slots.begin(), slots.end(), std::mt19937(7));
  for (unsigned char* slot : slots) QORPLMObjectPool::Free(slot);
  EXPECT_EQ(1u, pool.GetCounts().blocks);
  EXPECT_EQ(0u, pool.GetCounts().live);

  // The block kept serves the next objects.
  std::vector<void*> again;
  for (int i = 0; i < 50; ++i) again.push_back(pool.Allocate());
  EXPECT_EQ(1u, pool.GetCounts().blocks);
  for (void* slot : again) QORPLMObjectPool::Free(slot);
  EXPECT_EQ(0u, pool.GetCounts().live);
}

TEST(QORPLMObjectPool, AnAllocationTheHeapRefusesThrowsAndLeavesThePoolAsItWas) {
  QORPLMObjectPool pool(kObject);
  std::vector<void*> slots;
  slots.reserve(100001);  // the list itself needs nothing of the heap under the limit
  slots.push_back(pool.Allocate());
  {
    const qortest::AllocationLimit none(0);
    // The block's free slots need nothing of the heap; the next block does.
    bool refused = false;
    while (!refused) {
      try {
        slots.push_back(pool.Allocate());
      } catch (const std::bad_alloc&) {
        refused = true;
      }
      ASSERT_LT(slots.size(), size_t{100000}) << "the pool never asked the heap for another block";
    }
    EXPECT_EQ(1u, pool.GetCounts().blocks);
    EXPECT_EQ(slots.size(), pool.GetCounts().live);
    // A slot given back is handed out again without the heap.
    QORPLMObjectPool::Free(slots.back());
    slots.back() = pool.Allocate();
    EXPECT_EQ(slots.size(), pool.GetCounts().live);
  }
  slots.push_back(pool.Allocate());
  EXPECT_EQ(2u, pool.GetCounts().blocks);
  EXPECT_EQ(slots.size(), pool.GetCounts().live);
  for (void* slot : slots) QORPLMObjectPool::Free(slot);
  EXPECT_EQ(0u, pool.GetCounts().live);
}

TEST(QORPLMObjectPool, ObjectsMadeOnSeveralThreadsAndLetGoOnOthersAllComeBack) {
  QORPLMObjectPool pool(kObject);
  constexpr int kThreads = 4;
  constexpr int kPerThread = 3000;
  std::vector<std::vector<void*>> made(kThreads);
  const auto onEachThread = [](const auto& work) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
    for (std::thread& thread : threads) thread.join();
  };
  for (int round = 0; round < 5; ++round) {
    onEachThread([&](int t) {
      for (int i = 0; i < kPerThread; ++i) {
        void* slot = pool.Allocate();
        std::memset(slot, t, kObject);
        made[t].push_back(slot);
      }
    });
    ASSERT_EQ(size_t{kThreads} * kPerThread, pool.GetCounts().live);
    // Each thread lets go what its neighbour made.
    onEachThread([&](int t) {
      std::vector<void*>& theirs = made[(t + 1) % kThreads];
      for (void* slot : theirs) QORPLMObjectPool::Free(slot);
      theirs.clear();
    });
    ASSERT_EQ(0u, pool.GetCounts().live);
  }
  EXPECT_EQ(1u, pool.GetCounts().blocks);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(QORPLMObjectPoolDeathTest, ASlotUsedAfterItWasGivenBackIsCaught) {
  QORPLMObjectPool pool(kObject);
  auto* slot = static_cast<volatile char*>(pool.Allocate());
  QORPLMObjectPool::Free(const_cast<char*>(slot));
  EXPECT_DEATH(slot[100] = 1, "use-after-poison");
}
#endif

}  // namespace
