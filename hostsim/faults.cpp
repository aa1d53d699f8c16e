#include "hostsim/faults.h"

#include "hostsim/hostsim_control.h"

#include <algorithm>

namespace {

constexpr int kKinds = HOSTSIM_OP_WRITE + 1;

struct Faults {
  uint32_t counts[kKinds] = {};
  int failOp = -1;
  uint32_t failNth = 0;
  int32_t failResult = 0;
  uint32_t shortNth = 0;
  uint32_t shortBytes = 0;
};

Faults faults;
int32_t liveFiles = 0;

}  // namespace

namespace hostsim {

int32_t CountOperation(int op) {
  const uint32_t any = ++faults.counts[HOSTSIM_OP_ANY];
  const uint32_t own = ++faults.counts[op];
  if (faults.failOp == HOSTSIM_OP_ANY && any == faults.failNth) return faults.failResult;
  if (faults.failOp == op && own == faults.failNth) return faults.failResult;
  return 0;
}

uint32_t ReadAllowance(uint32_t count) {
  if (faults.shortNth != 0 && faults.counts[HOSTSIM_OP_READ] == faults.shortNth) {
    return std::min(count, faults.shortBytes);
  }
  return count;
}

void FileConstructed() { ++liveFiles; }
void FileDestroyed() { --liveFiles; }

}  // namespace hostsim

extern "C" {

void hostsim_fault_reset(void) { faults = Faults{}; }

void hostsim_fault_fail(int op, uint32_t nth, int32_t result) {
  faults.failOp = (op >= 0 && op < kKinds) ? op : -1;
  faults.failNth = nth;
  faults.failResult = result < 0 ? result : -1;
}

void hostsim_fault_short_read(uint32_t nth, uint32_t maxBytes) {
  faults.shortNth = nth;
  faults.shortBytes = maxBytes;
}

uint32_t hostsim_fault_count(int op) {
  return (op >= 0 && op < kKinds) ? faults.counts[op] : 0;
}

int32_t hostsim_live_files(void) { return liveFiles; }

}  // extern "C"
