/*
 * Checks the level meter and the decibel conversion on signals whose results are known by
 * arithmetic. Sample blocks go into one meter in two requests of different lengths, and the levels
 * read afterwards must cover both together; a meter given nothing must still report its channels,
 * with zero RMS.
 */
#include "tools/hvxhost/host_view/levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using hvxhost::ChannelBuffers;
using hvxhost::LevelMeter;
using hvxhost::ToDecibels;

TEST(Levels, PeakAndRmsPerChannelAcrossRequests) {
  // Channel 0: a square wave of ±0.5; channel 1: a full-scale sine over whole
  // periods; channel 2: silence.
  const uint32_t frames = 64;
  ChannelBuffers buffers(3, frames);
  for (uint32_t f = 0; f < frames; ++f) {
    buffers.pointers()[0][f] = f % 2 ? 0.5f : -0.5f;
    buffers.pointers()[1][f] = static_cast<float>(std::sin(2.0 * std::numbers::pi * f / 16.0));
    buffers.pointers()[2][f] = 0.0f;
  }
  LevelMeter meter(3);
  meter.Add(buffers, 40);
  // The second request delivers the rest from the start of its buffers.
  for (uint32_t c = 0; c < 3; ++c) {
    // Frames 40 to 63 move down to 0 to 23. Source and destination do not overlap, so copying in
    // ascending order loses nothing.
    for (uint32_t f = 0; f < 24; ++f) buffers.pointers()[c][f] = buffers.channel(c)[f + 40];
  }
  meter.Add(buffers, 24);
  const auto levels = meter.Levels();
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_DOUBLE_EQ(levels[0].peak, 0.5);
  EXPECT_DOUBLE_EQ(levels[0].rms, 0.5);
  EXPECT_NEAR(levels[1].peak, 1.0, 1e-6);
  EXPECT_NEAR(levels[1].rms, std::sqrt(0.5), 1e-6);
  EXPECT_EQ(levels[2].peak, 0.0);
  EXPECT_EQ(levels[2].rms, 0.0);
}

TEST(Levels, NoFramesGiveZeroLevels) {
  LevelMeter meter(2);
  const auto levels = meter.Levels();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1].rms, 0.0);
}

TEST(Levels, Decibels) {
  EXPECT_DOUBLE_EQ(ToDecibels(1.0), 0.0);
  // A ratio of amplitudes: 20 * log10(0.5) is about -6.0206, where a ratio of powers would give
  // half that.
  EXPECT_NEAR(ToDecibels(0.5), -6.0206, 1e-4);
  EXPECT_EQ(ToDecibels(0.0), -std::numeric_limits<double>::infinity());
}

}  // namespace
