// The benchmarks of a run as a list, registered again for every round.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct BenchmarkEntry {
  std::string name;
  std::function<void(benchmark::State&)> run;
};
using BenchmarkList = std::vector<BenchmarkEntry>;

// `fn(state, args...)` under `name`; references go in as std::ref.
template <typename Fn, typename... Args>
void Add(BenchmarkList& list, std::string name, Fn fn, Args... args) {
  list.push_back({std::move(name), [=](benchmark::State& state) { fn(state, args...); }});
}

// Every benchmark is timed by the wall clock: file reads count.
inline void RegisterAll(const BenchmarkList& list) {
  for (const BenchmarkEntry& entry : list) {
    benchmark::RegisterBenchmark(entry.name.c_str(), entry.run)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace bench
