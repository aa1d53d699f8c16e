/*
 * Checks how GetFileInfo sets up the AudioHandler held in the private data for an eight-channel
 * file, first with the multiple-sequences setting on, then off, using one record for both calls.
 */
#include "audio/read_frames.h"
#include "plugin/handlers.h"
#include "hostsim/hostsim_control.h"
#include "plugin/importer_private_data.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/host_file.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

TEST(GetFileInfoHandler, SelectsOneStoredChannelAndIsReplacedByTheNextCall) {
  fixtures::TempDir dir;
  const auto path = dir / "eight.aif";
  // 8 channels of 2 bytes over 3 frames make 48 zero bytes, hence the 3 total frames expected
  // below.
  fixtures::WriteFile(path, fixtures::SimpleAiff(8, 16, 48000.0, fixtures::Bytes(8 * 2 * 3, 0)));
  ImporterPrivateData privateData;
  privateData.file = std::make_unique<ZUT::File>();
  ASSERT_EQ(fixtures::OpenForReading(*privateData.file, path), 0);

  std::array<uint8_t, 800> record;
  record.fill(0xFF);
  FileInfoRecord::privateData::Set(record.data(), &privateData);
  FileInfoRecord::infoChannelIndex::Set(record.data(), 7);

  // Channels count from 0, so index 7 is the last of the eight and the answer is LastChannel.
  hostsim_set_multiple_sequences(1);
  EXPECT_EQ(GetFileInfo(record.data()), Result::LastChannel);
  ASSERT_NE(privateData.handler, nullptr);
  const AudioHandler& single = *privateData.handler;
  EXPECT_EQ(single.readFrames, &ReadFramesCallback);
  EXPECT_EQ(single.sourceChannels, 8u);
  EXPECT_EQ(single.outputChannels, 1u);
  EXPECT_EQ(single.channelMap, std::vector<int32_t>{7});
  EXPECT_TRUE(single.remapChannels);
  EXPECT_EQ(single.blockFrames, 2048u) << "blocks still hold every stored channel";
  EXPECT_EQ(single.totalFrames, 3);

  hostsim_set_multiple_sequences(0);
  EXPECT_EQ(GetFileInfo(record.data()), Result::NoError);
  // Fetched again, as the second call may have destroyed the handler that `single` refers to.
  const AudioHandler& whole = *privateData.handler;
  EXPECT_EQ(whole.outputChannels, 6u);
  EXPECT_EQ(whole.channelMap, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(whole.remapChannels);
}

}  // namespace
