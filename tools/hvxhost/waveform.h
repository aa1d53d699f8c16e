// A waveform picture: each channel's smallest and largest sample in every
// pixel column, drawn as an SVG with one lane per channel and time marks.
#pragma once

#include "tools/hvxhost/audio_stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvxhost {

struct ColumnSpan {
  float min = 0.0f;
  float max = 0.0f;
  bool empty = true;  // no frame fell into this column
};

class WaveformColumns {
 public:
  static constexpr uint32_t kMaxColumns = 65536;

  // Frame f of `totalFrames` falls into column f × columns / totalFrames.
  WaveformColumns(uint32_t channels, uint32_t columns, uint64_t totalFrames);
  // The next frames, in order from frame 0; frames past totalFrames are ignored.
  void Add(const ChannelBuffers& buffers, uint32_t frames);

  uint32_t channels() const { return channels_; }
  uint32_t columns() const { return columns_; }
  const ColumnSpan& At(uint32_t channel, uint32_t column) const {
    return spans_[size_t{channel} * columns_ + column];
  }

 private:
  uint32_t channels_;
  uint32_t columns_;
  uint64_t totalFrames_;
  uint64_t nextFrame_ = 0;
  std::vector<ColumnSpan> spans_;
};

struct TimeMark {
  double seconds = 0.0;
  std::string label;
};

// Marks at a round step (1, 2 or 5 times a power of ten) that gives between
// about `wanted` / 2 and `wanted` marks from 0 to `duration`.
std::vector<TimeMark> TimeMarks(double duration, int wanted);

struct WaveformCaption {
  std::string title;
  double sampleRate = 0.0;
  uint64_t frames = 0;
};

std::string RenderWaveformSvg(const WaveformColumns& columns, const WaveformCaption& caption,
                              uint32_t laneHeight);

}  // namespace hvxhost
