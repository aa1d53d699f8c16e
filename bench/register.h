// Every benchmark is timed by the wall clock: file reads count.
#pragma once

#include <benchmark/benchmark.h>
#include <string>

namespace bench {

template <typename... Args>
void Register(const std::string& name, Args&&... args) {
  benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
