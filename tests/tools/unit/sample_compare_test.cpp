/*
 * Checks when two samples count as equal and how the first difference is found between interleaved
 * reference frames and separate plug-in buffers. Streams builds matching data in both layouts, and
 * the tests then spoil single samples and expect the earliest frame, and within it the lowest
 * channel.
 */
#include "tools/hvxhost/verify/sample_compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using hvxhost::FirstMismatch;
using hvxhost::SamplesMatch;

TEST(SampleCompare, MatchIsEqualityOrTheSameBits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(SamplesMatch(0.5f, 0.5f));
  // The two zeros differ in their bits but compare equal, while a NaN equals nothing, itself
  // included, and matches only by its bits. Both comparisons are therefore needed.
  EXPECT_TRUE(SamplesMatch(0.0f, -0.0f));
  EXPECT_TRUE(SamplesMatch(nan, nan));
  EXPECT_FALSE(SamplesMatch(nan, 0.0f));
  EXPECT_FALSE(SamplesMatch(0.5f, std::nextafter(0.5f, 1.0f)));
}

// Reference frames of 3 channels; the plug-in's output holds channels 1 and 2.
struct Streams {
  std::vector<float> reference;
  std::vector<std::vector<float>> channels{2};
  std::vector<float*> pointers;

  explicit Streams(uint32_t frames) {
    for (uint32_t f = 0; f < frames; ++f) {
      // The value tells its place: 202 is frame 20, reference channel 2, which is channel 1 of the
      // plug-in's output.
      for (uint32_t c = 0; c < 3; ++c) reference.push_back(static_cast<float>(f * 10 + c));
      channels[0].push_back(static_cast<float>(f * 10 + 1));
      channels[1].push_back(static_cast<float>(f * 10 + 2));
    }
    // Taken only after the filling, since push_back may move a vector's storage. A copy of this
    // struct would still point into the original.
    pointers = {channels[0].data(), channels[1].data()};
  }
  std::optional<hvxhost::Mismatch> First(uint32_t frames) const {
    return FirstMismatch(pointers.data(), 2, reference.data(), 3, 1, frames);
  }
};

TEST(SampleCompare, IdenticalStreamsHaveNoMismatch) {
  const Streams streams(50);
  EXPECT_FALSE(streams.First(50).has_value());
}

TEST(SampleCompare, FirstMismatchByFrameThenChannel) {
  Streams streams(50);
  streams.channels[1][20] = -1.0f;  // later frame, first found only without the one below
  streams.channels[0][31] = -2.0f;
  auto mismatch = streams.First(50);
  ASSERT_TRUE(mismatch.has_value());
  EXPECT_EQ(mismatch->frame, 20u);
  EXPECT_EQ(mismatch->channel, 1u);
  EXPECT_EQ(mismatch->plugin, -1.0f);
  EXPECT_EQ(mismatch->reference, 202.0f);

  streams.channels[0][20] = -3.0f;  // same frame, lower channel
  mismatch = streams.First(50);
  ASSERT_TRUE(mismatch.has_value());
  EXPECT_EQ(mismatch->frame, 20u);
  EXPECT_EQ(mismatch->channel, 0u);
  // Frames beyond the compared count are not looked at.
  EXPECT_FALSE(streams.First(20).has_value());
}

}  // namespace
