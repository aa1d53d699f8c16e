/*
 * Chooses at least one worker, even where the hardware count is unknown (0), and runs work
 * serially.
 */
#include "tools/hvxhost/scan/workers.h"

#include <algorithm>
#include <thread>

namespace hvxhost {

unsigned DefaultWorkers() { return std::max(1u, std::thread::hardware_concurrency()); }

void RunInProcess(const ParallelWork& work) {
  for (size_t i = 0; i < work.count; ++i) work.collect(i, work.run(i));
}

}  // namespace hvxhost
