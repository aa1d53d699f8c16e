#include "hostsim/faults.h"

#include "hostsim/hostsim_control.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

constexpr int kKinds = HOSTSIM_OP_CLOSE + 1;

bool ValidOp(int op) { return op >= HOSTSIM_OP_ANY && op < kKinds; }

// Operations numbered first .. first + times - 1 of one kind, or of every
// kind counted together; times 0 means every one from first on. An op of -1
// matches nothing.
struct Run {
  int op = -1;
  uint32_t first = 0;
  uint32_t times = 0;

  // Whether the operation of kind `kind`, numbered `any` among all and `own`
  // among its kind, is one of the run.
  bool Covers(int kind, uint32_t any, uint32_t own) const {
    if (first == 0 || (op != HOSTSIM_OP_ANY && op != kind)) return false;
    const uint32_t number = op == HOSTSIM_OP_ANY ? any : own;
    return number >= first && (times == 0 || number - first < times);
  }
};

struct Faults {
  Run fail;
  int32_t failResult = -1;
  Run shorten;
  uint32_t shortBytes = 0;

  bool Armed() const { return fail.first != 0 || shorten.first != 0; }
};

// Operations are numbered without a lock, so that counting costs a file
// call next to nothing; only while a rule is set does an operation take the
// lock to be judged by it. Each number goes to exactly one operation, so a
// rule still hits exactly the operations it names.
std::atomic<uint32_t> counts[kKinds];
std::atomic<bool> armed{false};
std::mutex faultsMutex;
Faults faults;  // guarded by faultsMutex
std::atomic<int32_t> liveFiles{0};

void SetFail(int op, uint32_t nth, uint32_t times, int32_t result) {
  std::lock_guard<std::mutex> lock(faultsMutex);
  faults.fail = ValidOp(op) ? Run{op, nth, times} : Run{};
  faults.failResult = result < 0 ? result : -1;
  armed.store(faults.Armed(), std::memory_order_release);
}

void SetShort(int op, uint32_t nth, uint32_t times, uint32_t maxBytes) {
  std::lock_guard<std::mutex> lock(faultsMutex);
  const bool moves = op == HOSTSIM_OP_READ || op == HOSTSIM_OP_WRITE;
  faults.shorten = moves ? Run{op, nth, times} : Run{};
  faults.shortBytes = maxBytes;
  armed.store(faults.Armed(), std::memory_order_release);
}

}  // namespace

namespace hostsim {

Admission CountOperation(int op, uint32_t count) {
  const uint32_t any = counts[HOSTSIM_OP_ANY].fetch_add(1, std::memory_order_relaxed) + 1;
  const uint32_t own = counts[op].fetch_add(1, std::memory_order_relaxed) + 1;
  if (!armed.load(std::memory_order_acquire)) return {0, count};
  std::lock_guard<std::mutex> lock(faultsMutex);
  if (faults.fail.Covers(op, any, own)) return {faults.failResult, 0};
  if (faults.shorten.Covers(op, any, own)) return {0, std::min(count, faults.shortBytes)};
  return {0, count};
}

void FileConstructed() { liveFiles.fetch_add(1, std::memory_order_relaxed); }
void FileDestroyed() { liveFiles.fetch_sub(1, std::memory_order_relaxed); }

}  // namespace hostsim

extern "C" {

void hostsim_fault_reset(void) {
  std::lock_guard<std::mutex> lock(faultsMutex);
  faults = Faults{};
  armed.store(false, std::memory_order_release);
  for (std::atomic<uint32_t>& count : counts) count.store(0, std::memory_order_relaxed);
}

void hostsim_fault_fail(int op, uint32_t nth, int32_t result) { SetFail(op, nth, 1, result); }

void hostsim_fault_fail_run(int op, uint32_t nth, uint32_t times, int32_t result) {
  SetFail(op, nth, times, result);
}

void hostsim_fault_short_read(uint32_t nth, uint32_t maxBytes) {
  SetShort(HOSTSIM_OP_READ, nth, 1, maxBytes);
}

void hostsim_fault_short_run(int op, uint32_t nth, uint32_t times, uint32_t maxBytes) {
  SetShort(op, nth, times, maxBytes);
}

uint32_t hostsim_fault_count(int op) {
  if (!ValidOp(op)) return 0;
  return counts[op].load(std::memory_order_relaxed);
}

int32_t hostsim_live_files(void) { return liveFiles.load(std::memory_order_relaxed); }

}  // extern "C"
