/*
 * Checks that RunInWorkers answers for each item once, through collect with its text or through
 * lost with a reason, whatever becomes of the worker that had it. On POSIX systems run is called
 * in a worker process, so it can die without taking the test along, and what it changes in memory
 * is not seen here; its text is what comes back. The callbacks work in the calling process and may
 * fill local vectors by index. The last test goes one process deeper and kills the process that
 * started the workers.
 */
#include "tools/hvxhost/batch/workers.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#  include <signal.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using hvxhost::ParallelWork;

// The three vectors run in step, one slot per item. times counts the answers of both kinds, so 0
// tells of an item forgotten and 2 of one answered twice.
struct Outcome {
  std::vector<std::string> results;
  std::vector<int> times;
  std::vector<std::string> lost;
};

Outcome RunAll(size_t count, unsigned workers, std::function<std::string(size_t)> run) {
  Outcome outcome;
  // Sized before the work starts, since the callbacks write by index, in whatever order the
  // answers come.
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
      // The lengths run from 0 to 96 x's before the number, so answers rarely end at the same
      // place in a buffer; item 98 answers with one x and 9604.
      const Outcome outcome = RunAll(count, workers, [](size_t i) {
        return std::string(i % 97, 'x') + std::to_string(i * i);  // lines of many lengths
      });
      // With a count of 0 there is nothing to compare: the check is that the call returns at all.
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
    // Two ways to fail: abort ends the worker by a signal, while an exception ends it with status
    // 1. The reason given to lost must tell them apart.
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

TEST(Workers, AnItemPastTheLimitIsLostAsTimedOutAndTheRestGoOn) {
  for (unsigned workers : {1u, 3u}) {
    // Built by hand because RunAll sets no limit. With a single worker, the items left when the
    // stuck one is ended need another worker in its place.
    ParallelWork work;
    std::vector<std::string> results(12), lost(12);
    work.count = 12;
    work.workers = workers;
    work.limit = std::chrono::milliseconds(300);
    work.run = [](size_t i) -> std::string {
      if (i == 4) ::pause();  // never answers
      return std::to_string(i);
    };
    work.collect = [&](size_t i, std::string text) { results[i] = std::move(text); };
    work.lost = [&](size_t i, std::string why) { lost[i] = std::move(why); };
    hvxhost::RunInWorkers(work);
    for (size_t i = 0; i < 12; ++i) {
      if (i == 4) {
        EXPECT_EQ(lost[i], "timed out after 300 ms (the worker reading it was ended)");
      } else {
        EXPECT_EQ(results[i], std::to_string(i)) << i << ", " << workers << " workers";
      }
    }
  }
}

// Whether the process has ended (a zombie not yet reaped by its new parent
// counts as ended).
bool Ended(pid_t pid) {
  // The line reads like "12 (name) S 1 ...". The name may itself hold spaces and parentheses, so
  // the state letter is looked for two places after the last ')'.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // Without such a file, as on a system with no /proc, signal 0 asks whether the process exists
  // and sends nothing.
  if (!std::getline(stat, line)) return ::kill(pid, 0) != 0;
  const size_t state = line.rfind(')') + 2;
  return state < line.size() && (line[state] == 'Z' || line[state] == 'X');
}

TEST(Workers, WorkersEndWithTheProcessThatStartedThem) {
  // The workers are grandchildren of the test, which cannot learn their process numbers from fork;
  // they send them through this pipe.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t scanner = ::fork();
  ASSERT_GE(scanner, 0);
  if (scanner == 0) {
    ::close(fds[0]);
    ParallelWork work;
    work.count = 2;
    work.workers = 2;
    work.run = [&](size_t) -> std::string {
      // Number and newline go out in one short write, which a pipe keeps whole, so the two
      // workers' lines cannot mix.
      const std::string pid = std::to_string(::getpid()) + "\n";
      (void)!::write(fds[1], pid.data(), pid.size());
      ::pause();
      return "";
    };
    work.collect = work.lost = [](size_t, std::string) {};
    hvxhost::RunInWorkers(work);
    ::_exit(0);
  }
  ::close(fds[1]);
  // The write end was closed just above. Had the test kept it open, the loop below would never see
  // the end of the pipe if the workers died before answering, and would wait for ever.
  FILE* in = ::fdopen(fds[0], "r");
  std::vector<pid_t> workers;
  long pid = 0;
  while (workers.size() < 2 && std::fscanf(in, "%ld", &pid) == 1)
    workers.push_back(static_cast<pid_t>(pid));
  std::fclose(in);
  ASSERT_EQ(workers.size(), 2u);
  // Killed as hard as a process can be: it has no chance to end its workers.
  ::kill(scanner, SIGKILL);
  ::waitpid(scanner, nullptr, 0);
  for (const pid_t worker : workers) {
    // Looks every 10 ms, up to 500 times: the workers get about 5 seconds to notice that their
    // parent is gone.
    for (int wait = 0; wait < 500 && !Ended(worker); ++wait) ::usleep(10000);
    EXPECT_TRUE(Ended(worker)) << "worker " << worker << " outlived the scan";
    if (!Ended(worker)) ::kill(worker, SIGKILL);  // it would hold the test's output open
  }
}
#endif

}  // namespace
