#include "tools/hvxhost/waveform/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hvxhost {

double ColumnSpan::Rms() const {
  return frames == 0 ? 0.0 : std::sqrt(squares / static_cast<double>(frames));
}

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
    const auto column = static_cast<uint32_t>(nextFrame_ * columns_ / totalFrames_);
    for (uint32_t c = 0; c < channels; ++c) {
      const float value = buffers.channel(c)[i];
      if (std::isnan(value)) continue;
      ColumnSpan& span = spans_[size_t{c} * columns_ + column];
      if (span.empty()) {
        span.min = span.max = value;
      } else {
        span.min = std::min(span.min, value);
        span.max = std::max(span.max, value);
      }
      span.squares += static_cast<double>(value) * value;
      ++span.frames;
    }
  }
}

namespace {

// The smallest step of `steps` (ascending) that gives at most `wanted` marks
// over `length`; past the last one, 1, 2 or 5 times a power of ten that does.
// Never more marks than wanted, whatever the length (a rate read from a file
// can make it any number of seconds).
double ChooseStep(double length, int wanted, const std::vector<double>& steps) {
  for (double step : steps) {
    if (length / step <= wanted) return step;
  }
  const double power = std::pow(10.0, std::floor(std::log10(length / wanted)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (length / (factor * power) <= wanted) return factor * power;
  }
  return 10.0 * power;
}

// 1, 2 and 5 times the powers of ten from 10^low to 10^high.
std::vector<double> DecimalSteps(int low, int high) {
  std::vector<double> steps;
  for (int power = low; power <= high; ++power) {
    for (double factor : {1.0, 2.0, 5.0}) steps.push_back(factor * std::pow(10.0, power));
  }
  return steps;
}

int DecimalsFor(double step) {
  return step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

std::string Fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Times a clock shows; beyond them, seconds in powers of ten.
constexpr double kLongestClock = 1e12;

std::string Clock(double seconds, bool hours) {
  if (seconds >= kLongestClock) {
    char text[48];
    std::snprintf(text, sizeof text, "%.3g s", seconds);
    return text;
  }
  const auto whole = static_cast<long long>(std::llround(seconds));
  char text[48];
  if (hours) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

// The multiples of `step` from `start` to `end`: at most `wanted` + 1 of
// them for a step from ChooseStep, and never more than `wanted` + 2.
template <typename Label>
std::vector<TimeMark> MarksAt(double start, double end, double step, int wanted,
                              const Label& label) {
  std::vector<TimeMark> marks;
  // Past 2^53 steps from zero the multiples are no longer apart.
  if (!(start / step < 9e15)) return marks;
  for (auto i = static_cast<long long>(std::ceil(start / step - 1e-9));
       marks.size() < static_cast<size_t>(wanted) + 2; ++i) {
    const double at = static_cast<double>(i) * step;
    if (at > end * (1.0 + 1e-12) + 1e-12) break;
    marks.push_back({at, label(at)});
  }
  return marks;
}

bool Usable(double start, double end, int wanted) {
  return std::isfinite(start) && std::isfinite(end) && end > start && start >= 0.0 && wanted >= 1;
}

}  // namespace

std::vector<TimeMark> TimeMarks(double start, double end, int wanted) {
  if (!Usable(start, end, wanted)) return {};
  const double length = end - start;
  if (end < 1.0) {
    const double step = ChooseStep(length, wanted, DecimalSteps(-6, -1));
    const int decimals = std::max(0, DecimalsFor(step * 1000.0));
    return MarksAt(start, end, step, wanted,
                   [&](double at) { return Fixed(at * 1000.0, decimals) + " ms"; });
  }
  if (end < 60.0) {
    const double step = ChooseStep(length, wanted, DecimalSteps(-6, 1));
    const int decimals = DecimalsFor(step);
    return MarksAt(start, end, step, wanted, [&](double at) { return Fixed(at, decimals) + " s"; });
  }
  // Minutes and hours: steps a clock reads well at; below a second the
  // clock's seconds gain decimals.
  std::vector<double> steps = DecimalSteps(-6, -1);
  for (double s : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0,
                   3600.0, 7200.0, 10800.0, 21600.0, 43200.0, 86400.0}) {
    steps.push_back(s);
  }
  for (double days = 2.0; days <= 1e7; days *= 2.0) steps.push_back(days * 86400.0);
  const double step = ChooseStep(length, wanted, steps);
  const bool hours = end >= 3600.0;
  const int decimals = DecimalsFor(step);
  return MarksAt(start, end, step, wanted, [&](double at) {
    if (decimals == 0 || at >= kLongestClock) return Clock(at, hours);
    const double whole = std::floor(at);
    std::string clock = Clock(whole, hours);
    return clock + Fixed(at - whole, decimals).substr(1);  // "1:05" + ".25"
  });
}

std::vector<TimeMark> FrameMarks(double start, double end, int wanted) {
  if (!Usable(start, end, wanted)) return {};
  const double step = ChooseStep(end - start, wanted, DecimalSteps(0, 18));
  return MarksAt(start, end, step, wanted, [](double at) { return Fixed(at, 0); });
}

}  // namespace hvxhost
