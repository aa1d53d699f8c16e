/*
 * Lays out and paints a waveform picture on an abstract Canvas, so that the geometry here serves
 * SVG and cairo alike. WaveformSize gives the picture's extent, and DrawWaveform starts from that
 * same size, so a renderer that sizes its output with it gets a picture that fits. DrawWaveform
 * paints back to front: background, title, time marks, then one lane per channel. Within a lane
 * the signal comes from SamplePoints when there are fewer frames than columns, and otherwise from
 * two calls of Bands, which differ only in the function that picks a column's low and high value.
 */
#include "tools/hvxhost/waveform/picture.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace hvxhost {

namespace {

// Taken from picture.h, so that the position published there and the one drawn here cannot drift
// apart.
constexpr uint32_t kLeft = kPlotLeft;
constexpr uint32_t kRight = 24;
constexpr uint32_t kTop = kPlotTop;
constexpr uint32_t kBottom = 36;
constexpr uint32_t kLaneGap = 12;
// An upper limit: Marks counts down from here until the labels fit.
constexpr int kWantedMarks = 10;
// A label is about this wide per character at the marks' size; marks are
// thinned so that labels never touch.
constexpr double kLabelCharWidth = 7.0;

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kLaneFill{244, 246, 248};
constexpr Colour kLaneEdge{176, 176, 176};
constexpr Colour kGuide{226, 226, 226};
constexpr Colour kAxis{154, 154, 154};
constexpr Colour kMark{216, 216, 216};
constexpr Colour kPeak{138, 182, 224};
constexpr Colour kRms{31, 95, 153};
constexpr Colour kText{34, 34, 34};
constexpr Colour kQuiet{102, 102, 102};

// For every run of columns that hold frames, an outline along the upper
// values left to right and back along the lower ones. Spans flatter than a
// pixel are drawn a pixel high, so that silence shows.
template <typename Extent>
std::vector<std::vector<Point>> Bands(const WaveformColumns& columns, uint32_t channel,
                                      double laneTop, double halfHeight, const Extent& extent) {
  // Maps +1 to the lane's top and -1 to its bottom, clamping values beyond, so that loud samples
  // stay inside the lane. With laneTop 40 and halfHeight 50, 0.5 lands at 40 + 0.5 × 50 = 65.
  const auto y = [&](double value) {
    return laneTop + (1.0 - std::clamp(value, -1.0, 1.0)) * halfHeight;
  };
  std::vector<std::vector<Point>> outlines;
  uint32_t column = 0;
  while (column < columns.columns()) {
    if (columns.At(channel, column).empty()) {
      ++column;
      continue;
    }
    // The run stops at the first empty column, and the next one starts a new outline, so no band
    // is drawn across a gap.
    uint32_t end = column;
    while (end < columns.columns() && !columns.At(channel, end).empty()) ++end;
    std::vector<Point> top;
    std::vector<Point> bottom;
    for (uint32_t c = column; c < end; ++c) {
      const auto [low, high] = extent(columns.At(channel, c));
      double upper = y(high);
      double lower = y(low);
      // y grows downwards, so lower - upper is the span's height. Silence in a lane centred on 90
      // has both at 90 and becomes 89.5 to 90.5.
      if (lower - upper < 1.0) {
        const double middle = (upper + lower) / 2.0;
        upper = middle - 0.5;
        lower = middle + 0.5;
      }
      const double x = kLeft + static_cast<double>(c);
      // Two points per column keep the upper edge level across the whole pixel instead of sloping
      // to the next value.
      top.push_back({x, upper});
      top.push_back({x + 1.0, upper});
      bottom.push_back({x + 1.0, lower});
      bottom.push_back({x, lower});
    }
    top.insert(top.end(), bottom.rbegin(), bottom.rend());
    outlines.push_back(std::move(top));
    column = end;
  }
  return outlines;
}

// Reads span.max alone, which is the sample itself while a column holds one frame. Unlike Bands,
// it passes over empty columns without breaking the line, since gaps between samples are normal at
// this zoom.
void SamplePoints(Canvas& canvas, const WaveformColumns& columns, uint32_t channel, double laneTop,
                  double halfHeight) {
  std::optional<Point> previous;
  for (uint32_t c = 0; c < columns.columns(); ++c) {
    const ColumnSpan& span = columns.At(channel, c);
    if (span.empty()) continue;
    const Point point{kLeft + c + 0.5,
                      laneTop + (1.0 - std::clamp<double>(span.max, -1.0, 1.0)) * halfHeight};
    if (previous) canvas.Line(*previous, point, kRms, false, "samples");
    canvas.Rect(point.x - 1.5, point.y - 1.5, 3.0, 3.0, kRms, nullptr);
    previous = point;
  }
}

std::vector<TimeMark> Marks(const WaveformCaption& caption, double plotWidth) {
  const bool timed = caption.sampleRate > 0.0;
  const double scale = timed ? caption.sampleRate : 1.0;
  const double start = static_cast<double>(caption.startFrame) / scale;
  const double end = static_cast<double>(caption.startFrame + caption.frames) / scale;
  // Fewer marks while their labels would crowd each other.
  for (int wanted = kWantedMarks; wanted >= 1; --wanted) {
    auto marks = timed ? TimeMarks(start, end, wanted) : FrameMarks(start, end, wanted);
    size_t longest = 0;
    for (const TimeMark& mark : marks) longest = std::max(longest, mark.label.size());
    // Pixels between the first two marks; a lone mark has the whole plot to itself. Over 10 s in
    // 1000 columns, marks 1 s apart are 100 pixels apart, enough for a longest label of 4
    // characters, which asks for (4 + 2) × 7 = 42.
    const double spacing =
        marks.size() < 2 ? plotWidth : (marks[1].at - marks[0].at) / (end - start) * plotWidth;
    // The pass with wanted == 1 is accepted even when crowded, so the loop itself returns.
    if (spacing >= (static_cast<double>(longest) + 2.0) * kLabelCharWidth || wanted == 1) {
      return marks;
    }
  }
  return {};
}

}  // namespace

