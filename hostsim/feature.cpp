#include "host/hvx_feature.h"
#include "hostsim/hostsim_control.h"

namespace {
bool multipleSequences = false;
}

bool HVX::Feature::MultipleSequences() { return multipleSequences; }

extern "C" void hostsim_set_multiple_sequences(int answer) { multipleSequences = answer != 0; }
