/*
 * Checks how samples are reduced to columns of minimum, maximum and RMS, and how the columns are
 * drawn as an SVG or, where cairo is built in, a PNG. The tests fill ChannelBuffers, directly or
 * through Feed, add them to a WaveformColumns made for a fixed number of frames, then read columns
 * back or pass them to a renderer with a caption. The PNG test decodes its picture again and
 * compares brightness at chosen points.
 */
#include "tools/hvxhost/waveform/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using hvxhost::ChannelBuffers;
using hvxhost::TimeMarks;
using hvxhost::WaveformColumns;

// Feeds frames 0 to total - 1 in requests of `request` frames; channel 0 holds
// f / total, channel 1 its negative.
void Feed(WaveformColumns& columns, uint32_t total, uint32_t request) {
  // The same buffers serve each request, so Add has to take what it needs from them before it
  // returns.
  ChannelBuffers buffers(2, request);
  for (uint32_t done = 0; done < total; done += request) {
    const uint32_t n = std::min(request, total - done);
    for (uint32_t i = 0; i < n; ++i) {
      buffers.pointers()[0][i] = static_cast<float>(done + i) / static_cast<float>(total);
      buffers.pointers()[1][i] = -buffers.channel(0)[i];
    }
    columns.Add(buffers, n);
  }
}

TEST(WaveformColumns, MinAndMaxOfEachColumnAcrossRequestSeams) {
  WaveformColumns columns(2, 10, 100);
  // Requests of 7 against columns of 10 frames put seams inside columns: the second request holds
  // frames 7 to 13 and so feeds both column 0 and column 1.
  Feed(columns, 100, 7);
  for (uint32_t k = 0; k < 10; ++k) {
    const auto& up = columns.At(0, k);
    const auto& down = columns.At(1, k);
    ASSERT_FALSE(up.empty());
    EXPECT_FLOAT_EQ(up.min, static_cast<float>(k * 10) / 100.0f) << k;
    EXPECT_FLOAT_EQ(up.max, static_cast<float>(k * 10 + 9) / 100.0f) << k;
    EXPECT_FLOAT_EQ(down.min, -up.max);
    EXPECT_FLOAT_EQ(down.max, -up.min);
  }
}

// Four frames go to each column. In the first, each square is 0.25, so the mean is 0.25 and its
// root 0.5, even though the samples themselves add up to 0.
TEST(WaveformColumns, RmsOfEachColumn) {
  WaveformColumns columns(1, 2, 8);
  ChannelBuffers buffers(1, 8);
  const float values[] = {0.5f, -0.5f, 0.5f, -0.5f, 1.0f, 0.0f, 0.0f, 0.0f};
  for (uint32_t i = 0; i < 8; ++i) buffers.pointers()[0][i] = values[i];
  columns.Add(buffers, 8);
  EXPECT_DOUBLE_EQ(columns.At(0, 0).Rms(), 0.5);
  EXPECT_DOUBLE_EQ(columns.At(0, 1).Rms(), 0.5);  // sqrt(1 / 4)
  EXPECT_EQ(columns.At(0, 1).frames, 4u);
  // A span without frames has no mean to take, and has to answer 0 instead of the NaN that 0 / 0
  // would give.
  EXPECT_DOUBLE_EQ(hvxhost::ColumnSpan{}.Rms(), 0.0);
}

TEST(WaveformColumns, FewerFramesThanColumnsLeaveColumnsEmpty) {
  WaveformColumns columns(2, 10, 4);
  Feed(columns, 4, 4);
  for (uint32_t k = 0; k < 10; ++k) {
    // Whole-number division gives 0, 2, 5 and 7 for frames 0 to 3; the six other columns get no
    // frame and must say so, instead of showing a false 0.
    const bool expected = k == 0 || k == 2 || k == 5 || k == 7;  // f × 10 / 4
    EXPECT_EQ(!columns.At(0, k).empty(), expected) << k;
  }
}

