#include "tests/alloc/failing_new.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__GLIBC__)
#include <dlfcn.h>
#include <execinfo.h>
#endif

namespace failing_new {
namespace {

std::atomic<bool> armed{false};
std::atomic<uint64_t> counted{0};
std::atomic<uint64_t> failAt{0};
std::atomic<bool> failed{false};
std::atomic<int64_t> live{0};
std::atomic<bool> inStandIn{false};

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

// Whether this allocation is the one to fail.
bool Refuse() {
  if (!armed.load()) return false;
  const uint64_t n = counted.fetch_add(1) + 1;
  if (n != failAt.load()) return false;
  failed.store(true);
  inStandIn.store(CalledFromStandIn());
  return true;
}

void* Take(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) live.fetch_add(1);
  return p;
}

void Give(void* p) {
  if (p == nullptr) return;
  live.fetch_sub(1);
  std::free(p);
}

// Over-aligned blocks keep the address malloc gave just before the one handed out.
void* TakeAligned(size_t size, std::align_val_t alignment) {
  const auto align = static_cast<size_t>(alignment);
  void* raw = Take(size + align + sizeof(void*));
  if (raw == nullptr) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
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
  void* p = Refuse() ? nullptr : Take(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* NewAligned(size_t size, std::align_val_t alignment) {
  void* p = Refuse() ? nullptr : TakeAligned(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void Start(uint64_t n) {
#if defined(__GLIBC__)
  void* frame[1];
  ::backtrace(frame, 1);  // loads what backtrace needs before anything is counted
#endif
  counted.store(0);
  failed.store(false);
  inStandIn.store(false);
  failAt.store(n);
}

void Arm() { armed.store(true); }
void Disarm() { armed.store(false); }
uint64_t Counted() { return counted.load(); }
bool Failed() { return failed.load(); }
bool FailedInStandIn() { return inStandIn.load(); }
int64_t Live() { return live.load(); }

}  // namespace failing_new

void* operator new(size_t size) { return failing_new::New(size); }
void* operator new[](size_t size) { return failing_new::New(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return failing_new::Refuse() ? nullptr : failing_new::Take(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return failing_new::Refuse() ? nullptr : failing_new::Take(size);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return failing_new::NewAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return failing_new::NewAligned(size, alignment);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return failing_new::Refuse() ? nullptr : failing_new::TakeAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return failing_new::Refuse() ? nullptr : failing_new::TakeAligned(size, alignment);
}

void operator delete(void* p) noexcept { failing_new::Give(p); }
void operator delete[](void* p) noexcept { failing_new::Give(p); }
void operator delete(void* p, size_t) noexcept { failing_new::Give(p); }
void operator delete[](void* p, size_t) noexcept { failing_new::Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { failing_new::Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { failing_new::Give(p); }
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
