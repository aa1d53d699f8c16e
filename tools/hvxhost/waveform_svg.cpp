/*
 * Builds the whole SVG picture by appending to one string, in painting order: background, title,
 * time marks, then a group per channel. The height of the stacked lanes is worked out first, since
 * the root element's size and the marks' lower ends depend on it. Each lane holds its frame, guide
 * lines and labels, and one filled band whose path comes from LanePath.
 */
#include "tools/hvxhost/waveform.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace hvxhost {

namespace {

// The left margin holds the channel names and the +1 and -1 labels, the bottom one the labels of
// the time marks.
constexpr int kLeft = 64;
constexpr int kRight = 16;
constexpr int kTop = 40;
constexpr int kBottom = 36;
constexpr int kLaneGap = 12;
constexpr int kWantedMarks = 10;

// Two decimals place coordinates to a hundredth of a pixel and keep the paths short.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The filled outline of one lane: for every run of columns that hold frames,
// along the maxima left to right and back along the minima. A column whose
// span is flatter than a pixel is drawn one pixel high so silence shows; the
// outline is stroked as well, so thin spans and jumps between columns stay
// visible.
std::string LanePath(const WaveformColumns& columns, uint32_t channel, double laneTop,
                     double halfHeight) {
  // Full scale spans the lane: +1 gives laneTop, 0 the middle and -1 laneTop + 2 × halfHeight.
  // Louder values are held at the edge.
  const auto y = [&](float value) {
    return laneTop + (1.0 - std::clamp(static_cast<double>(value), -1.0, 1.0)) * halfHeight;
  };
  std::string path;
  uint32_t column = 0;
  while (column < columns.columns()) {
    if (columns.At(channel, column).empty) {
      ++column;
      continue;
    }
    uint32_t end = column;
    while (end < columns.columns() && !columns.At(channel, end).empty) ++end;
    // One piece per column, each already running right to left. Reversing the order of the pieces,
    // not of the points, makes the way back continuous: for a run of two columns from x 64, the
    // top goes 64, 65, 65, 66 and the return 66, 65, 65, 64.
    std::vector<std::string> back;
    for (uint32_t c = column; c < end; ++c) {
      const ColumnSpan& span = columns.At(channel, c);
      double top = y(span.max);
      double bottom = y(span.min);
      // A silent column in a lane centred on 90 is drawn from 89.5 to 90.5.
      if (bottom - top < 1.0) {
        const double middle = (top + bottom) / 2.0;
        top = middle - 0.5;
        bottom = middle + 0.5;
      }
      const double x0 = kLeft + c;
      // Only the run's first column moves the pen; the others draw on from it, which also makes
      // the upright edge between two columns of different height.
      path += (c == column ? "M" : "L") + Number(x0) + "," + Number(top) + "L" + Number(x0 + 1) +
              "," + Number(top);
      back.push_back("L" + Number(x0 + 1) + "," + Number(bottom) + "L" + Number(x0) + "," +
                     Number(bottom));
    }
    for (auto piece = back.rbegin(); piece != back.rend(); ++piece) path += *piece;
    path += "Z";
    column = end;
  }
  return path;
}

}  // namespace

