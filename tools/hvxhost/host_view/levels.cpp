/*
 * Accumulates each channel's peak and sum of squares over any number of Add calls, and turns them
 * into levels only when Levels is asked.
 */
#include "tools/hvxhost/host_view/levels.h"

#include <cmath>
#include <limits>

namespace hvxhost {

LevelMeter::LevelMeter(uint32_t channels) : sums_(channels) {}

void LevelMeter::Add(const ChannelBuffers& buffers, uint32_t frames) {
  for (uint32_t c = 0; c < sums_.size() && c < buffers.channels(); ++c) {
    const float* samples = buffers.channel(c).data();
    Sums& sums = sums_[c];
    for (uint32_t i = 0; i < frames; ++i) {
      const double value = samples[i];
      const double magnitude = std::fabs(value);
      if (magnitude > sums.peak) sums.peak = magnitude;
      sums.squares += value * value;
    }
  }
  // Counted once per call, not per channel, because every channel's mean square is divided by this
  // one total: samples 0.5 and -0.5 sum to 0.5, over 2 frames 0.25, whose root is 0.5.
  frames_ += frames;
}

std::vector<ChannelLevel> LevelMeter::Levels() const {
  std::vector<ChannelLevel> levels;
  for (const Sums& sums : sums_) {
    ChannelLevel level;
    level.peak = sums.peak;
    level.rms = frames_ == 0 ? 0.0 : std::sqrt(sums.squares / static_cast<double>(frames_));
    levels.push_back(level);
  }
  return levels;
}

double ToDecibels(double amplitude) {
  if (amplitude <= 0.0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(amplitude);
}

}  // namespace hvxhost
