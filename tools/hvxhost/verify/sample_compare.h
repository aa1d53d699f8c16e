// Comparing the plug-in's per-channel buffers with a reference decoder's
// interleaved frames.
#pragma once

#include <cstdint>
#include <optional>

namespace hvxhost {

// Equal values, or the same bits (so a NaN matches itself). The tests hold
// the plug-in to the driver's stricter rule, the same bits as libsndfile's
// reading (driver::Bits), on fixtures whose every sample they know; verify
// is asked of any file, whether the host hears what libsndfile reads, and the
// sign of a zero is not heard, so 0.0 and -0.0 match here.
bool SamplesMatch(float a, float b);

struct Mismatch {
  uint32_t frame = 0;    // within the compared frames
  uint32_t channel = 0;  // index into `channels`
  float plugin = 0.0f;
  float reference = 0.0f;
};

// The first frame, and in it the first channel, at which channel c of the
// plug-in's output differs from channel referenceChannel0 + c of the
// reference frames (each `referenceChannels` wide).
std::optional<Mismatch> FirstMismatch(const float* const* channels, uint32_t channelCount,
                                      const float* reference, uint32_t referenceChannels,
                                      uint32_t referenceChannel0, uint32_t frames);

}  // namespace hvxhost
