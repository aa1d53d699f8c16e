#include "host/hvx_feature.h"
#include "hostsim/hostsim_control.h"

namespace {
bool multipleSequences = false;
uint32_t questions = 0;
}  // namespace

bool HVX::Feature::MultipleSequences() {
  ++questions;
  return multipleSequences;
}

extern "C" void hostsim_set_multiple_sequences(int answer) {
  multipleSequences = answer != 0;
  questions = 0;
}

extern "C" uint32_t hostsim_multiple_sequences_asked(void) { return questions; }
