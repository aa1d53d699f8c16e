#include "tools/hvxhost/batch/workers.h"

#include "tools/hvxhost/batch/worker_process_windows.h"
#include "tools/hvxhost/platform/executable_path.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace hvxhost {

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

// The null device, for the workers' standard output: they answer through
// their rings.
class Nothing {
 public:
  Nothing() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    handle_ = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  }
  ~Nothing() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Nothing(const Nothing&) = delete;
  Nothing& operator=(const Nothing&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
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
      Worker worker(pool.commandLine, pool.job, pool.items, s, pool.nothing.handle());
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
  std::wstring commandLine = Quoted(ExecutablePath().native());
  for (const std::string& argument : work.workerArguments)
    commandLine += L" " + Quoted(Wide(argument));

  Pool pool(work, std::move(commandLine), count);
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
