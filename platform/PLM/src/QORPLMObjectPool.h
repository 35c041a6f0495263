// Slots of one size for the component objects of one class, cut from
// blocks taken from the heap.
//
// Opening a large structure makes tens of thousands of component objects at
// once. Taken one by one from the heap, every new page they fill is a page
// fault of its own, and those faults were most of what an open cost. The
// pool's large blocks start on a huge page boundary and are advised to the
// kernel for huge pages: one fault then brings 2 MiB.
//
// A class's first block is small (64 KiB), for sessions that hold few
// objects; the next ones are 2, 4, then 8 MiB. A block whose slots are all
// free again goes back to the heap, but for one kept for the next objects.
// Thread safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

class QORPLMObjectPool {
 public:
  // Slots for objects of size bytes, aligned to 16 bytes.
  explicit QORPLMObjectPool(size_t size) noexcept;
  // Once every object of the pool went: gives back the block kept.
  ~QORPLMObjectPool();
  QORPLMObjectPool(const QORPLMObjectPool&) = delete;
  QORPLMObjectPool& operator=(const QORPLMObjectPool&) = delete;

  // A slot of the pool's size; std::bad_alloc when no block can be had.
  void* Allocate();
  // Gives back a slot of this pool (null: nothing).
  static void Free(void* object) noexcept;

  // What the pool holds: blocks, and slots in use.
  struct Counts {
    size_t blocks = 0;
    size_t live = 0;
  };
  Counts GetCounts() const;

  static constexpr size_t kFirstBlockBytes = size_t{64} << 10;
  static constexpr size_t kSecondBlockBytes = size_t{2} << 20;
  static constexpr size_t kLargestBlockBytes = size_t{8} << 20;
  static constexpr size_t kHugePageBytes = size_t{2} << 20;

 private:
  struct Block;
  struct FreeSlot {
    FreeSlot* next;
  };

  Block* NewBlock();
  void Link(Block& block) noexcept;
  void Unlink(Block& block) noexcept;
  void Release(Block& block) noexcept;

  const size_t stride_;  // from one slot to the next: the block's address, then the object
  mutable std::mutex mutex_;
  Block* withRoom_ = nullptr;  // blocks with a free or unused slot
  Block* spare_ = nullptr;     // a block with no object, kept
  size_t blocks_ = 0;
  size_t live_ = 0;
  size_t nextBlockBytes_ = kFirstBlockBytes;
};

// Declares a class's own operator new and delete over a pool of its own
// (the class is final: every object of it has its size).
// Under AddressSanitizer each object keeps a heap block of its own, so that
// the leak checker still finds a component that was never let go.
#if defined(__SANITIZE_ADDRESS__)
#define QOR_PLM_POOLED_CLASS(Class)
#define QOR_PLM_POOLED_CLASS_DEFINE(Class)
#else
#define QOR_PLM_POOLED_CLASS(Class)                                                      \
 public:                                                                                 \
  static void* operator new(std::size_t size);                                           \
  static void operator delete(void* object) noexcept { QORPLMObjectPool::Free(object); } \
                                                                                         \
 private:

#define QOR_PLM_POOLED_CLASS_DEFINE(Class)                                   \
  static_assert(alignof(Class) <= 16, "pool slots are aligned to 16 bytes"); \
  void* Class::operator new(std::size_t size) {                              \
    /* Never destroyed: objects may be let go after static destruction. */   \
    static QORPLMObjectPool* pool = new QORPLMObjectPool(sizeof(Class));     \
    if (size != sizeof(Class)) throw std::bad_alloc();                       \
    return pool->Allocate();                                                 \
  }
#endif
