#include "QORPLMObjectPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QOR_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QOR_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QOR_POOL_POISON(p, n) ((void)(p), (void)(n))
#define QOR_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Before each object, its block; objects are aligned to 16 bytes at most.
constexpr size_t kHeader = 16;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

struct QORPLMObjectPool::Block {
  QORPLMObjectPool* pool;
  Block* prev = nullptr;  // among the pool's blocks with room
  Block* next = nullptr;
  bool listed = false;
  FreeSlot* freeSlots = nullptr;  // slots given back
  char* unused;                   // the first slot never handed out
  char* end;                      // past the last whole slot
  size_t live = 0;
  size_t bytes;
};

QORPLMObjectPool::QORPLMObjectPool(size_t size) noexcept : stride_(RoundUp(kHeader + size, kHeader)) {}

QORPLMObjectPool::~QORPLMObjectPool() {
  if (spare_) Release(*spare_);
}

QORPLMObjectPool::Counts QORPLMObjectPool::GetCounts() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return {blocks_, live_};
}

void QORPLMObjectPool::Link(Block& block) noexcept {
  if (block.listed) return;
  block.prev = nullptr;
  block.next = withRoom_;
  if (withRoom_) withRoom_->prev = &block;
  withRoom_ = &block;
  block.listed = true;
}

void QORPLMObjectPool::Unlink(Block& block) noexcept {
  if (!block.listed) return;
  if (block.prev)
    block.prev->next = block.next;
  else
    withRoom_ = block.next;
  if (block.next) block.next->prev = block.prev;
  block.prev = block.next = nullptr;
  block.listed = false;
}

QORPLMObjectPool::Block* QORPLMObjectPool::NewBlock() {
  const size_t firstSlot = RoundUp(sizeof(Block), kHeader);
  // A block holds at least one slot, whatever the object's size.
  const size_t slotBytes = std::max(nextBlockBytes_, stride_);
  // Large blocks put their slots on a huge page boundary, so that the kernel
  // can back them with huge pages.
  const bool huge = slotBytes >= kHugePageBytes;
  const size_t bytes = firstSlot + slotBytes + (huge ? kHugePageBytes : 0);
  void* memory = ::operator new(bytes);
  Block* block = new (memory) Block{};
  block->pool = this;
  block->bytes = bytes;
  // Slots start on a 16-byte boundary: operator new gives at least that.
  char* slots = static_cast<char*>(memory) + firstSlot;
  if (huge) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(slots);
    slots += ((at + kHugePageBytes - 1) & ~(kHugePageBytes - 1)) - at;
    // Advice only: without it the pages are ordinary ones.
    madvise(slots, slotBytes, MADV_HUGEPAGE);
  }
  block->unused = slots;
  block->end = slots + slotBytes / stride_ * stride_;
  QOR_POOL_POISON(block->unused, block->end - block->unused);
  ++blocks_;
  nextBlockBytes_ = std::clamp(nextBlockBytes_ * 2, kSecondBlockBytes, kLargestBlockBytes);
  return block;
}

void* QORPLMObjectPool::Allocate() {
  const std::lock_guard<std::mutex> lock(mutex_);
  Block* block = withRoom_;
  if (!block) {
    block = NewBlock();
    Link(*block);
  }
  if (block == spare_) spare_ = nullptr;
  char* slot;
  if (block->freeSlots) {
    slot = reinterpret_cast<char*>(block->freeSlots) - kHeader;
    QOR_POOL_UNPOISON(slot, stride_);
    block->freeSlots = block->freeSlots->next;
  } else {
    slot = block->unused;
    block->unused += stride_;
    QOR_POOL_UNPOISON(slot, stride_);
  }
  if (!block->freeSlots && block->unused == block->end) Unlink(*block);
  *reinterpret_cast<Block**>(slot) = block;
  ++block->live;
  ++live_;
  return slot + kHeader;
}

void QORPLMObjectPool::Free(void* object) noexcept {
  if (!object) return;
  char* const slot = static_cast<char*>(object) - kHeader;
  Block* block = *reinterpret_cast<Block**>(slot);
  QORPLMObjectPool& pool = *block->pool;
  const std::lock_guard<std::mutex> lock(pool.mutex_);
  auto* freed = static_cast<FreeSlot*>(object);
  freed->next = block->freeSlots;
  block->freeSlots = freed;
  QOR_POOL_POISON(slot, pool.stride_);
  --block->live;
  --pool.live_;
  pool.Link(*block);
  if (block->live != 0) return;
  // Empty: kept as the spare, or given back when there is one already.
  if (!pool.spare_) {
    pool.spare_ = block;
    return;
  }
  pool.Release(*block);
}

void QORPLMObjectPool::Release(Block& block) noexcept {
  Unlink(block);
  if (spare_ == &block) spare_ = nullptr;
  --blocks_;
  QOR_POOL_UNPOISON(&block, block.bytes);
  block.~Block();
  ::operator delete(static_cast<void*>(&block));
}
