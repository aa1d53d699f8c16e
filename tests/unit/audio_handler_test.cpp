/*
 * Checks the state of a new AudioHandler and how its channel map is set up. SetChannels builds a
 * map with one entry per output, SelectSingleChannel replaces it with a single entry, and a later
 * SetChannels builds it anew.
 */
#include "audio/audio_handler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(AudioHandler, StartsWithTheInitialValues) {
  AudioHandler handler(6);
  EXPECT_EQ(handler.totalFrames, -1);
  EXPECT_EQ(handler.sourceChannels, 0u);
  EXPECT_EQ(handler.outputChannels, 0u);
  EXPECT_EQ(handler.bytesPerSample, 2u);
  EXPECT_EQ(handler.sampleType, SampleType::Int16LE);
  EXPECT_EQ(handler.dataOffset, -1);
  EXPECT_EQ(handler.blockFrames, 0xFFFFFFFFu);
  EXPECT_EQ(handler.blockSamples, 0xFFFFFFFFu);
  EXPECT_EQ(handler.blockStart, -1);
  EXPECT_EQ(handler.position, -1);
  EXPECT_TRUE(handler.channelMap.empty());
  EXPECT_FALSE(handler.remapChannels);
  EXPECT_EQ(handler.readFrames, nullptr);
  EXPECT_EQ(handler.maxOutputChannels, 6u);
  EXPECT_TRUE(handler.rawBlock.empty());
  EXPECT_FALSE(handler.blockLoaded);
}

// source and requested go into SetChannels; outputs and map are what must come out, with -1 for an
// output that no source channel feeds.
struct ChannelLayout {
  uint32_t source;
  uint32_t requested;
  uint32_t outputs;
  std::vector<int32_t> map;
};

// Outputs are the requested count, capped at the 6 given to the constructor. 2 sources with 4
// requested give 0, 1, -1, -1. The largest counts must compare as unsigned: read as signed, they
// would be -1.
TEST(AudioHandler, SetChannelsCapsOutputsAndSilencesMissingSources) {
  const ChannelLayout layouts[] = {
      {2, 2, 2, {0, 1}},
      {8, 8, 6, {0, 1, 2, 3, 4, 5}},
      {2, 4, 4, {0, 1, -1, -1}},
      {0, 0, 0, {}},
      {1, 1, 1, {0}},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 6, {0, 1, 2, 3, 4, 5}},
  };
  for (const ChannelLayout& layout : layouts) {
    AudioHandler handler(6);
    handler.SetChannels(layout.source, layout.requested);
    EXPECT_EQ(handler.sourceChannels, layout.source);
    EXPECT_EQ(handler.outputChannels, layout.outputs) << layout.source << "/" << layout.requested;
    EXPECT_EQ(handler.channelMap, layout.map) << layout.source << "/" << layout.requested;
    EXPECT_FALSE(handler.remapChannels);
  }
}

TEST(AudioHandler, SingleChannelSelectionIsUndoneBySetChannels) {
  AudioHandler handler(6);
  handler.SetChannels(5, 5);
  handler.SelectSingleChannel(3);
  EXPECT_EQ(handler.outputChannels, 1u);
  EXPECT_EQ(handler.channelMap, std::vector<int32_t>{3});
  EXPECT_TRUE(handler.remapChannels);
  EXPECT_EQ(handler.sourceChannels, 5u);

  // The same counts as before must still rebuild the map.
  handler.SetChannels(5, 5);
  EXPECT_EQ(handler.outputChannels, 5u);
  EXPECT_EQ(handler.channelMap, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(handler.remapChannels);
}

}  // namespace
