// A waveform picture: each channel's smallest and largest sample and its RMS
// level in every pixel column, drawn with one lane per channel and time
// marks, as SVG or, where hvxhost is built with cairo, as PNG.
#pragma once

#include "tools/hvxhost/host_view/audio_stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvxhost {

struct ColumnSpan {
  float min = 0.0f;
  float max = 0.0f;
  double squares = 0.0;  // sum over the column's frames
  uint32_t frames = 0;   // 0: no frame fell into this column
  bool empty() const { return frames == 0; }
  double Rms() const;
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
  double at = 0.0;  // seconds (frames for FrameMarks) from the start of the file
  std::string label;
};

// Marks at a round step that gives at most `wanted` marks from `start` to
// `end` seconds, labelled for the length shown: "250 ms" below a second,
// "1.5 s" below a minute, "2:30" below an hour, "1:05:00" beyond.
std::vector<TimeMark> TimeMarks(double start, double end, int wanted);
// The same in frames, for audio without a sample rate: 1, 2 or 5 times a
// power of ten.
std::vector<TimeMark> FrameMarks(double start, double end, int wanted);

struct WaveformCaption {
  std::string title;
  double sampleRate = 0.0;
  uint64_t startFrame = 0;  // of the first frame drawn
  uint64_t frames = 0;      // drawn
};

// What the pictures are drawn on: SVG elements or a cairo surface.
struct Colour {
  uint8_t red = 0, green = 0, blue = 0;
  double alpha = 1.0;
};
struct Point {
  double x = 0.0, y = 0.0;
};
enum class Anchor { Start, Middle, End };

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void Rect(double x, double y, double width, double height, Colour fill,
                    const Colour* stroke) = 0;
  // `role` names the line in the picture's text form, where it has one.
  virtual void Line(Point from, Point to, Colour stroke, bool dashed, const char* role) = 0;
  // Closed outlines, each filled and stroked one pixel wide in one colour.
  virtual void Shapes(const std::vector<std::vector<Point>>& outlines, Colour colour,
                      const char* role) = 0;
  virtual void Text(Point at, const std::string& text, double size, Anchor anchor, Colour fill) = 0;
  virtual void BeginLane() {}
  virtual void EndLane() {}
};

// Where the first lane's plot area starts in the picture.
inline constexpr uint32_t kPlotLeft = 64;
inline constexpr uint32_t kPlotTop = 40;

struct PictureSize {
  uint32_t width = 0, height = 0;
};

// The picture's size for these columns and lanes.
PictureSize WaveformSize(const WaveformColumns& columns, uint32_t laneHeight);
// Draws everything: caption, time marks, a lane per channel with its peak
// band and, inside it, its RMS band.
void DrawWaveform(Canvas& canvas, const WaveformColumns& columns, const WaveformCaption& caption,
                  uint32_t laneHeight);

std::string RenderWaveformSvg(const WaveformColumns& columns, const WaveformCaption& caption,
                              uint32_t laneHeight);

// Whether this build can write PNG pictures.
bool PngAvailable();
// The PNG file's bytes; a Failure where PNG is not available.
std::vector<uint8_t> RenderWaveformPng(const WaveformColumns& columns,
                                       const WaveformCaption& caption, uint32_t laneHeight);

}  // namespace hvxhost
