/*
 * Holds the fallback that needs no worker process, plus the default worker count and timeout
 * wording.
 */
#include "tools/hvxhost/batch/workers.h"

#include <algorithm>
#include <thread>

namespace hvxhost {

// hardware_concurrency may return 0 when the count is unknown.
unsigned DefaultWorkers() { return std::max(1u, std::thread::hardware_concurrency()); }

std::string TimedOutText(std::chrono::milliseconds limit) {
  const auto count = limit.count();
  // 2000 gives "2 s", 1500 "1500 ms".
  return "timed out after " +
         (count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms") +
         " (the worker reading it was ended)";
}

void RunInProcess(const ParallelWork& work) {
  // An exception from run ends the loop; lost is not called.
  for (size_t i = 0; i < work.count; ++i) work.collect(i, work.run(i));
}

}  // namespace hvxhost
