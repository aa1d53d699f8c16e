#include "tools/hvxhost/scan/workers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using hvxhost::ParallelWork;

struct Outcome {
  std::vector<std::string> results;
  std::vector<int> times;
  std::vector<std::string> lost;
};

Outcome RunAll(size_t count, unsigned workers, std::function<std::string(size_t)> run) {
  Outcome outcome;
  outcome.results.resize(count);
  outcome.times.resize(count);
  outcome.lost.resize(count);
  ParallelWork work;
  work.count = count;
  work.workers = workers;
  work.run = std::move(run);
  work.collect = [&](size_t i, std::string text) {
    outcome.results[i] = std::move(text);
    ++outcome.times[i];
  };
  work.lost = [&](size_t i, std::string why) {
    outcome.lost[i] = std::move(why);
    ++outcome.times[i];
  };
  hvxhost::RunInWorkers(work);
  return outcome;
}

TEST(Workers, EveryItemAnsweredOnceWhateverTheWorkerCount) {
  for (unsigned workers : {1u, 3u, 8u}) {
    for (size_t count : {size_t{0}, size_t{1}, size_t{500}}) {
      const Outcome outcome = RunAll(count, workers, [](size_t i) {
        return std::string(i % 97, 'x') + std::to_string(i * i);  // lines of many lengths
      });
      for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(outcome.times[i], 1) << i << " of " << count << ", " << workers << " workers";
        EXPECT_EQ(outcome.results[i], std::string(i % 97, 'x') + std::to_string(i * i));
      }
    }
  }
}

#ifndef _WIN32
TEST(Workers, AWorkerThatDiesLosesOnlyItsItem) {
  const Outcome outcome = RunAll(60, 4, [](size_t i) -> std::string {
    if (i == 7 || i == 41) std::abort();
    if (i == 20) throw std::runtime_error("refused");
    return std::to_string(i);
  });
  for (size_t i = 0; i < 60; ++i) {
    ASSERT_EQ(outcome.times[i], 1) << i;
    if (i == 7 || i == 41) {
      EXPECT_NE(outcome.lost[i].find("died of signal"), std::string::npos) << outcome.lost[i];
    } else if (i == 20) {
      EXPECT_NE(outcome.lost[i].find("stopped with status 1"), std::string::npos)
          << outcome.lost[i];
    } else {
      EXPECT_EQ(outcome.results[i], std::to_string(i));
    }
  }
}
#endif

}  // namespace
