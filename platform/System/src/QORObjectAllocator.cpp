#include "QORObjectAllocator.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<long> failIn{0};
}  // namespace

void* QORObjectAllocator::Allocate(std::size_t size) noexcept {
  if (failIn.load() > 0 && --failIn == 0) return nullptr;
  return std::malloc(size ? size : 1);
}

void QORObjectAllocator::Free(void* p) noexcept { std::free(p); }

void QORObjectAllocator::FailAllocationForTest(long n) { failIn = n; }
