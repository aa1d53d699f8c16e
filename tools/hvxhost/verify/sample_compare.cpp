/*
 * Walks time first and channels second, so the mismatch returned is the earliest one; zero frames
 * or zero channels give no mismatch.
 */
#include "tools/hvxhost/verify/sample_compare.h"

#include "driver/channels.h"

namespace hvxhost {

bool SamplesMatch(float a, float b) { return a == b || driver::Bits(a) == driver::Bits(b); }

std::optional<Mismatch> FirstMismatch(const float* const* channels, uint32_t channelCount,
                                      const float* reference, uint32_t referenceChannels,
                                      uint32_t referenceChannel0, uint32_t frames) {
  for (uint32_t f = 0; f < frames; ++f) {
    // With 6 reference channels and referenceChannel0 2, frame 3 starts at float 3 * 6 + 2 = 20.
    const float* frame = reference + size_t{f} * referenceChannels + referenceChannel0;
    for (uint32_t c = 0; c < channelCount; ++c) {
      if (!SamplesMatch(channels[c][f], frame[c])) return Mismatch{f, c, channels[c][f], frame[c]};
    }
  }
  return std::nullopt;
}

}  // namespace hvxhost
