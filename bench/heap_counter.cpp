/*
 * Replaces the global operator new and delete so that blocks come from malloc or posix_memalign
 * and are tallied in three process-wide atomics. Counted adds a block and raises the peak; Release
 * subtracts it before freeing. Both use malloc_usable_size, so the total balances without a size
 * stored per block. HeapPeakScope notes the totals at its start and restarts the one shared peak,
 * which also restarts it for a scope already open.
 */
#include "bench/heap_counter.h"

#include <malloc.h>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> inUse{0};
std::atomic<int64_t> peak{0};
std::atomic<int64_t> allocations{0};

void* Counted(void* p) {
  if (p == nullptr) return nullptr;
  // fetch_add answers the total before the addition, so the size is added again to get the total
  // with this block.
  const int64_t now = inUse.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                      static_cast<int64_t>(malloc_usable_size(p));
  int64_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`. With now = 500 and seen = 300, another thread storing 600
  // ends the loop and 600 stays.
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  allocations.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  // The size has to be read while the block is still allocated, so this precedes free.
  inUse.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}

void* Allocate(std::size_t size) {
  // malloc(0) may answer null, which would pass for running out of memory here.
  void* p = Counted(std::malloc(size == 0 ? 1 : size));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  const auto alignment = static_cast<std::size_t>(align);
  void* p = nullptr;
  // posix_memalign rejects alignments below a pointer's size, so with 8-byte pointers a request
  // for 4 becomes 8.
  if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment,
                     size == 0 ? 1 : size) != 0) {
    throw std::bad_alloc();
  }
  return Counted(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
// free takes blocks from malloc and posix_memalign alike, so the size and alignment arguments
// below go unused.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

namespace bench {

int64_t HeapBytesInUse() { return inUse.load(); }
int64_t HeapAllocations() { return allocations.load(); }

HeapPeakScope::HeapPeakScope() : startBytes_(inUse.load()), startAllocations_(allocations.load()) {
  peak.store(startBytes_);
}

int64_t HeapPeakScope::PeakAboveStart() const { return peak.load() - startBytes_; }
int64_t HeapPeakScope::Allocations() const { return allocations.load() - startAllocations_; }

}  // namespace bench
