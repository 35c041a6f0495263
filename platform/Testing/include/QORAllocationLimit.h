// A memory limit of a test program's own: while an AllocationLimit lives,
// operator new fails (std::bad_alloc, or null for the nothrow forms) when
// what the program holds would grow past the limit, as it does under a
// limit of the address space; without the sanitizers' trouble with one.
// One source file of the program defines QOR_ALLOCATION_LIMIT_DEFINE before
// including this header: it replaces the global operator new and delete of
// the whole program (its shared libraries included), over malloc, so the
// sanitizers still check every block. Aligned forms are left to the runtime.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace qortest {

namespace detail {

struct LimitState {
  std::atomic<size_t> held{0};
  std::atomic<size_t> limit{SIZE_MAX};  // on held bytes; SIZE_MAX: none
};

inline LimitState& Limit() {
  static LimitState state;  // constant-initialised: usable before main
  return state;
}

inline void* LimitedAllocate(size_t size) noexcept {
  LimitState& state = Limit();
  const size_t limit = state.limit.load();
  if (limit != SIZE_MAX && (size > limit || state.held.load() > limit - size)) return nullptr;
  void* block = std::malloc(size ? size : 1);
  if (block) state.held.fetch_add(malloc_usable_size(block));
  return block;
}

inline void LimitedFree(void* block) noexcept {
  if (!block) return;
  Limit().held.fetch_sub(malloc_usable_size(block));
  std::free(block);
}

}  // namespace detail

// While alive, the program may hold at most bytes more than it held when the
// limit began (0: no allocation succeeds). One at a time.
class AllocationLimit {
 public:
  explicit AllocationLimit(size_t bytes) {
    detail::LimitState& state = detail::Limit();
    const size_t held = state.held.load();
    state.limit.store(bytes > SIZE_MAX - 1 - held ? SIZE_MAX - 1 : held + bytes);
  }
  ~AllocationLimit() { detail::Limit().limit.store(SIZE_MAX); }
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace qortest

#ifdef QOR_ALLOCATION_LIMIT_DEFINE
// Default visibility: the shared libraries of the program resolve to these.
#define QOR_LIMITED __attribute__((visibility("default")))
QOR_LIMITED void* operator new(std::size_t size) {
  if (void* block = qortest::detail::LimitedAllocate(size)) return block;
  throw std::bad_alloc();
}
QOR_LIMITED void* operator new[](std::size_t size) {
  if (void* block = qortest::detail::LimitedAllocate(size)) return block;
  throw std::bad_alloc();
}
QOR_LIMITED void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return qortest::detail::LimitedAllocate(size);
}
QOR_LIMITED void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return qortest::detail::LimitedAllocate(size);
}
QOR_LIMITED void operator delete(void* block) noexcept { qortest::detail::LimitedFree(block); }
QOR_LIMITED void operator delete[](void* block) noexcept { qortest::detail::LimitedFree(block); }
QOR_LIMITED void operator delete(void* block, std::size_t) noexcept { qortest::detail::LimitedFree(block); }
QOR_LIMITED void operator delete[](void* block, std::size_t) noexcept { qortest::detail::LimitedFree(block); }
QOR_LIMITED void operator delete(void* block, const std::nothrow_t&) noexcept {
  qortest::detail::LimitedFree(block);
}
QOR_LIMITED void operator delete[](void* block, const std::nothrow_t&) noexcept {
  qortest::detail::LimitedFree(block);
}
#undef QOR_LIMITED
#endif
