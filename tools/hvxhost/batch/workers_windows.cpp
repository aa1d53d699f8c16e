#include "tools/hvxhost/batch/workers.h"

#include "tools/hvxhost/batch/worker_process_windows.h"
#include "tools/hvxhost/platform/executable_path.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace hvxhost {

// The workers started early, in a job of their own, which ends them with
// the calling process; those that were given no items end as it closes.
// Each is started by a thread of its own, as starting one takes long.
struct EarlyWorkers::Started {
  Started(const std::vector<std::string>& arguments, unsigned wanted_)
      : commandLine(worker_process::WorkerCommandLine(ExecutablePath().native(), arguments)),
        wanted(wanted_) {}
  ~Started() {
    for (std::thread& thread : starters) thread.join();
  }

  void Start() {
    std::unique_ptr<worker_process::Worker> worker;
    try {
      worker = std::make_unique<worker_process::Worker>(commandLine, job, nothing.handle());
    } catch (const std::exception&) {
      // RunInWorkers starts what is missing, and says what fails.
    }
    {
      std::lock_guard<std::mutex> guard(lock);
      if (worker) workers.push_back(std::move(worker));
      --starting;
    }
    ready.notify_all();
  }
  // One started, once it is; null when none is left.
  std::unique_ptr<worker_process::Worker> Take() {
    std::unique_lock<std::mutex> guard(lock);
    ready.wait(guard, [&] { return !workers.empty() || starting == 0; });
    if (workers.empty()) return nullptr;
    std::unique_ptr<worker_process::Worker> worker = std::move(workers.back());
    workers.pop_back();
    return worker;
  }

  const std::wstring commandLine;
  const unsigned wanted;
  const worker_process::Job job;
  const worker_process::Nothing nothing;
  std::mutex lock;  // `workers` and `starting`
  std::condition_variable ready;
  std::vector<std::unique_ptr<worker_process::Worker>> workers;
  unsigned starting = 0;
  std::vector<std::thread> starters;  // of the calling thread alone
};

namespace {

using Clock = std::chrono::steady_clock;

using namespace worker_process;

std::string HowItEnded(DWORD code) {
  char text[96];
  if (code >= 0xC0000000u) {
    std::snprintf(text, sizeof text, "the worker reading it ended by exception 0x%08lX",
                  static_cast<unsigned long>(code));
  } else {
    std::snprintf(text, sizeof text, "the worker reading it stopped with status %lu",
                  static_cast<unsigned long>(code));
  }
  return text;
}

// What the watchdog sees of a slot: its worker, to end it when its time is
// up, the item it was last seen on and since when.
struct Slot {
  std::mutex lock;
  Worker* worker = nullptr;
  int64_t item = -1;
  Clock::time_point since;
  bool timedOut = false;
};

// How often a slot's thread looks for its worker's answers, when it has not
// ended before.
constexpr DWORD kLookEveryMs = 5;

// What the slots' threads and the watchdog share.
struct Pool {
  Pool(const ParallelWork& work_, std::wstring commandLine_, unsigned count)
      : work(work_),
        commandLine(std::move(commandLine_)),
        items(work_, count),
        running(count),
        slots(count),
        collected(work_.count) {}

  const ParallelWork& work;
  const std::wstring commandLine;
  const Job job;
  const Nothing nothing;
  SharedItems items;
  std::mutex answering;  // collect, lost and `collected` one thread at a time
  std::mutex ending;     // `running`, and the watchdog's wait for it to reach 0
  std::condition_variable ended;
  unsigned running;
  std::vector<Slot> slots;
  std::vector<bool> collected;
  std::exception_ptr failure;
};

// The answers collected; a line that is none is passed over.
void TakeAnswers(Pool& pool, const std::vector<std::string>& lines) {
  std::lock_guard<std::mutex> guard(pool.answering);
  for (const std::string& line : lines) {
    const size_t space = line.find(' ');
    if (space == 0 || space == std::string::npos || line.find_first_not_of("0123456789") != space) {
      continue;
    }
    const size_t index = std::stoull(line.substr(0, space));
    if (index >= pool.work.count || pool.collected[index]) continue;
    pool.collected[index] = true;
    pool.work.collect(index, line.substr(space + 1));
  }
}

// A worker has gone: the item it was on, if any and not answered, is lost.
// One that went between items while items are left (it could not start on
// them) costs the next item, so that workers that cannot work end the run.
void Reap(Pool& pool, unsigned s, Worker& worker) {
  Slot& slot = pool.slots[s];
  bool timedOut = false;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.worker = nullptr;
    slot.item = -1;
    timedOut = slot.timedOut;
  }
  int64_t current = pool.items.current(s).exchange(-1);
  if (current < 0) current = pool.items.next().fetch_add(1);
  if (static_cast<size_t>(current) >= pool.work.count) return;
  const auto index = static_cast<size_t>(current);
  const std::string why = timedOut ? TimedOutText(pool.work.limit) : HowItEnded(worker.ExitCode());
  std::lock_guard<std::mutex> guard(pool.answering);
  if (pool.collected[index]) return;
  pool.collected[index] = true;
  pool.work.lost(index, why);
}

