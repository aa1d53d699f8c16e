#include "tools/hvxhost/scan/workers.h"

namespace hvxhost {

// No fork here: one item after another.
void RunInWorkers(const ParallelWork& work) { RunInProcess(work); }

}  // namespace hvxhost
