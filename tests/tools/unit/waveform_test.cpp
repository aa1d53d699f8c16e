#include "tools/hvxhost/waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using hvxhost::ChannelBuffers;
using hvxhost::TimeMarks;
using hvxhost::WaveformColumns;

// Feeds frames 0 to total - 1 in requests of `request` frames; channel 0 holds
// f / total, channel 1 its negative.
void Feed(WaveformColumns& columns, uint32_t total, uint32_t request) {
  ChannelBuffers buffers(2, request);
  for (uint32_t done = 0; done < total; done += request) {
    const uint32_t n = std::min(request, total - done);
    for (uint32_t i = 0; i < n; ++i) {
      buffers.channel(0)[i] = static_cast<float>(done + i) / static_cast<float>(total);
      buffers.channel(1)[i] = -buffers.channel(0)[i];
    }
    columns.Add(buffers, n);
  }
}

TEST(WaveformColumns, MinAndMaxOfEachColumnAcrossRequestSeams) {
  WaveformColumns columns(2, 10, 100);
  Feed(columns, 100, 7);
  for (uint32_t k = 0; k < 10; ++k) {
    const auto& up = columns.At(0, k);
    const auto& down = columns.At(1, k);
    ASSERT_FALSE(up.empty);
    EXPECT_FLOAT_EQ(up.min, static_cast<float>(k * 10) / 100.0f) << k;
    EXPECT_FLOAT_EQ(up.max, static_cast<float>(k * 10 + 9) / 100.0f) << k;
    EXPECT_FLOAT_EQ(down.min, -up.max);
    EXPECT_FLOAT_EQ(down.max, -up.min);
  }
}

TEST(WaveformColumns, FewerFramesThanColumnsLeaveColumnsEmpty) {
  WaveformColumns columns(2, 10, 4);
  Feed(columns, 4, 4);
  for (uint32_t k = 0; k < 10; ++k) {
    const bool expected = k == 0 || k == 2 || k == 5 || k == 7;  // f × 10 / 4
    EXPECT_EQ(!columns.At(0, k).empty, expected) << k;
  }
}

TEST(WaveformColumns, NaNsAndFramesPastTheEndAreLeftOut) {
  WaveformColumns columns(1, 2, 4);
  ChannelBuffers buffers(1, 6);
  const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::quiet_NaN(),
                          0.25f,
                          -0.5f,
                          0.9f,
                          0.9f};
  for (uint32_t i = 0; i < 6; ++i) buffers.channel(0)[i] = values[i];
  columns.Add(buffers, 6);
  EXPECT_TRUE(columns.At(0, 0).empty);
  EXPECT_FLOAT_EQ(columns.At(0, 1).min, -0.5f);
  EXPECT_FLOAT_EQ(columns.At(0, 1).max, 0.25f);
}

TEST(TimeMarks, RoundStepsFromZeroToTheEnd) {
  struct Case {
    double duration;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {2.0, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2", "1.4", "1.6", "1.8", "2.0"}},
      {7.3, {"0", "1", "2", "3", "4", "5", "6", "7"}},
      {0.035, {"0.000", "0.005", "0.010", "0.015", "0.020", "0.025", "0.030", "0.035"}},
      {130.0, {"0", "20", "40", "60", "80", "100", "120"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    for (const auto& mark : TimeMarks(c.duration, 10)) labels.push_back(mark.label);
    EXPECT_EQ(labels, c.labels) << c.duration;
  }
  EXPECT_TRUE(TimeMarks(0.0, 10).empty());
  EXPECT_TRUE(TimeMarks(std::nan(""), 10).empty());
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(WaveformSvg, OneLanePerChannelAndAMarkPerTimeStep) {
  WaveformColumns columns(2, 200, 1000);
  Feed(columns, 1000, 333);
  hvxhost::WaveformCaption caption;
  caption.title = "a <b> & c";
  caption.sampleRate = 500.0;
  caption.frames = 1000;
  const std::string svg = RenderWaveformSvg(columns, caption, 100);
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_EQ(Count(svg, "<g class=\"lane\">"), 2u);
  EXPECT_EQ(Count(svg, "<path d=\"M"), 2u);
  EXPECT_EQ(Count(svg, "class=\"time-mark\""), TimeMarks(2.0, 10).size());
  EXPECT_EQ(Count(svg, "a &lt;b&gt; &amp; c"), 1u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

}  // namespace
