/*
 * Routes the program's global operator new and delete through a few shared steps: Refuse decides
 * whether a request fails, Take or TakeAligned gets the memory, and Give or GiveAligned releases
 * it. Blocks come from malloc, or from pages of their own while both fencing and arming are on;
 * each kind is noted in its own table and looked up by address on delete, so the switches may
 * change in between. The shared state needs no run-time construction, so allocations made before
 * main work too.
 */
#include "tests/alloc/failing_new.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__GLIBC__)
#  include <dlfcn.h>
#  include <execinfo.h>
#endif
#if defined(_WIN32)
#  include <windows.h>
#else
#  include <sys/mman.h>
#  include <unistd.h>
#endif

namespace failing_new {
namespace {

std::atomic<bool> armed{false};
std::atomic<uint64_t> counted{0};
std::atomic<uint64_t> failAt{0};
std::atomic<bool> failed{false};
std::atomic<int64_t> live{0};
std::atomic<bool> inStandIn{false};
std::atomic<uint64_t> largest{0};
std::atomic<bool> fenced{false};

constexpr uint64_t kRefusedAbove = uint64_t{1} << 30;

// Takes up to 24 stack frames, skips its own, and asks dladdr which loaded object holds each
// address. A caller deeper than the captured frames goes unnoticed, and without glibc the answer
// is false.
bool CalledFromStandIn() {
#if defined(__GLIBC__)
  void* frames[24];
  const int count = ::backtrace(frames, 24);
  for (int i = 1; i < count; ++i) {
    Dl_info info;
    if (::dladdr(frames[i], &info) != 0 && info.dli_fname != nullptr &&
        std::strstr(info.dli_fname, "libhostsim") != nullptr) {
      return true;
    }
  }
#endif
  return false;
}

// Whether this allocation of `size` bytes is to fail.
bool Refuse(size_t size) {
  if (!armed.load()) return false;
  // The size is noted before either refusal, so Largest includes requests that were turned down. A
  // failed exchange reloads seen, which ends the loop once another thread has stored a larger
  // size.
  uint64_t seen = largest.load();
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
  if (size > kRefusedAbove) return true;
  // Numbers start at 1, so a failAt of 0 matches none. The match is exact: with failAt 3 the third
  // request fails and the fourth goes through. Requests above the limit never get here and use up
  // no number.
  const uint64_t n = counted.fetch_add(1) + 1;
  if (n != failAt.load()) return false;
  failed.store(true);
  inStandIn.store(CalledFromStandIn());
  return true;
}

// The blocks this operator new handed out and not yet freed: an open-addressed
// table, so that keeping it allocates nothing. A block another module
// allocated (a Windows DLL has its own operator new) is freed without being
// counted.
constexpr size_t kSlots = size_t{1} << 18;
void* slots[kSlots];
std::atomic_flag slotsBusy = ATOMIC_FLAG_INIT;

// Drops the low four address bits, multiplies to spread the rest and keeps the top 18 bits, an
// index from 0 to 262143. The 18 here must stay equal to the shift in kSlots.
size_t SlotOf(const void* p) {
  return (reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> (64 - 18);
}

// Linear probing puts p in the first empty slot from its home, wrapping at the end. Only an empty
// slot stops the loop, so the table must never fill up.
void Remember(void* p) {
  while (slotsBusy.test_and_set(std::memory_order_acquire)) {
  }
  size_t i = SlotOf(p);
  while (slots[i] != nullptr) i = (i + 1) % kSlots;
  slots[i] = p;
  slotsBusy.clear(std::memory_order_release);
  live.fetch_add(1);
}

void Forget(void* p) {
  while (slotsBusy.test_and_set(std::memory_order_acquire)) {
  }
  size_t i = SlotOf(p);
  while (slots[i] != nullptr && slots[i] != p) i = (i + 1) % kSlots;
  const bool found = slots[i] == p;
  if (found) {
    // Backward-shift deletion keeps every other block findable.
    size_t hole = i;
    for (size_t j = (i + 1) % kSlots; slots[j] != nullptr; j = (j + 1) % kSlots) {
      const size_t home = SlotOf(slots[j]);
      // A block may move into the hole unless its home lies after the hole and no later than j,
      // counted with wrap-around; moved then, it would sit before its home and no search would
      // reach it. With the hole at 5 and a block at 7, a home of 5 lets it move and a home of 6
      // keeps it.
      const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
      if (movable) {
        slots[hole] = slots[j];
        hole = j;
      }
    }
    slots[hole] = nullptr;
  }
  slotsBusy.clear(std::memory_order_release);
  if (found) live.fetch_sub(1);
}

// Fenced blocks: each in pages of its own, its end against a page that
// cannot be touched. Few live at once; they are found by a search.
struct FencedBlock {
  void* p;
  void* pages;
  size_t span;
};
constexpr size_t kFencedSlots = 4096;
FencedBlock fencedBlocks[kFencedSlots];
std::atomic_flag fencedBusy = ATOMIC_FLAG_INIT;
std::atomic<int64_t> fencedLive{0};

size_t PageSize() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<size_t>(::sysconf(_SC_PAGESIZE));
#endif
}

void* TakeFenced(size_t size) {
  const size_t page = PageSize();
  // Rounds up to whole pages and adds one as the barrier. With 4096-byte pages, 100 bytes give a
  // span of 8192 and a block starting 3996 bytes in, ending right at the barrier. A size of 0 gets
  // the barrier page alone.
  const size_t span = (size + page - 1) / page * page + page;
#if defined(_WIN32)
  void* pages = ::VirtualAlloc(nullptr, span, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  DWORD old = 0;
  if (pages == nullptr) return nullptr;
  if (!::VirtualProtect(static_cast<char*>(pages) + span - page, page, PAGE_NOACCESS, &old)) {
    ::VirtualFree(pages, 0, MEM_RELEASE);
    return nullptr;
  }
#else
  void* pages = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return nullptr;
  if (::mprotect(static_cast<char*>(pages) + span - page, page, PROT_NONE) != 0) {
    ::munmap(pages, span);
    return nullptr;
  }
#endif
  void* p = static_cast<char*>(pages) + span - page - size;
  while (fencedBusy.test_and_set(std::memory_order_acquire)) {
  }
  size_t i = 0;
  while (i < kFencedSlots && fencedBlocks[i].p != nullptr) ++i;
  if (i < kFencedSlots) fencedBlocks[i] = {p, pages, span};
  fencedBusy.clear(std::memory_order_release);
  if (i == kFencedSlots) std::abort();  // more fenced blocks at once than any test makes
  fencedLive.fetch_add(1);
  live.fetch_add(1);
  return p;
}

// Whether `p` was fenced; if so, its pages are given back.
bool GiveFenced(void* p) {
  if (fencedLive.load() == 0) return false;
  while (fencedBusy.test_and_set(std::memory_order_acquire)) {
  }
  FencedBlock block{};
  for (FencedBlock& slot : fencedBlocks) {
    if (slot.p == p) {
      block = slot;
      // The entry is cleared before the pages go back, because once unmapped the address could
      // return as another thread's block and be confused with this one.
      slot = {};
      break;
    }
  }
  fencedBusy.clear(std::memory_order_release);
  if (block.p == nullptr) return false;
#if defined(_WIN32)
  ::VirtualFree(block.pages, 0, MEM_RELEASE);
#else
  ::munmap(block.pages, block.span);
#endif
  fencedLive.fetch_sub(1);
  live.fetch_sub(1);
  return true;
}

void* Take(size_t size) {
  if (fenced.load() && armed.load()) return TakeFenced(size);
  // malloc(0) may answer null, which New would take for a failure, so an empty request asks for
  // one byte.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) Remember(p);
  return p;
}

void Give(void* p) {
  if (p == nullptr || GiveFenced(p)) return;
  // Forget comes before free: once freed, the address may be handed to another thread, which would
  // note it while the old entry still stood.
  Forget(p);
  std::free(p);
}

// Over-aligned blocks keep the address malloc gave just before the one handed out.
void* TakeAligned(size_t size, std::align_val_t alignment) {
  const auto align = static_cast<size_t>(alignment);
  void* raw = Take(size + align + sizeof(void*));
  if (raw == nullptr) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
  // Rounds up by masking, which relies on the alignment being a power of two. With 8-byte
  // pointers, raw at 0x1000 and alignment 64, start is 0x1008, the block goes to 0x1040 and the
  // saved address to 0x1038.
  const uintptr_t aligned = (start + align - 1) & ~(uintptr_t{align} - 1);
  std::memcpy(reinterpret_cast<void*>(aligned - sizeof(void*)), &raw, sizeof raw);
  return reinterpret_cast<void*>(aligned);
}

void GiveAligned(void* p) {
  if (p == nullptr) return;
  void* raw;
  std::memcpy(&raw, static_cast<char*>(p) - sizeof(void*), sizeof raw);
  Give(raw);
}

void* New(size_t size) {
  void* p = Refuse(size) ? nullptr : Take(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* NewAligned(size_t size, std::align_val_t alignment) {
  void* p = Refuse(size) ? nullptr : TakeAligned(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void Start(uint64_t n) {
#if defined(__GLIBC__)
  void* frame[1];
  ::backtrace(frame, 1);  // loads what backtrace needs before anything is counted
#endif
  // Only the tallies and the target are reset; armed, fenced and live keep their values.
  counted.store(0);
  failed.store(false);
  inStandIn.store(false);
  failAt.store(n);
  largest.store(0);
}

void Arm() { armed.store(true); }
void Disarm() { armed.store(false); }
uint64_t Counted() { return counted.load(); }
bool Failed() { return failed.load(); }
bool FailedInStandIn() { return inStandIn.load(); }
int64_t Live() { return live.load(); }
uint64_t Largest() { return largest.load(); }
void Fence(bool on) { fenced.store(on); }

}  // namespace failing_new

void* operator new(size_t size) { return failing_new::New(size); }
void* operator new[](size_t size) { return failing_new::New(size); }
// The nothrow forms count in the same way but answer null where the others throw.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return failing_new::Refuse(size) ? nullptr : failing_new::Take(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return failing_new::Refuse(size) ? nullptr : failing_new::Take(size);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return failing_new::NewAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return failing_new::NewAligned(size, alignment);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return failing_new::Refuse(size) ? nullptr : failing_new::TakeAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return failing_new::Refuse(size) ? nullptr : failing_new::TakeAligned(size, alignment);
}

void operator delete(void* p) noexcept { failing_new::Give(p); }
void operator delete[](void* p) noexcept { failing_new::Give(p); }
void operator delete(void* p, size_t) noexcept { failing_new::Give(p); }
void operator delete[](void* p, size_t) noexcept { failing_new::Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { failing_new::Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { failing_new::Give(p); }
// Aligned blocks need this path because the address handed out is not the one Take returned.
void operator delete(void* p, std::align_val_t) noexcept { failing_new::GiveAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { failing_new::GiveAligned(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { failing_new::GiveAligned(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { failing_new::GiveAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  failing_new::GiveAligned(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  failing_new::GiveAligned(p);
}
