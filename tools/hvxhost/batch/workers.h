// Work spread over processes: item i of `count` is done by `run(i)` in one of
// `workers` child processes, and its result, one line of text, reaches
// `collect(i, line)` in the calling process in the order items finish. Each
// worker is a process of its own because a host's file service and the
// plug-in's per-process state are then never shared between threads; a
// worker that dies takes only the item it was on with it (`lost`), and a new
// one goes on with the rest; so does a worker that spends longer than `limit`
// on one item, which is ended. Workers end with the calling process, however
// it ends. For one worker the items are done one after another in the
// calling process when there is no limit.
// Where processes cannot be forked (Windows), a worker is this program
// started again with `workerArguments`: every item's line `describe(i)` is
// put in memory shared with the workers, from which each takes the next
// item, as a forked worker does, and answers it in ServeWork, into that
// memory too.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hvxhost {

// Workers started before their items are all known, where a worker is a
// program started again, which takes long (Windows): while the caller still
// finds its items, workers are started as enough are found to keep them
// busy, and RunInWorkers gives them the items. Where workers are forked, it
// starts none. One that is given no item ends.
class EarlyWorkers {
 public:
  EarlyWorkers(const std::vector<std::string>& workerArguments, unsigned workers);
  ~EarlyWorkers();
  EarlyWorkers(const EarlyWorkers&) = delete;
  EarlyWorkers& operator=(const EarlyWorkers&) = delete;

  // `found` items are known so far.
  void Found(size_t found);

  struct Started;  // the workers started, for RunInWorkers
  Started* started() const { return started_.get(); }

 private:
  std::unique_ptr<Started> started_;
};

struct ParallelWork {
  size_t count = 0;
  unsigned workers = 1;
  std::function<std::string(size_t)> run;  // no newline in the answer
  std::function<void(size_t, std::string)> collect;
  std::function<void(size_t, std::string)> lost;  // the item and why
  std::chrono::milliseconds limit{0};             // per item; 0: none
  std::vector<std::string> workerArguments;
  std::function<std::string(size_t)> describe;  // no newline in the line
  EarlyWorkers* early = nullptr;                // workers started already
};

// A worker's side, where workers are programs: it is told on standard input
// where the shared items are, and answers each item it takes in the memory
// it shares with the calling process, until none is left. (Elsewhere each
// line of standard input is an item.)
void ServeWork(const std::function<std::string(const std::string&)>& run);

// "timed out after 60 s": why an item that took too long was lost.
std::string TimedOutText(std::chrono::milliseconds limit);

void RunInWorkers(const ParallelWork& work);
// One item after another, in the calling process.
void RunInProcess(const ParallelWork& work);

// The cores the system offers, at least 1.
unsigned DefaultWorkers();

}  // namespace hvxhost