// A slot's thread: its worker's answers are collected until it has gone,
// and it is followed by a new one while items are left.
void DriveSlot(Pool& pool, unsigned s) {
  Slot& slot = pool.slots[s];
  try {
    std::vector<std::string> lines;
    while (static_cast<size_t>(pool.items.next().load()) < pool.work.count) {
      std::unique_ptr<Worker> started =
          pool.work.early != nullptr ? pool.work.early->started()->Take() : nullptr;
      if (!started)
        started = std::make_unique<Worker>(pool.commandLine, pool.job, pool.nothing.handle());
      Worker& worker = *started;
      worker.Tell(pool.items, s);
      {
        std::lock_guard<std::mutex> guard(slot.lock);
        slot.worker = &worker;
        slot.item = -1;
        slot.timedOut = false;
      }
      // What it answered before it ended is in its ring still.
      for (bool ended = false; !ended;) {
        ended = worker.Ended(kLookEveryMs);
        worker.Read(lines);
        TakeAnswers(pool, lines);
      }
      Reap(pool, s, worker);
    }
  } catch (...) {
    std::lock_guard<std::mutex> guard(pool.answering);
    if (!pool.failure) pool.failure = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> guard(pool.ending);
    --pool.running;
  }
  pool.ended.notify_one();
}

// The watchdog: a worker seen on one item for longer than the limit is
// ended; its thread then reads its end as any other.
void Watch(Pool& pool) {
  for (;;) {
    {
      // Woken at once when the last slot's thread ends.
      std::unique_lock<std::mutex> lock(pool.ending);
      if (pool.ended.wait_for(lock, std::chrono::milliseconds(100),
                              [&] { return pool.running == 0; })) {
        return;
      }
    }
    if (pool.work.limit.count() == 0) continue;
    const auto now = Clock::now();
    for (unsigned s = 0; s < pool.slots.size(); ++s) {
      Slot& slot = pool.slots[s];
      std::lock_guard<std::mutex> guard(slot.lock);
      if (slot.worker == nullptr || slot.timedOut) continue;
      const int64_t item = pool.items.current(s).load();
      if (item != slot.item) {
        slot.item = item;
        slot.since = now;
      } else if (item >= 0 && now - slot.since >= pool.work.limit) {
        slot.timedOut = true;
        slot.worker->End();
      }
    }
  }
}

// A worker that crashes ends at once with its exception's code, which the
// parent tells as such; Wine would otherwise start its debugger on it
// whatever the error mode, and the file would wait out its time limit.
LONG WINAPI EndAtOnce(EXCEPTION_POINTERS* pointers) {
  TerminateProcess(GetCurrentProcess(), pointers->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

// A worker started early for each this many items found, each with as many
// to read at least.
constexpr size_t kFoundPerEarlyWorker = 64;

EarlyWorkers::EarlyWorkers(const std::vector<std::string>& workerArguments, unsigned workers)
    : started_(std::make_unique<Started>(workerArguments, workers)) {}

EarlyWorkers::~EarlyWorkers() = default;

void EarlyWorkers::Found(size_t found) {
  Started& started = *started_;
  const auto due = std::min<size_t>(started.wanted, found / kFoundPerEarlyWorker);
  while (started.starters.size() < due) {
    std::lock_guard<std::mutex> guard(started.lock);
    try {
      started.starters.emplace_back([&started] { started.Start(); });
      ++started.starting;  // under the lock, so before the thread counts it off
    } catch (const std::exception&) {
      return;  // no thread: RunInWorkers starts the rest
    }
  }
}

void ServeWork(const std::function<std::string(const std::string&)>& run) {
  SetUnhandledExceptionFilter(EndAtOnce);
  uintptr_t handle = 0;
  unsigned slot = 0;
  if (!(std::cin >> handle >> slot)) return;
  SharedItems items(handle);
  if (slot >= items.slots()) return;
  for (;;) {
    const int64_t i = items.next().fetch_add(1);
    if (static_cast<size_t>(i) >= items.count()) break;
    items.current(slot).store(i);
    items.Send(slot, std::to_string(i) + ' ' + run(items.line(static_cast<size_t>(i))) + '\n');
    items.current(slot).store(-1);
  }
}

void RunInWorkers(const ParallelWork& work) {
  const auto count =
      static_cast<unsigned>(std::min<size_t>(work.workers, work.count == 0 ? 1 : work.count));
  if (work.count == 0 || work.workerArguments.empty() || !work.describe ||
      (count <= 1 && work.limit.count() == 0)) {
    return RunInProcess(work);
  }
  Pool pool(work, WorkerCommandLine(ExecutablePath().native(), work.workerArguments), count);
  // A worker that crashes ends at once, as a worker process does elsewhere,
  // with no dialog to wait on; the workers take this mode with them.
  const UINT errorMode = GetErrorMode();
  SetErrorMode(errorMode | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  std::vector<std::thread> threads;
  for (unsigned s = 0; s < count; ++s) threads.emplace_back([&pool, s] { DriveSlot(pool, s); });
  Watch(pool);
  for (std::thread& thread : threads) thread.join();
  SetErrorMode(errorMode);
  if (pool.failure) std::rethrow_exception(pool.failure);
}

}  // namespace hvxhost
