// Counts the bytes that memset clears while a piece of work runs in a test
// program, so that a test can bound work that empties tables without timing
// it: emptying a hash set clears its whole bucket array, however few
// elements it held, and a set emptied once per step after one large step
// costs the large step's size every time.
//
// One source file of the program defines QOR_CLEAR_COUNTER_DEFINE before
// including this header: it replaces memset for the whole program (its
// shared libraries included; the C library's own calls inside itself are not
// seen). Tests compare counts of two shapes of one input, so what the rest
// of the work clears weighs alike on both sides.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qortest {

struct ClearTotals {
  std::atomic<bool> counting{false};
  std::atomic<uint64_t> bytes{0};
};

inline ClearTotals& Clears() {
  static ClearTotals totals;  // constant-initialised: usable before main
  return totals;
}

// While alive, the bytes cleared since it began. One at a time.
class ClearedBytes {
 public:
  ClearedBytes() {
    Clears().bytes.store(0);
    Clears().counting.store(true);
  }
  ~ClearedBytes() { Clears().counting.store(false); }
  ClearedBytes(const ClearedBytes&) = delete;
  ClearedBytes& operator=(const ClearedBytes&) = delete;
  uint64_t Bytes() const { return Clears().bytes.load(); }
};

}  // namespace qortest

#ifdef QOR_CLEAR_COUNTER_DEFINE
extern "C" {
// The C library's name, replaced for the whole program. The loop must not
// become a call of memset itself.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void* memset(void* target, int value, size_t size) noexcept {
  qortest::ClearTotals& totals = qortest::Clears();
  if (totals.counting.load(std::memory_order_relaxed)) totals.bytes.fetch_add(size, std::memory_order_relaxed);
  auto* p = static_cast<volatile unsigned char*>(target);
  const auto byte = static_cast<unsigned char>(value);
  size_t i = 0;
  // Eight bytes at a time where aligned.
  const uint64_t word = 0x0101010101010101ULL * byte;
  for (; i < size && (reinterpret_cast<uintptr_t>(p + i) & 7) != 0; ++i) p[i] = byte;
  for (; i + 8 <= size; i += 8) *reinterpret_cast<volatile uint64_t*>(p + i) = word;
  for (; i < size; ++i) p[i] = byte;
  return target;
}
}
#endif