PictureSize WaveformSize(const WaveformColumns& columns, uint32_t laneHeight) {
  // At least one lane, or lanes - 1 below would wrap around without channels. Two channels, 800
  // columns and a laneHeight of 100 give 888 by 288.
  const uint32_t lanes = std::max<uint32_t>(columns.channels(), 1);
  return {kLeft + columns.columns() + kRight,
          kTop + lanes * laneHeight + (lanes - 1) * kLaneGap + kBottom};
}

void DrawWaveform(Canvas& canvas, const WaveformColumns& columns, const WaveformCaption& caption,
                  uint32_t laneHeight) {
  const PictureSize size = WaveformSize(columns, laneHeight);
  const double plotWidth = columns.columns();
  const double halfHeight = laneHeight / 2.0;
  const double lanesBottom = size.height - kBottom;
  canvas.Rect(0, 0, size.width, size.height, kWhite, nullptr);
  canvas.Text({kLeft, 24}, caption.title, 15, Anchor::Start, kText);

  // Time marks across every lane, labelled under the last one.
  const double start = static_cast<double>(caption.startFrame);
  const double scale = caption.sampleRate > 0.0 ? caption.sampleRate : 1.0;
  for (const TimeMark& mark : Marks(caption, plotWidth)) {
    // mark.at * scale turns seconds back into frames; for frame marks scale is 1. At 48000 Hz,
    // with 96000 frames drawn from frame 48000, the mark at 2 s lies at (96000 - 48000) / 96000 =
    // 0.5 of the plot.
    const double x =
        kLeft + (mark.at * scale - start) / static_cast<double>(caption.frames) * plotWidth;
    canvas.Line({x, kTop}, {x, lanesBottom + 4}, kMark, false, "time-mark");
    canvas.Text({x, lanesBottom + 18}, mark.label, 12, Anchor::Middle, kQuiet);
  }

  for (uint32_t channel = 0; channel < columns.channels(); ++channel) {
    const double laneTop = kTop + channel * static_cast<double>(laneHeight + kLaneGap);
    const double middle = laneTop + halfHeight;
    canvas.BeginLane();
    // Lets the time marks, painted earlier, show through the lane.
    const Colour translucent{kLaneFill.red, kLaneFill.green, kLaneFill.blue, 0.6};
    canvas.Rect(kLeft, laneTop, plotWidth, laneHeight, translucent, &kLaneEdge);
    for (double level : {0.5, -0.5}) {
      const double y = middle - level * halfHeight;
      canvas.Line({kLeft, y}, {kLeft + plotWidth, y}, kGuide, true, nullptr);
    }
    canvas.Line({kLeft, middle}, {kLeft + plotWidth, middle}, kAxis, false, nullptr);
    if (caption.frames < columns.columns()) {
      // Fewer frames than columns, each in a column of its own: the samples
      // as points joined by lines, as an editor shows them close up.
      SamplePoints(canvas, columns, channel, laneTop, halfHeight);
    } else {
      // The peak band goes first, because the RMS band has to lie on top of it.
      canvas.Shapes(Bands(columns, channel, laneTop, halfHeight,
                          [](const ColumnSpan& span) {
                            return std::pair<double, double>(span.min, span.max);
                          }),
                    kPeak, "peak");
      // RMS as ±level about zero, kept within the column's peaks (a signal
      // with an offset has an RMS level beyond one of them).
      canvas.Shapes(Bands(columns, channel, laneTop, halfHeight,
                          [](const ColumnSpan& span) {
                            const double rms = span.Rms();
                            const double high = std::min<double>(rms, span.max);
                            const double low = std::max<double>(-rms, span.min);
                            // For a constant positive signal, rounding may put rms just under
                            // span.min, and low would then exceed high; the inner min keeps the
                            // pair in order. A span of 0.2 to 0.4 with an RMS of 0.3 gives 0.2 to
                            // 0.3.
                            return std::pair<double, double>(std::min(low, high), high);
                          }),
                    kRms, "rms");
    }
    canvas.Text({8, middle + 4}, "ch " + std::to_string(channel + 1), 12, Anchor::Start, kText);
    canvas.Text({kLeft - 4, laneTop + 10}, "+1", 10, Anchor::End, kQuiet);
    canvas.Text({kLeft - 4, laneTop + laneHeight - 2}, "-1", 10, Anchor::End, kQuiet);
    canvas.EndLane();
  }
}

}  // namespace hvxhost
