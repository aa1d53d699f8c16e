/*
 * Reduces a stream of frames to the smallest and largest sample per channel and pixel column, and
 * picks round positions for time marks. Add may be called repeatedly, as nextFrame_ carries the
 * position from one call to the next.
 */
#include "tools/hvxhost/waveform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hvxhost {

WaveformColumns::WaveformColumns(uint32_t channels, uint32_t columns, uint64_t totalFrames)
    : channels_(channels),
      columns_(std::clamp<uint32_t>(columns, 1, kMaxColumns)),
      // The column arithmetic multiplies a frame number by the column count
      // in 64 bits; AIFF frame counts are 32-bit.
      totalFrames_(std::min<uint64_t>(totalFrames, uint64_t{1} << 47)),
      spans_(size_t{channels} * columns_) {}

void WaveformColumns::Add(const ChannelBuffers& buffers, uint32_t frames) {
  const uint32_t channels = std::min(channels_, buffers.channels());
  for (uint32_t i = 0; i < frames && nextFrame_ < totalFrames_; ++i, ++nextFrame_) {
    // Frame 500 of 1000 falls into column 400 of 800. As nextFrame_ stays below totalFrames_, the
    // result stays below columns_.
    const auto column = static_cast<uint32_t>(nextFrame_ * columns_ / totalFrames_);
    for (uint32_t c = 0; c < channels; ++c) {
      const float value = buffers.channel(c)[i];
      if (std::isnan(value)) continue;
      ColumnSpan& span = spans_[size_t{c} * columns_ + column];
      if (span.empty) {
        span = {value, value, false};
      } else {
        span.min = std::min(span.min, value);
        span.max = std::max(span.max, value);
      }
    }
  }
}

std::vector<TimeMark> TimeMarks(double duration, int wanted) {
  std::vector<TimeMark> marks;
  // The negated comparison refuses NaN as well as zero and negative durations.
  if (!(duration > 0.0) || !std::isfinite(duration) || wanted < 1) return marks;
  const double raw = duration / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // Stands when 1, 2 and 5 are all too small: raw 0.7 gives 1, while raw 0.3 gives 0.5.
  double step = power * 10.0;
  for (double factor : {1.0, 2.0, 5.0}) {
    if (power * factor >= raw) {
      step = power * factor;
      break;
    }
  }
  // The 1e-9 keeps rounding in log10 from adding a decimal to steps such as 0.01.
  const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  for (int i = 0;; ++i) {
    const double at = step * i;
    // The tolerance keeps a mark that falls on the very end.
    if (at > duration * (1.0 + 1e-12)) break;
    char label[32];
    std::snprintf(label, sizeof label, "%.*f", decimals, at);
    marks.push_back({at, label});
  }
  return marks;
}

}  // namespace hvxhost
