// The figures a reader wants from a run: throughput per file kind, the
// plug-in's ratios to libsndfile and to bare reading, and the goals.
#pragma once

#include "bench/read_benchmarks.h"
#include "bench/results.h"

#include <memory>
#include <vector>

namespace bench {

void PrintReadSummary(const Results& results, const std::vector<std::unique_ptr<FileBench>>& files);
void PrintTrimSummary(const Results& results);

}  // namespace bench