// The NaNs take up all of column 0, which must stay empty. Frames 4 and 5 lie past the 4 the
// columns were made for: counted into the last column, their 0.9 would replace its maximum.
TEST(WaveformColumns, NaNsAndFramesPastTheEndAreLeftOut) {
  WaveformColumns columns(1, 2, 4);
  ChannelBuffers buffers(1, 6);
  const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::quiet_NaN(),
                          0.25f,
                          -0.5f,
                          0.9f,
                          0.9f};
  for (uint32_t i = 0; i < 6; ++i) buffers.pointers()[0][i] = values[i];
  columns.Add(buffers, 6);
  EXPECT_TRUE(columns.At(0, 0).empty());
  EXPECT_FLOAT_EQ(columns.At(0, 1).min, -0.5f);
  EXPECT_FLOAT_EQ(columns.At(0, 1).max, 0.25f);
}

// In each case the step is a round one that fits at most ten times into the span: 130 s takes
// steps of 15 s, as 10 s would need 13. Ten steps can mean eleven marks, as from 0.0 s to 2.0 s.
TEST(TimeMarks, LabelsReadWellAtAnyLength) {
  struct Case {
    double start, end;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0.0, 0.035, {"0 ms", "5 ms", "10 ms", "15 ms", "20 ms", "25 ms", "30 ms", "35 ms"}},
      {0.0,
       0.0004,
       {"0.00 ms", "0.05 ms", "0.10 ms", "0.15 ms", "0.20 ms", "0.25 ms", "0.30 ms", "0.35 ms",
        "0.40 ms"}},
      {0.0,
       2.0,
       {"0.0 s", "0.2 s", "0.4 s", "0.6 s", "0.8 s", "1.0 s", "1.2 s", "1.4 s", "1.6 s", "1.8 s",
        "2.0 s"}},
      {0.0, 7.3, {"0 s", "1 s", "2 s", "3 s", "4 s", "5 s", "6 s", "7 s"}},
      {0.0, 130.0, {"0:00", "0:15", "0:30", "0:45", "1:00", "1:15", "1:30", "1:45", "2:00"}},
      {0.0,
       17006.8,
       {"0:00:00", "0:30:00", "1:00:00", "1:30:00", "2:00:00", "2:30:00", "3:00:00", "3:30:00",
        "4:00:00", "4:30:00"}},
      // Part of a file: marks at the file's own times.
      {61.25, 61.5, {"1:01.25", "1:01.30", "1:01.35", "1:01.40", "1:01.45", "1:01.50"}},
      {1.03, 1.1, {"1.03 s", "1.04 s", "1.05 s", "1.06 s", "1.07 s", "1.08 s", "1.09 s", "1.10 s"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    for (const auto& mark : TimeMarks(c.start, c.end, 10)) {
      // Marks worked out in floating point can land a hair beyond an end they should meet, hence
      // the tolerance.
      EXPECT_GE(mark.at, c.start - 1e-9);
      EXPECT_LE(mark.at, c.end + 1e-9);
      labels.push_back(mark.label);
    }
    EXPECT_EQ(labels, c.labels) << c.start << " to " << c.end;
  }
  EXPECT_TRUE(TimeMarks(0.0, 0.0, 10).empty());
  EXPECT_TRUE(TimeMarks(0.0, std::nan(""), 10).empty());
  EXPECT_TRUE(TimeMarks(2.0, 1.0, 10).empty());

  std::vector<std::string> frames;
  for (const auto& mark : hvxhost::FrameMarks(100.0, 1000.0, 5)) frames.push_back(mark.label);
  EXPECT_EQ(frames, (std::vector<std::string>{"200", "400", "600", "800", "1000"}));
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(WaveformSvg, OneLanePerChannelAndAMarkPerTimeStep) {
  WaveformColumns columns(2, 1000, 1000);
  Feed(columns, 1000, 333);
  hvxhost::WaveformCaption caption;
  caption.title = "a <b> & c";
  caption.sampleRate = 500.0;
  // 1000 frames at 500 Hz last 2 s, the span whose marks are counted below.
  caption.frames = 1000;
  const std::string svg = RenderWaveformSvg(columns, caption, 100);
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_EQ(Count(svg, "<g class=\"lane\">"), 2u);
  EXPECT_EQ(Count(svg, "<path class=\"peak\" d=\"M"), 2u);
  EXPECT_EQ(Count(svg, "<path class=\"rms\" d=\"M"), 2u);
  EXPECT_EQ(Count(svg, "class=\"time-mark\""), TimeMarks(0.0, 2.0, 10).size());
  EXPECT_EQ(Count(svg, "a &lt;b&gt; &amp; c"), 1u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

  // Fewer frames than columns: each sample a point, joined by lines.
  WaveformColumns wide(2, 1000, 40);
  Feed(wide, 40, 40);
  caption.frames = 40;
  const std::string close = RenderWaveformSvg(wide, caption, 100);
  // 40 samples have 39 gaps between neighbours, in each of two lanes.
  EXPECT_EQ(Count(close, "class=\"samples\""), 2u * 39u);
  EXPECT_EQ(Count(close, "class=\"peak\""), 0u);
  caption.frames = 1000;

  // Narrower, the marks thin out rather than crowd their labels.
  WaveformColumns narrow(2, 120, 1000);
  Feed(narrow, 1000, 1000);
  const size_t marks = Count(RenderWaveformSvg(narrow, caption, 100), "class=\"time-mark\"");
  EXPECT_GE(marks, 2u);
  EXPECT_LE(marks, 3u);
}

}  // namespace

#ifdef HVXHOST_WITH_CAIRO
#  include <cairo.h>

namespace {

// Read position in a PNG held in memory. The bytes are only referred to, so they must outlive the
// reader.
struct PngReader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  // Cairo expects the full length or an error, so a PNG that ends early fails here and shows up in
  // the surface's status.
  if (reader->at + length > reader->bytes.size()) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(reader->bytes.begin() + static_cast<std::ptrdiff_t>(reader->at), length, data);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// Brightness of a pixel: red + green + blue.
int Brightness(cairo_surface_t* surface, uint32_t x, uint32_t y) {
  const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
  const unsigned char* row = cairo_image_surface_get_data(surface) + size_t{y} * stride;
  uint32_t pixel = 0;
  // Cairo keeps a pixel as one 32-bit number in the machine's byte order; copied whole, it gives
  // the same colours to the shifts on either order.
  std::memcpy(&pixel, row + size_t{x} * 4, 4);
  return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
}

TEST(WaveformPng, RmsBandInsideThePeakBand) {
  ASSERT_TRUE(hvxhost::PngAvailable());
  // A full-scale 0.8 sine: RMS 0.566 in every column.
  constexpr uint32_t kFrames = 40000;
  constexpr uint32_t kLane = 200;
  WaveformColumns columns(1, 400, kFrames);
  ChannelBuffers buffers(1, kFrames);
  // A column takes 100 frames, about three periods of 31.4 frames, so no column misses the crests.
  for (uint32_t f = 0; f < kFrames; ++f) {
    buffers.pointers()[0][f] = 0.8f * static_cast<float>(std::sin(f * 0.2));
  }
  columns.Add(buffers, kFrames);
  hvxhost::WaveformCaption caption;
  caption.title = "sine";
  caption.sampleRate = 8000;
  caption.frames = kFrames;
  const std::vector<uint8_t> png = hvxhost::RenderWaveformPng(columns, caption, kLane);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // Drawn again after the font caches were let go: the same picture.
  EXPECT_EQ(hvxhost::RenderWaveformPng(columns, caption, kLane), png);

  PngReader reader{png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  const hvxhost::PictureSize size = hvxhost::WaveformSize(columns, kLane);
  EXPECT_EQ(cairo_image_surface_get_width(surface), static_cast<int>(size.width));
  EXPECT_EQ(cairo_image_surface_get_height(surface), static_cast<int>(size.height));
  // Turns a sample value into a picture row: 1 is the top of the lane, 0 its middle and -1 its
  // bottom, so 0.3 lies 70 rows down and -0.3 lies 130.
  const auto y = [&](double value) {
    return static_cast<uint32_t>(hvxhost::kPlotTop + (1.0 - value) * kLane / 2.0);
  };
  const uint32_t x = hvxhost::kPlotLeft + 200;
  // 0.3 is within the RMS of 0.566, 0.7 between that and the peak of 0.8, and 0.9 beyond the wave.
  const int rms = Brightness(surface, x, y(0.3));
  const int peak = Brightness(surface, x, y(0.7));
  const int outside = Brightness(surface, x, y(0.9));
  EXPECT_EQ(Brightness(surface, x, y(-0.3)), rms);
  EXPECT_EQ(Brightness(surface, x, y(-0.7)), peak);
  // The bands get darker inwards; a margin of 100 out of a possible 765 keeps them clearly apart.
  EXPECT_LT(rms + 100, peak);
  EXPECT_LT(peak + 100, outside);
  cairo_surface_destroy(surface);
}

}  // namespace
#endif
