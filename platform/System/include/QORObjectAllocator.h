// Allocation functions of the object modeler. Components of classes that
// declare QOR_DECLARE_ALLOCATION are allocated here: running out of memory
// gives a null object (no exception), which the creator tests.
#pragma once

#include <cstddef>

#include "QORTypes.h"

class QOR_SYSTEM_API QORObjectAllocator {
 public:
  // Null when memory runs out.
  static void* Allocate(std::size_t size) noexcept;
  static void Free(void* p) noexcept;

  // Test hook: the nth allocation from now fails (0: none). Off by default.
  static void FailAllocationForTest(long n);

 private:
  QORObjectAllocator() = delete;
};

#define QOR_DECLARE_ALLOCATION                                                                        \
 public:                                                                                              \
  static void* operator new(std::size_t size) noexcept { return QORObjectAllocator::Allocate(size); } \
  static void operator delete(void* p) noexcept { QORObjectAllocator::Free(p); }
