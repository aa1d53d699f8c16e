#include "tools/hvxhost/output/temp_cleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#ifdef _WIN32
#  include <io.h>
#  include <process.h>
#  include <windows.h>

#  include <cstdio>
#else
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace hvxhost {

namespace {

using Native = std::filesystem::path::value_type;

// Fixed slots, so that the handler neither allocates nor locks.
constexpr size_t kSlots = 8;
constexpr size_t kPathChars = 4096;

struct Slot {
  std::atomic<bool> used{false};
  Native path[kPathChars] = {};
};

Slot slots[kSlots];
// The workers, and the process whose workers they are: one forked meanwhile
// is not their parent.
std::atomic<long> workers[1024];
std::atomic<long> workersOwner{0};
// The process whose line is open: a worker forked meanwhile has none.
std::atomic<long> lineOwner{0};

long ThisProcess() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

void RemoveNow(const Native* path) {
#ifdef _WIN32
  _wremove(path);
#else
  ::unlink(path);
#endif
}

void EndWorkers(int signal) {
#ifdef _WIN32
  (void)signal;  // Windows workers share the console, and its Ctrl-C
#else
  if (workersOwner.load() != ThisProcess()) return;
  for (std::atomic<long>& worker : workers) {
    if (const long pid = worker.load(); pid > 0) ::kill(static_cast<pid_t>(pid), signal);
  }
  for (std::atomic<long>& worker : workers) {
    if (const long pid = worker.load(); pid > 0) {
      while (::waitpid(static_cast<pid_t>(pid), nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
#endif
}

void RemoveEvery() {
  for (Slot& slot : slots) {
    if (slot.used.load()) RemoveNow(slot.path);
  }
  if (lineOwner.load() == ThisProcess()) {
#ifdef _WIN32
    (void)_write(2, "\n", 1);
#else
    (void)!::write(2, "\n", 1);
#endif
  }
}

extern "C" void OnSignal(int signal) {
  EndWorkers(signal);
  RemoveEvery();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

#ifdef _WIN32
// Ctrl-C, Ctrl-Break, a closed console, a logoff or a shutdown: the process
// ends as an interrupted console program does.
BOOL WINAPI OnConsoleEvent(DWORD) {
  RemoveEvery();
  ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}
#endif

void InstallHandlers() {
  static const bool installed = [] {
#ifdef _WIN32
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    std::signal(SIGINT, OnSignal);
#endif
    std::signal(SIGTERM, OnSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, OnSignal);
#endif
#ifdef SIGXFSZ
    // A limit on the size of files written ends the process mid-write.
    std::signal(SIGXFSZ, OnSignal);
#endif
    return true;
  }();
  (void)installed;
}

}  // namespace

void RegisterTemporary(const std::filesystem::path& path) {
  InstallHandlers();
  std::error_code error;
  // Absolute, so that the handler finds the file after a change of working directory.
  // UnregisterTemporary compares the resolved text, so both calls must resolve to the same
  // spelling.
  const auto native = std::filesystem::absolute(path, error).native();
  if (error || native.size() >= kPathChars) return;
  for (Slot& slot : slots) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path, native.c_str(), (native.size() + 1) * sizeof(Native));
    // Set only after the copy is whole: a signal arriving in between finds the slot unused instead
    // of reading half a path.
    slot.used.store(true);
    return;
  }
}

void RegisterWorker(long pid) {
  InstallHandlers();
  workersOwner.store(ThisProcess());
  for (std::atomic<long>& worker : workers) {
    long free = 0;
    if (worker.compare_exchange_strong(free, pid)) return;
  }
}

void UnregisterWorker(long pid) {
  for (std::atomic<long>& worker : workers) {
    long mine = pid;
    if (worker.compare_exchange_strong(mine, 0)) return;
  }
}

void SetLineOpen(bool open) {
  InstallHandlers();
  lineOwner.store(open ? ThisProcess() : 0);
}

void UnregisterTemporary(const std::filesystem::path& path) {
  std::error_code error;
  const auto native = std::filesystem::absolute(path, error).native();
  for (Slot& slot : slots) {
    if (slot.used.load() && native == slot.path) slot.used.store(false);
  }
}

}  // namespace hvxhost
