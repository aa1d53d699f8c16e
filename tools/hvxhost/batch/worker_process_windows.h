// The worker processes of a Windows run: the job that ends them with the
// calling process, the memory of items and answers they share with it, and
// one worker. Used by workers_windows.cpp alone.
#pragma once

#include "tools/hvxhost/platform/command_line.h"
#include "tools/hvxhost/platform/wide_text_windows.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hvxhost::worker_process {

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

// Memory that the calling process shares with its workers, so that neither
// taking an item nor answering it costs a message: the number of items and
// of slots, the next item to take, for each slot the item its worker is on
// (-1 between items), where each item's line begins and the lines
// themselves, then each slot's ring of answers.
class SharedItems {
 public:
  // Each slot's answers pass through a ring of this many bytes; a worker
  // whose ring is full waits for the calling process to take from it.
  static constexpr int64_t kRingBytes = int64_t{1} << 18;

  SharedItems(const ParallelWork& work, unsigned slots) {
    std::string lines;
    std::vector<int64_t> starts;
    for (size_t i = 0; i < work.count; ++i) {
      starts.push_back(static_cast<int64_t>(lines.size()));
      lines += work.describe(i);
    }
    starts.push_back(static_cast<int64_t>(lines.size()));
    const size_t words = 3 + size_t{slots} + starts.size() + (lines.size() + 7) / 8;
    const uint64_t size = words * sizeof(int64_t) + uint64_t{slots} * sizeof(Ring);
    // Each worker is given a handle of its own to it.
    handle_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                 static_cast<DWORD>(size >> 32), static_cast<DWORD>(size), nullptr);
    if (handle_ == nullptr) throw std::runtime_error("cannot share memory with the workers");
    Map(handle_);
    words_[0] = static_cast<int64_t>(work.count);
    words_[1] = slots;
    new (&words_[2]) Counter(0);
    for (unsigned s = 0; s < slots; ++s) new (&words_[3 + s]) Counter(-1);
    std::copy(starts.begin(), starts.end(), words_ + 3 + slots);
    std::copy(lines.begin(), lines.end(),
              reinterpret_cast<char*>(words_ + 3 + slots + starts.size()));
    for (unsigned s = 0; s < slots; ++s) new (&ring(s)) Ring;
  }
  // A worker's view, from the value it was told of its handle.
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

  // The worker's side of its slot's ring: `text` is put in it, as much at a
  // time as there is room for.
  void Send(unsigned slot, std::string_view text) {
    Ring& to = ring(slot);
    int64_t at = to.written.load(std::memory_order_relaxed);
    while (!text.empty()) {
      const int64_t room = kRingBytes - (at - to.taken.load(std::memory_order_acquire));
      if (room == 0) {
        Sleep(1);
        continue;
      }
      const auto part = static_cast<size_t>(
          std::min({room, static_cast<int64_t>(text.size()), kRingBytes - at % kRingBytes}));
      std::copy_n(text.data(), part, to.bytes + at % kRingBytes);
      text.remove_prefix(part);
      at += static_cast<int64_t>(part);
      to.written.store(at, std::memory_order_release);
    }
  }
  // The calling process's side: what the slot's worker has put in its ring
  // since last asked is added to `text`.
  void Take(unsigned slot, std::string& text) {
    Ring& from = ring(slot);
    const int64_t end = from.written.load(std::memory_order_acquire);
    int64_t at = from.taken.load(std::memory_order_relaxed);
    while (at < end) {
      const int64_t part = std::min(end - at, kRingBytes - at % kRingBytes);
      text.append(from.bytes + at % kRingBytes, static_cast<size_t>(part));
      at += part;
    }
    from.taken.store(at, std::memory_order_release);
  }

 private:
  // Bytes written and taken, each counted from the ring's start.
  struct Ring {
    Counter written{0};
    Counter taken{0};
    char bytes[kRingBytes];
  };

  Ring& ring(unsigned slot) {
    int64_t* starts = words_ + 3 + slots();
    return reinterpret_cast<Ring*>(starts + count() + 1 + (starts[count()] + 7) / 8)[slot];
  }
  void Map(HANDLE handle) {
    words_ = static_cast<int64_t*>(MapViewOfFile(handle, FILE_MAP_WRITE, 0, 0, 0));
    if (words_ == nullptr) throw std::runtime_error("cannot share memory with the workers");
  }

  HANDLE handle_ = nullptr;
  int64_t* words_ = nullptr;
};

// A worker process: it is told on its standard input where the shared items
// are and which slot it is, and puts its answers in that slot's ring. Only
// the pipe of its standard input is its own, which it reads before it does
// anything else: so workers are started together, and one that holds
// another's pipe end keeps nothing waiting. One started before its items are
// known waits to be told; one closed untold ends.
class Worker {
 public:
  Worker(const std::wstring& commandLine, const Job& job, HANDLE nothing) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr;
    if (!CreatePipe(&childIn, &in_, &inherit, 0)) {
      throw std::runtime_error("cannot start a worker: no pipe");
    }
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = nothing;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    // Suspended until it is in the job, so that it never runs outside it.
    const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
    CloseHandle(childIn);
    if (!started) {
      CloseHandle(in_);
      throw std::runtime_error("cannot start a worker");
    }
    AssignProcessToJobObject(job.handle(), process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    process_ = process.hProcess;
  }
  ~Worker() {
    if (in_ != nullptr) CloseHandle(in_);
    CloseHandle(process_);
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Tells it its items, by a handle of its own to them, and its slot.
  void Tell(SharedItems& items, unsigned slot) {
    items_ = &items;
    slot_ = slot;
    HANDLE its = nullptr;
    DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(items.handle()), process_, &its,
                    0, FALSE, DUPLICATE_SAME_ACCESS);
    const std::string told =
        std::to_string(reinterpret_cast<uintptr_t>(its)) + " " + std::to_string(slot) + "\n";
    DWORD written = 0;
    WriteFile(in_, told.data(), static_cast<DWORD>(told.size()), &written, nullptr);
    CloseHandle(in_);
    in_ = nullptr;
  }
  // Waits up to `wait` for it to end; true when it has.
  bool Ended(DWORD wait) { return WaitForSingleObject(process_, wait) == WAIT_OBJECT_0; }
  // The whole lines it has answered since last asked, each "INDEX ANSWER".
  void Read(std::vector<std::string>& lines) {
    lines.clear();
    items_->Take(slot_, pending_);
    size_t from = 0;
    for (size_t end; (end = pending_.find('\n', from)) != std::string::npos; from = end + 1) {
      lines.push_back(pending_.substr(from, end - from));
    }
    pending_.erase(0, from);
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
  HANDLE process_ = nullptr;
  SharedItems* items_ = nullptr;
  unsigned slot_ = 0;
  std::string pending_;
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

// This program started again with `arguments`: a worker's command line.
inline std::wstring WorkerCommandLine(const std::wstring& program,
                                      const std::vector<std::string>& arguments) {
  std::wstring line = QuotedArgument(program);
  for (const std::string& argument : arguments) {
    line += L" " + QuotedArgument(WideText(argument));
  }
  return line;
}

}  // namespace hvxhost::worker_process
