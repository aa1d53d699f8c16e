/*
 * Answers the multiple-sequences question from one process-wide flag and counts each time it is
 * asked. Setting an answer restarts the count. Relaxed order is enough, as neither atomic
 * publishes other data.
 */
#include "host/hvx_feature.h"
#include "hostsim/hostsim_control.h"

#include <atomic>

namespace {
std::atomic<bool> multipleSequences{false};
std::atomic<uint32_t> questions{0};
}  // namespace

bool HVX::Feature::MultipleSequences() {
  questions.fetch_add(1, std::memory_order_relaxed);
  return multipleSequences.load(std::memory_order_relaxed);
}

extern "C" void hostsim_set_multiple_sequences(int answer) {
  multipleSequences.store(answer != 0, std::memory_order_relaxed);
  questions.store(0, std::memory_order_relaxed);
}

extern "C" uint32_t hostsim_multiple_sequences_asked(void) {
  return questions.load(std::memory_order_relaxed);
}
