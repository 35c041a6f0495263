// Counts the byte comparisons (memcmp) that a piece of work makes in a test
// program, so that a test can bound how many keys or names it compares
// without timing it. Every comparison of two strings of the same length ends
// in memcmp, whichever container, algorithm or hash made it: a search of a
// list, a walk of a hash bucket that a flood of keys filled, or the check of
// an index's one candidate. So the count is the same measure for any way of
// finding a key, and a piece of work that compares each key with all the
// others shows as the square of their number.
//
// One source file of the program defines QOR_COMPARISON_COUNTER_DEFINE before
// including this header: it replaces memcmp and bcmp for the whole program
// (its shared libraries included; the C library's own calls inside itself
// are not seen). Tests compare counts of two sizes or two shapes of one
// input, so what the rest of the work compares weighs alike on both sides.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qortest {

struct ComparisonTotals {
  std::atomic<bool> counting{false};
  std::atomic<uint64_t> count{0};
};

inline ComparisonTotals& Comparisons() {
  static ComparisonTotals totals;  // constant-initialised: usable before main
  return totals;
}

// While alive, the byte comparisons made since it began. One at a time.
class ComparisonCount {
 public:
  ComparisonCount() {
    Comparisons().count.store(0);
    Comparisons().counting.store(true);
  }
  ~ComparisonCount() { Comparisons().counting.store(false); }
  ComparisonCount(const ComparisonCount&) = delete;
  ComparisonCount& operator=(const ComparisonCount&) = delete;
  uint64_t Count() const { return Comparisons().count.load(); }
};

namespace detail {

inline int CountedCompare(const void* a, const void* b, size_t size) noexcept {
  ComparisonTotals& totals = Comparisons();
  if (totals.counting.load(std::memory_order_relaxed)) totals.count.fetch_add(1, std::memory_order_relaxed);
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  size_t i = 0;
  // Eight bytes at a time while they agree.
  for (; i + 8 <= size; i += 8) {
    uint64_t x = 0, y = 0;
    __builtin_memcpy(&x, p + i, 8);
    __builtin_memcpy(&y, q + i, 8);
    if (x != y) break;
  }
  for (; i < size; ++i)
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  return 0;
}

}  // namespace detail
}  // namespace qortest

#ifdef QOR_COMPARISON_COUNTER_DEFINE
extern "C" {
// NOLINTBEGIN: the C library's names, replaced for the whole program.
int memcmp(const void* a, const void* b, size_t size) noexcept { return qortest::detail::CountedCompare(a, b, size); }
int bcmp(const void* a, const void* b, size_t size) noexcept { return qortest::detail::CountedCompare(a, b, size); }
// NOLINTEND
}
#endif
