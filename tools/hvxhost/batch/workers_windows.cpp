#include "tools/hvxhost/batch/workers.h"

#include "tools/hvxhost/platform/console.h"
#include "tools/hvxhost/platform/executable_path.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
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

std::wstring Wide(const std::string& utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// One argument as CommandLineToArgvW splits it back.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// A job that ends every process in it when its last handle closes: the
// workers end with the calling process, however it ends.
class Job {
 public:
  Job() : handle_(CreateJobObjectW(nullptr, nullptr)) {
    if (handle_ == nullptr) throw std::runtime_error("cannot start the workers: no job object");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(handle_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  ~Job() { CloseHandle(handle_); }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

using Counter = std::atomic<int64_t>;
static_assert(Counter::is_always_lock_free,
              "counters shared between processes must not need a lock");

// Memory that the calling process shares with its workers, so that taking an
// item costs no message: the number of items and of slots, the next item to
// take, for each slot the item its worker is on (-1 between items), then
// where each item's line begins and the lines themselves.
class SharedItems {
 public:
  SharedItems(const ParallelWork& work, unsigned slots) {
    std::string lines;
    std::vector<int64_t> starts;
    for (size_t i = 0; i < work.count; ++i) {
      starts.push_back(static_cast<int64_t>(lines.size()));
      lines += work.describe(i);
    }
    starts.push_back(static_cast<int64_t>(lines.size()));
    const size_t words = 3 + size_t{slots} + starts.size();
    const uint64_t size = words * sizeof(int64_t) + lines.size();
    // Inherited by the workers, which are told its value.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    handle_ = CreateFileMappingW(INVALID_HANDLE_VALUE, &inherit, PAGE_READWRITE,
                                 static_cast<DWORD>(size >> 32), static_cast<DWORD>(size), nullptr);
    if (handle_ == nullptr) throw std::runtime_error("cannot share memory with the workers");
    Map(handle_);
    words_[0] = static_cast<int64_t>(work.count);
    words_[1] = slots;
    new (&words_[2]) Counter(0);
    for (unsigned s = 0; s < slots; ++s) new (&words_[3 + s]) Counter(-1);
    std::copy(starts.begin(), starts.end(), words_ + 3 + slots);
    std::copy(lines.begin(), lines.end(), reinterpret_cast<char*>(words_ + words));
  }
  // A worker's view, from the handle's value it was told.
  explicit SharedItems(uintptr_t handle) : handle_(reinterpret_cast<HANDLE>(handle)) {
    Map(handle_);
  }
  ~SharedItems() {
    if (words_ != nullptr) UnmapViewOfFile(words_);
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  SharedItems(const SharedItems&) = delete;
  SharedItems& operator=(const SharedItems&) = delete;

  uintptr_t handle() const { return reinterpret_cast<uintptr_t>(handle_); }
  size_t count() const { return static_cast<size_t>(words_[0]); }
  unsigned slots() const { return static_cast<unsigned>(words_[1]); }
  Counter& next() { return *reinterpret_cast<Counter*>(&words_[2]); }
  Counter& current(unsigned slot) { return *reinterpret_cast<Counter*>(&words_[3 + slot]); }
  std::string line(size_t i) const {
    const int64_t* starts = words_ + 3 + slots();
    const char* lines = reinterpret_cast<const char*>(starts + count() + 1);
    return std::string(lines + starts[i], static_cast<size_t>(starts[i + 1] - starts[i]));
  }

 private:
  void Map(HANDLE handle) {
    words_ = static_cast<int64_t*>(MapViewOfFile(handle, FILE_MAP_WRITE, 0, 0, 0));
    if (words_ == nullptr) throw std::runtime_error("cannot share memory with the workers");
  }

  HANDLE handle_ = nullptr;
  int64_t* words_ = nullptr;
};

// A worker process and its pipes: it is told on its standard input where the
// shared items are and which slot it is, and its answers come out of its
// standard output.
class Worker {
 public:
  Worker(const std::wstring& commandLine, const Job& job, const SharedItems& items, unsigned slot) {
    // A process started inherits every inheritable handle there is: one
    // worker at a time is started, so that none holds another's pipe ends
    // and keeps that pipe open after its worker died.
    static std::mutex starting;
    const std::lock_guard<std::mutex> guard(starting);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr, in = nullptr;
    if (!CreatePipe(&childIn, &in, &inherit, 0) || !CreatePipe(&out_, &childOut, &inherit, 0)) {
      throw std::runtime_error("cannot start a worker: no pipe");
    }
    SetHandleInformation(in, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    // Suspended until it is in the job, so that it never runs outside it.
    const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!started) {
      CloseHandle(in);
      throw std::runtime_error("cannot start a worker");
    }
    AssignProcessToJobObject(job.handle(), process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    const std::string told = std::to_string(items.handle()) + " " + std::to_string(slot) + "\n";
    DWORD written = 0;
    WriteFile(in, told.data(), static_cast<DWORD>(told.size()), &written, nullptr);
    CloseHandle(in);
  }
  ~Worker() {
    CloseHandle(out_);
    CloseHandle(process_);
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // The whole lines it has sent since last asked, each "INDEX ANSWER"; false
  // when it has gone.
  bool Read(std::vector<std::string>& lines) {
    lines.clear();
    char buffer[65536];
    DWORD got = 0;
    if (!ReadFile(out_, buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
    pending_.append(buffer, got);
    size_t from = 0;
    for (size_t end; (end = pending_.find('\n', from)) != std::string::npos; from = end + 1) {
      lines.push_back(pending_.substr(from, end - from));
      if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
    }
    pending_.erase(0, from);
    return true;
  }
  void End() { TerminateProcess(process_, 1); }
  DWORD ExitCode() {
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  HANDLE out_ = nullptr;
  HANDLE process_ = nullptr;
  std::string pending_;
};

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
  SharedItems items;
  std::mutex answering;  // collect, lost and `collected` one thread at a time
  std::atomic<unsigned> running;
  std::vector<Slot> slots;
  std::vector<bool> collected;
  std::exception_ptr failure;
};

// An answer collected; a line that is none (what a crash handler prints) is
// passed over.
void TakeAnswer(Pool& pool, const std::string& line) {
  const size_t space = line.find(' ');
  if (space == 0 || space == std::string::npos || line.find_first_not_of("0123456789") != space) {
    return;
  }
  const size_t index = std::stoull(line.substr(0, space));
  std::lock_guard<std::mutex> guard(pool.answering);
  if (index >= pool.work.count || pool.collected[index]) return;
  pool.collected[index] = true;
  pool.work.collect(index, line.substr(space + 1));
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
      Worker worker(pool.commandLine, pool.job, pool.items, s);
      {
        std::lock_guard<std::mutex> guard(slot.lock);
        slot.worker = &worker;
        slot.item = -1;
        slot.timedOut = false;
      }
      while (worker.Read(lines)) {
        for (const std::string& line : lines) TakeAnswer(pool, line);
      }
      Reap(pool, s, worker);
    }
  } catch (...) {
    std::lock_guard<std::mutex> guard(pool.answering);
    if (!pool.failure) pool.failure = std::current_exception();
  }
  --pool.running;
}

// The watchdog: a worker seen on one item for longer than the limit is
// ended; its thread then reads its end as any other.
void Watch(Pool& pool) {
  while (pool.running.load() > 0) {
    Sleep(100);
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
  UseBinaryStandardOutput();
  uintptr_t handle = 0;
  unsigned slot = 0;
  if (!(std::cin >> handle >> slot)) return;
  SharedItems items(handle);
  if (slot >= items.slots()) return;
  for (;;) {
    const int64_t i = items.next().fetch_add(1);
    if (static_cast<size_t>(i) >= items.count()) break;
    items.current(slot).store(i);
    std::cout << i << ' ' << run(items.line(static_cast<size_t>(i))) << '\n' << std::flush;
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
