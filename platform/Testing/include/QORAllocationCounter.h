// Counts the bytes that operator new hands out in a test program, so that a
// test can bound what a piece of work holds at its peak without timing it.
// One source file of the program defines QOR_ALLOCATION_COUNTER_DEFINE before
// including this header: it replaces the global operator new and delete of
// the whole program (its shared libraries included), over malloc, so the
// sanitizers still check every block. Aligned forms are left to the runtime
// and not counted.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace qortest {

struct AllocationTotals {
  std::atomic<size_t> held{0};
  std::atomic<size_t> peak{0};
  std::atomic<size_t> allocated{0};  // ever, freed or not
};

inline AllocationTotals& Allocations() {
  static AllocationTotals totals;  // constant-initialised: usable before main
  return totals;
}

// While alive, the most bytes held at once above what was held when it
// began, and the bytes allocated since it began. One at a time.
class AllocationPeak {
 public:
  AllocationPeak() : base_(Allocations().held.load()), allocatedBase_(Allocations().allocated.load()) {
    Allocations().peak.store(base_);
  }
  AllocationPeak(const AllocationPeak&) = delete;
  AllocationPeak& operator=(const AllocationPeak&) = delete;
  size_t Bytes() const {
    const size_t peak = Allocations().peak.load();
    return peak > base_ ? peak - base_ : 0;
  }
  size_t Allocated() const { return Allocations().allocated.load() - allocatedBase_; }

 private:
  size_t base_;
  size_t allocatedBase_;
};

namespace detail {

inline void* CountedAllocate(size_t size) noexcept {
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  AllocationTotals& totals = Allocations();
  const size_t usable = malloc_usable_size(block);
  totals.allocated.fetch_add(usable);
  const size_t held = totals.held.fetch_add(usable) + usable;
  size_t peak = totals.peak.load();
  while (held > peak && !totals.peak.compare_exchange_weak(peak, held)) {
  }
  return block;
}

inline void CountedFree(void* block) noexcept {
  if (!block) return;
  Allocations().held.fetch_sub(malloc_usable_size(block));
  std::free(block);
}

}  // namespace detail
}  // namespace qortest

#ifdef QOR_ALLOCATION_COUNTER_DEFINE
// Default visibility: the shared libraries of the program resolve to these.
#define QOR_COUNTED __attribute__((visibility("default")))
QOR_COUNTED void* operator new(std::size_t size) {
  if (void* block = qortest::detail::CountedAllocate(size)) return block;
  throw std::bad_alloc();
}
QOR_COUNTED void* operator new[](std::size_t size) {
  if (void* block = qortest::detail::CountedAllocate(size)) return block;
  throw std::bad_alloc();
}
QOR_COUNTED void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return qortest::detail::CountedAllocate(size);
}
QOR_COUNTED void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return qortest::detail::CountedAllocate(size);
}
QOR_COUNTED void operator delete(void* block) noexcept { qortest::detail::CountedFree(block); }
QOR_COUNTED void operator delete[](void* block) noexcept { qortest::detail::CountedFree(block); }
QOR_COUNTED void operator delete(void* block, std::size_t) noexcept { qortest::detail::CountedFree(block); }
QOR_COUNTED void operator delete[](void* block, std::size_t) noexcept { qortest::detail::CountedFree(block); }
QOR_COUNTED void operator delete(void* block, const std::nothrow_t&) noexcept {
  qortest::detail::CountedFree(block);
}
QOR_COUNTED void operator delete[](void* block, const std::nothrow_t&) noexcept {
  qortest::detail::CountedFree(block);
}
#undef QOR_COUNTED
#endif
