// Audio requests after a handler's first block load allocate nothing: every
// operator new of this test program is counted. Under AddressSanitizer, whose
// own operator new the stand-in library keeps using, the test is skipped.
#include "plugin/handlers.h"
#include "driver/channels.h"
#include "driver/records.h"
#include "tests/unit/hand_filled_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define DZ_COUNTS_ALLOCATIONS 0
#else
#define DZ_COUNTS_ALLOCATIONS 1
#endif

namespace {

std::atomic<uint64_t> allocations{0};

[[maybe_unused]] void* Allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

#if DZ_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using driver::ChannelBuffers;
using driver::ImportAudioRequest;

TEST(RequestAllocation, OnlyTheFirstBlockLoadAllocates) {
  if (!DZ_COUNTS_ALLOCATIONS) GTEST_SKIP() << "operator new is the sanitizer's";
  unit::HandFilledFile file(2, SampleType::Int24BE, 3, std::vector<uint8_t>(6 * 20000, 0x42));
  ChannelBuffers buffers(2, 7000);
  ImportAudioRequest first(0, 10, buffers.pointers(), &file.privateData());
  ASSERT_EQ(ImportAudio(nullptr, 0, first.record()), Result::NoError);

  const uint64_t before = allocations.load();
  // Across blocks, backwards, past the end, sequentially.
  for (int64_t start : {int64_t{5000}, int64_t{100}, int64_t{19990}, int64_t{-1}, int64_t{20000}}) {
    ImportAudioRequest request(start, 7000, buffers.pointers(), &file.privateData());
    ASSERT_EQ(ImportAudio(nullptr, 0, request.record()), Result::NoError) << start;
  }
  for (int i = 0; i < 4; ++i) {
    ImportAudioRequest request(0, 7000, buffers.pointers(), &file.privateData());
    ASSERT_EQ(ReadSequentialAudio(nullptr, 0, request.record()), Result::NoError);
  }
  EXPECT_EQ(allocations.load(), before);
}

}  // namespace
