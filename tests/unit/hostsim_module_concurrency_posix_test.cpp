// Modules created, shared, read and released from many threads while a
// resource is hidden and shown again; a table of resources stands for the
// library, as on platforms without resource sections.
#include "host/zut_module.h"
#include "host/zut_resource_table.h"
#include "hostsim/hostsim_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

const unsigned char kBytes[] = {'h', 'o', 's', 't', 's', 'i', 'm'};
const ZUT::ResourceEntry kEntries[] = {{u"DATA", 7, kBytes, sizeof kBytes}};
const ZUT::ResourceTable kTable = {kEntries, 1};

using ModulePtr = ZUT::ObjectPtr<ZUT::Module, ZUT::AtomicValue>;

TEST(HostsimModuleConcurrency, ShareAndReleaseResourcesAcrossThreads) {
  // The end is compared with this count, not with zero, so modules alive before the test do not
  // matter.
  const int32_t liveBefore = hostsim_live_modules();
  ModulePtr shared;
  ASSERT_EQ(ZUT::Module::Create(const_cast<ZUT::ResourceTable*>(&kTable), shared), 0);

  std::atomic<bool> done{false};
  std::thread hider([&] {
    for (int i = 0; !done.load(); ++i) {
      // Alternates between shown for even `i` and hidden for odd.
      hostsim_set_resource_hidden("DATA", 7, i % 2);
      std::this_thread::yield();
    }
  });
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 7; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        ModulePtr own;
        if (ZUT::Module::Create(const_cast<ZUT::ResourceTable*>(&kTable), own) != 0) ++wrong;
        ModulePtr copy = shared;  // shares the count with every other thread's copy
        for (ZUT::Module* module : {own.Get(), copy.Get()}) {
          // A failed Create leaves nothing to ask, and was counted as wrong above.
          if (module == nullptr) continue;
          // Neither accepted answer has size -1, so a load that leaves the size unset counts as
          // wrong.
          int32_t size = -1;
          const void* data = module->LoadResourceData(7, u"DATA", size);
          // Either state may be met, but not a mixture, such as null data with size 7.
          const bool hidden = data == nullptr && size == 0;
          const bool found = data != nullptr && size == static_cast<int32_t>(sizeof kBytes) &&
                             std::memcmp(data, kBytes, sizeof kBytes) == 0;
          if (!hidden && !found) ++wrong;
          // Also called with null when the resource was hidden.
          module->ReleaseResourceData(data);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Set only after the readers are joined, so that hiding goes on for as long as they work.
  done.store(true);
  hider.join();
  // The hider may have stopped after an odd `i`, with the resource still hidden.
  hostsim_set_resource_hidden("DATA", 7, 0);

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(shared.UseCount(), 1) << "every copy gave its share back";
  EXPECT_EQ(hostsim_resources_held(), 0);
  // Gives up the last share, without which the module would still count as live.
  shared.Reset(nullptr);
  EXPECT_EQ(hostsim_live_modules(), liveBefore);
}

}  // namespace
