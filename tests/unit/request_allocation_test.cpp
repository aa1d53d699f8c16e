// Audio requests after a handler's first block load allocate nothing, and a
// file's whole life frees all it allocated: every operator new and delete of
// this test program is counted. Under AddressSanitizer, whose own operator
// new the stand-in library keeps using, the tests are skipped (its leak check
// covers the second).
#include "plugin/handlers.h"
#include "driver/channels.h"
#include "driver/requests.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/host_file.h"
#include "tests/unit/hand_filled_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#  define DZ_COUNTS_ALLOCATIONS 0
#else
#  define DZ_COUNTS_ALLOCATIONS 1
#endif

namespace {

std::atomic<uint64_t> allocations{0};
std::atomic<int64_t> live{0};  // allocated and not yet freed

[[maybe_unused]] void* Allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    live.fetch_add(1, std::memory_order_relaxed);
    return p;
  }
  throw std::bad_alloc();
}

[[maybe_unused]] void Free(void* p) {
  if (p == nullptr) return;
  live.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

#if DZ_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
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

// Open, file information, a read, a close, a second open and the disposal:
// the private data, its handler, its blocks and its file object all go.
void WholeLife(const std::u16string& path) {
  FileRef fileRef = 0;
  driver::OpenRequest open(path.c_str(), nullptr);
  ASSERT_EQ(OpenFile(&fileRef, open.data()), Result::NoError);
  auto* privateData = static_cast<ImporterPrivateData*>(open.privateData());
  driver::FileInfoRequest info(privateData, std::nullopt);
  ASSERT_EQ(GetFileInfo(info.data()), Result::NoError);
  ChannelBuffers buffers(2, 100);
  ImportAudioRequest request(0, 100, buffers.pointers(), privateData);
  ASSERT_EQ(ImportAudio(nullptr, 0, request.record()), Result::NoError);
  ASSERT_EQ(CloseFile(&fileRef, privateData), Result::NoError);
  driver::OpenRequest again(path.c_str(), privateData);
  ASSERT_EQ(OpenFile(&fileRef, again.data()), Result::NoError);
  ASSERT_EQ(DisposePrivateData(&fileRef, privateData), Result::NoError);
}

TEST(RequestAllocation, AFilesWholeLifeFreesAllItAllocated) {
  if (!DZ_COUNTS_ALLOCATIONS) GTEST_SKIP() << "operator new is the sanitizer's";
  fixtures::TempDir dir;
  const auto path = dir / "stereo.aif";
  fixtures::WriteFile(path, fixtures::SimpleAiff(2, 16, 44100.0, fixtures::Bytes(4 * 300, 0x21)));
  const std::u16string hostPath = fixtures::HostPath(path);
  WholeLife(hostPath);  // the stand-in's tables grow once, and keep their room
  const int64_t before = live.load();
  WholeLife(hostPath);
  EXPECT_EQ(live.load(), before) << "a file's life leaves memory behind";
}

}  // namespace
