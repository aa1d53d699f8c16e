// The conversions alone, at every SIMD level that runs here: one block of
// stored samples converted as the frames of one channel, and its frames
// converted straight into the delivered channels' buffers, both from and to
// memory in the cache.
#pragma once

#include "bench/bench_files.h"
#include "bench/register.h"
#include "bench/results.h"

#include <memory>
#include <vector>

namespace bench {

struct KernelData;

// The blocks and buffers of every format, made before timing starts.
class KernelBenchmarks {
 public:
  explicit KernelBenchmarks(const std::vector<Format>& formats);
  ~KernelBenchmarks();
  KernelBenchmarks(const KernelBenchmarks&) = delete;
  KernelBenchmarks& operator=(const KernelBenchmarks&) = delete;

  // Adds "kernel/<key>/<level>/decode" and ".../convert".
  void Add(BenchmarkList& list);
  void PrintSummary(const Results& results) const;

 private:
  std::vector<std::unique_ptr<KernelData>> data_;
};

}  // namespace bench
