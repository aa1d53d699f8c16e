/*
 * Keeps a fixed table of temporary paths and the id of the process with an open progress line,
 * both read by a signal handler. RegisterTemporary fills a slot and UnregisterTemporary frees it,
 * while SetLineOpen sets or clears the owner. The first call to register a path or to set the line
 * state also installs the handler.
 */
#include "tools/hvxhost/output/temp_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>

#ifdef _WIN32
#  include <io.h>
#  include <process.h>

#  include <cstdio>
#else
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

extern "C" void OnSignal(int signal) {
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
  // With the default action restored, raising the same signal ends the process by that signal, so
  // its parent sees the real cause.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallHandlers() {
  static const bool installed = [] {
    std::signal(SIGINT, OnSignal);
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