std::string RenderWaveformSvg(const WaveformColumns& columns, const WaveformCaption& caption,
                              uint32_t laneHeight) {
  // Without channels the picture still gets the height of one lane, and lanes - 1 cannot wrap
  // around.
  const uint32_t lanes = std::max<uint32_t>(columns.channels(), 1);
  const double plotWidth = columns.columns();
  const double halfHeight = laneHeight / 2.0;
  // Gaps lie between lanes only: two lanes of 100 make 212, and the picture 40 + 212 + 36 = 288
  // high.
  const double lanesHeight =
      lanes * static_cast<double>(laneHeight) + (lanes - 1) * static_cast<double>(kLaneGap);
  const double width = kLeft + plotWidth + kRight;
  const double height = kTop + lanesHeight + kBottom;

  std::string svg;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) + "\" height=\"" +
         Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " + Number(height) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  // First, because later elements cover earlier ones.
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + std::to_string(kLeft) + "\" y=\"24\" font-size=\"15\">" +
         Escape(caption.title) + "</text>\n";

  // Time marks across every lane, labelled under the last one.
  const bool seconds = caption.sampleRate > 0.0;
  // Without a sample rate the axis counts frames, and the labels below go without their unit.
  const double duration = seconds ? static_cast<double>(caption.frames) / caption.sampleRate
                                  : static_cast<double>(caption.frames);
  for (const TimeMark& mark : TimeMarks(duration, kWantedMarks)) {
    // With a duration of 2 and 800 columns, the mark at 0.5 lies at 64 + 200 = 264. The division
    // is sound for an empty picture too, as TimeMarks returns no marks for a duration of zero.
    const double x = kLeft + mark.seconds / duration * plotWidth;
    svg += "<line class=\"time-mark\" x1=\"" + Number(x) + "\" y1=\"" + Number(kTop) + "\" x2=\"" +
           Number(x) + "\" y2=\"" + Number(kTop + lanesHeight + 4) + "\" stroke=\"#d8d8d8\"/>\n";
    // The label needs no escaping: TimeMarks formats it from a number.
    svg += "<text x=\"" + Number(x) + "\" y=\"" + Number(kTop + lanesHeight + 18) +
           "\" text-anchor=\"middle\" fill=\"#444\">" + mark.label + (seconds ? " s" : "") +
           "</text>\n";
  }

  for (uint32_t channel = 0; channel < columns.channels(); ++channel) {
    const double laneTop = kTop + channel * static_cast<double>(laneHeight + kLaneGap);
    const double middle = laneTop + halfHeight;
    svg += "<g class=\"lane\">\n";
    // The partly transparent fill lets the time marks beneath show through.
    svg += "<rect x=\"" + std::to_string(kLeft) + "\" y=\"" + Number(laneTop) + "\" width=\"" +
           Number(plotWidth) + "\" height=\"" + std::to_string(laneHeight) +
           "\" fill=\"#f4f6f8\" fill-opacity=\"0.6\" stroke=\"#b0b0b0\"/>\n";
    // Dashed guides at half of full scale, placed by the same scale as LanePath's y.
    for (double level : {0.5, -0.5}) {
      const double y = middle - level * halfHeight;
      svg += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + Number(y) + "\" x2=\"" +
             Number(kLeft + plotWidth) + "\" y2=\"" + Number(y) +
             "\" stroke=\"#e2e2e2\" stroke-dasharray=\"4 4\"/>\n";
    }
    svg += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + Number(middle) + "\" x2=\"" +
           Number(kLeft + plotWidth) + "\" y2=\"" + Number(middle) + "\" stroke=\"#9a9a9a\"/>\n";
    // Follows the guides and the zero line, so the signal covers them. A channel whose columns are
    // all empty gets an empty path, which draws nothing.
    svg +=
        "<path d=\"" + LanePath(columns, channel, laneTop, halfHeight) +
        "\" fill=\"#1f6fb2\" stroke=\"#1f6fb2\" stroke-width=\"1\" stroke-linejoin=\"round\"/>\n";
    // y is the text's baseline; 4 pixels below the middle, the name looks centred on the zero
    // line.
    svg += "<text x=\"8\" y=\"" + Number(middle + 4) + "\">ch " + std::to_string(channel + 1) +
           "</text>\n";
    svg += "<text x=\"" + std::to_string(kLeft - 4) + "\" y=\"" + Number(laneTop + 10) +
           "\" text-anchor=\"end\" font-size=\"10\" fill=\"#666\">+1</text>\n";
    svg += "<text x=\"" + std::to_string(kLeft - 4) + "\" y=\"" + Number(laneTop + laneHeight - 2) +
           "\" text-anchor=\"end\" font-size=\"10\" fill=\"#666\">-1</text>\n";
    svg += "</g>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace hvxhost
