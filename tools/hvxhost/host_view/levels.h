// Peak and RMS level of each channel over everything it is given.
#pragma once

#include "tools/hvxhost/host_view/audio_stream.h"

#include <cstdint>
#include <vector>

namespace hvxhost {

struct ChannelLevel {
  double peak = 0.0;  // largest magnitude; NaNs are passed over
  double rms = 0.0;   // 0 when no frame was given
};

class LevelMeter {
 public:
  explicit LevelMeter(uint32_t channels);
  void Add(const ChannelBuffers& buffers, uint32_t frames);
  std::vector<ChannelLevel> Levels() const;

 private:
  struct Sums {
    double peak = 0.0;
    double squares = 0.0;
  };
  std::vector<Sums> sums_;
  uint64_t frames_ = 0;
};

// 20·log10(amplitude): dBFS for full scale 1.0; -infinity for 0.
double ToDecibels(double amplitude);

}  // namespace hvxhost
