#include "tools/hvxhost/batch/workers.h"

#include "tools/hvxhost/platform/executable_path.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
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

// A worker process and its pipes: items go in on its standard input, answers
// come out of its standard output.
class Worker {
 public:
  Worker(const std::wstring& commandLine, const Job& job) {
    // A process started inherits every inheritable handle there is: one
    // worker at a time is started, so that none holds another's pipe ends
    // and keeps that pipe open after its worker died.
    static std::mutex starting;
    const std::lock_guard<std::mutex> guard(starting);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &in_, &inherit, 0) || !CreatePipe(&out_, &childOut, &inherit, 0)) {
      throw std::runtime_error("cannot start a worker: no pipe");
    }
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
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
    if (!started) throw std::runtime_error("cannot start a worker");
    AssignProcessToJobObject(job.handle(), process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    process_ = process.hProcess;
  }
  ~Worker() {
    Finish();
    CloseHandle(out_);
    CloseHandle(process_);
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // The answer to item `index`, or false when the worker has gone. Lines
  // that are no answer to it (what a crash handler prints) are passed over.
  bool Ask(size_t index, const std::string& item, std::string& answer) {
    const std::string line = std::to_string(index) + " " + item + "\n";
    const std::string prefix = std::to_string(index) + " ";
    DWORD written = 0;
    if (!WriteFile(in_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
        written != line.size()) {
      return false;
    }
    for (;;) {
      const size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        std::string got = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (!got.empty() && got.back() == '\r') got.pop_back();
        if (got.rfind(prefix, 0) != 0) continue;
        answer = got.substr(prefix.size());
        return true;
      }
      char buffer[65536];
      DWORD got = 0;
      if (!ReadFile(out_, buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
      pending_.append(buffer, got);
    }
  }
  // No more items: the worker reads the end of its input and leaves.
  void Finish() {
    if (in_ == nullptr) return;
    CloseHandle(in_);
    in_ = nullptr;
  }
  void End() { TerminateProcess(process_, 1); }
  DWORD ExitCode() {
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  HANDLE in_ = nullptr;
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

// What the watchdog sees of a slot: the item it is on (-1 between items),
// since when, and its worker, to end it when its time is up.
struct Slot {
  std::mutex lock;
  int64_t item = -1;
  Clock::time_point since;
  Worker* worker = nullptr;
  bool timedOut = false;
};

// What the slots' threads and the watchdog share.
struct Pool {
  Pool(const ParallelWork& work_, std::wstring commandLine_, unsigned count)
      : work(work_), commandLine(std::move(commandLine_)), running(count), slots(count) {}

  const ParallelWork& work;
  const std::wstring commandLine;
  const Job job;
  std::mutex answering;  // collect and lost are called one at a time
  std::atomic<size_t> next{0};
  std::atomic<unsigned> running;
  std::vector<Slot> slots;
  std::exception_ptr failure;
};

// Item `i` asked of the worker, and its answer collected or the item lost;
// false when the worker has gone.
bool AskOne(Pool& pool, Slot& slot, Worker& worker, size_t i) {
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.item = static_cast<int64_t>(i);
    slot.since = Clock::now();
  }
  std::string answer;
  const bool gone = !worker.Ask(i, pool.work.describe(i), answer);
  bool timedOut = false;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.item = -1;
    timedOut = slot.timedOut;
  }
  std::lock_guard<std::mutex> guard(pool.answering);
  if (!gone) {
    pool.work.collect(i, answer);
  } else {
    pool.work.lost(i, timedOut ? TimedOutText(pool.work.limit) : HowItEnded(worker.ExitCode()));
  }
  return !gone;
}

// A slot's thread: its worker is asked one item after another, and one that
// has gone is followed by a new one while items are left.
void DriveSlot(Pool& pool, Slot& slot) {
  try {
    while (pool.next.load() < pool.work.count) {
      Worker worker(pool.commandLine, pool.job);
      {
        std::lock_guard<std::mutex> guard(slot.lock);
        slot.worker = &worker;
        slot.timedOut = false;
      }
      for (size_t i; (i = pool.next.fetch_add(1)) < pool.work.count;) {
        if (!AskOne(pool, slot, worker, i)) break;
      }
      worker.Finish();
      std::lock_guard<std::mutex> guard(slot.lock);
      slot.worker = nullptr;
    }
  } catch (...) {
    std::lock_guard<std::mutex> guard(pool.answering);
    if (!pool.failure) pool.failure = std::current_exception();
  }
  --pool.running;
}

// The watchdog: a worker on one item for longer than the limit is ended; its
// thread then reads its end as any other.
void Watch(Pool& pool) {
  while (pool.running.load() > 0) {
    Sleep(100);
    if (pool.work.limit.count() == 0) continue;
    const auto now = Clock::now();
    for (Slot& slot : pool.slots) {
      std::lock_guard<std::mutex> guard(slot.lock);
      if (slot.item >= 0 && slot.worker != nullptr && !slot.timedOut &&
          now - slot.since >= pool.work.limit) {
        slot.timedOut = true;
        slot.worker->End();
      }
    }
  }
}

}  // namespace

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
  for (Slot& slot : pool.slots) threads.emplace_back([&pool, &slot] { DriveSlot(pool, slot); });
  Watch(pool);
  for (std::thread& thread : threads) thread.join();
  SetErrorMode(errorMode);
  if (pool.failure) std::rethrow_exception(pool.failure);
}

}  // namespace hvxhost
