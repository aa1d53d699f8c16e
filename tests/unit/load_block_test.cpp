#include "audio/load_block.h"
#include "audio/read_frames.h"
#include "host/result.h"
#include "hostsim/hostsim_control.h"
#include "driver/channels.h"
#include "driver/records.h"
#include "tests/unit/hand_filled_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using unit::HandFilledFile;
using unit::Numbered;
using unit::NumberedInt32;

class LoadBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { hostsim_fault_reset(); }
  void TearDown() override { hostsim_fault_reset(); }
};

TEST_F(LoadBlockTest, FullBlockHoldsWholeFramesDecodedInStorageOrder) {
  // 3 channels of 32 bits: 12-byte frames, 2730 frames per block, 8 bytes unused.
  HandFilledFile file(3, SampleType::Int32BE, 4, NumberedInt32(3, 6000));
  AudioHandler& handler = file.handler();
  ASSERT_EQ(handler.blockFrames, 2730u);

  ASSERT_EQ(LoadBlock(handler, 100, file.privateData().file.get()), 0);
  EXPECT_EQ(handler.blockStart, 100);
  EXPECT_EQ(handler.blockFrames, 2730u);
  ASSERT_EQ(handler.decodedBlock.size(), handler.blockSamples);
  for (uint32_t f = 0; f < 2730; ++f) {
    for (uint32_t c = 0; c < 3; ++c) {
      ASSERT_EQ(handler.decodedBlock[f * 3 + c], Numbered(100 + f, c)) << f << "," << c;
    }
  }
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_SEEK), 1u);
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_READ), 1u);
}

TEST_F(LoadBlockTest, ShortLastBlockIsPaddedWithZerosAndDropsAPartialFrame) {
  std::vector<uint8_t> samples = NumberedInt32(2, 10);
  samples.insert(samples.end(), {0x7F, 0x7F, 0x7F, 0x7F, 0x7F});  // 5 bytes of an 11th frame
  HandFilledFile file(2, SampleType::Int32BE, 4, samples, 11);
  AudioHandler& handler = file.handler();

  ASSERT_EQ(LoadBlock(handler, 4, file.privateData().file.get()), 0);
  EXPECT_EQ(handler.blockFrames, 6u);
  for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(handler.decodedBlock[f * 2 + 1], Numbered(4 + f, 1));
  for (size_t k = 12; k < handler.decodedBlock.size(); ++k) {
    ASSERT_EQ(driver::Bits(handler.decodedBlock[k]), 0u) << k;
  }

  // Only the partial frame is left in reach.
  EXPECT_EQ(LoadBlock(handler, 10, file.privateData().file.get()), ToInt(Result::NoFramesRead));
  EXPECT_EQ(handler.blockStart, 10);
  EXPECT_EQ(handler.blockFrames, 0u);
  // Past the end the seek succeeds and the read delivers nothing.
  EXPECT_EQ(LoadBlock(handler, 1000, file.privateData().file.get()), ToInt(Result::NoFramesRead));
}

TEST_F(LoadBlockTest, AShortBlockAfterAFullOneKeepsNoSampleOfIt) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 5000));
  AudioHandler& handler = file.handler();
  ASSERT_EQ(LoadBlock(handler, 0, file.privateData().file.get()), 0);
  ASSERT_EQ(handler.blockFrames, 4096u);
  ASSERT_EQ(LoadBlock(handler, 4990, file.privateData().file.get()), 0);
  EXPECT_EQ(handler.blockFrames, 10u);
  EXPECT_EQ(handler.decodedBlock[19], Numbered(4999, 1));
  for (size_t k = 20; k < handler.decodedBlock.size(); ++k) {
    ASSERT_EQ(driver::Bits(handler.decodedBlock[k]), 0u) << k;
  }
}

TEST_F(LoadBlockTest, FailuresLeaveAnEmptyBlockNamingTheFrameAskedFor) {
  HandFilledFile file(1, SampleType::Int32BE, 4, NumberedInt32(1, 100));
  AudioHandler& handler = file.handler();
  ASSERT_EQ(LoadBlock(handler, 0, file.privateData().file.get()), 0);

  struct Case {
    int op;
    int32_t injected;
    int32_t expected;
  };
  for (const Case& failure : {Case{HOSTSIM_OP_SEEK, -5, -1}, Case{HOSTSIM_OP_READ, -77, -77}}) {
    hostsim_fault_reset();
    hostsim_fault_fail(failure.op, 1, failure.injected);
    EXPECT_EQ(LoadBlock(handler, 7, file.privateData().file.get()), failure.expected);
    EXPECT_EQ(handler.blockStart, 7);
    EXPECT_EQ(handler.blockFrames, 0u);
    ASSERT_EQ(handler.decodedBlock.size(), handler.blockSamples);
    for (float value : handler.decodedBlock) ASSERT_EQ(driver::Bits(value), 0u);
  }
}

TEST_F(LoadBlockTest, AfterTheFirstLoadNoLoadAllocates) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 9000));
  AudioHandler& handler = file.handler();
  const uint8_t* raw = handler.rawBlock.data();
  ASSERT_EQ(LoadBlock(handler, 0, file.privateData().file.get()), 0);
  const float* decoded = handler.decodedBlock.data();
  const size_t capacity = handler.decodedBlock.capacity();
  for (int64_t start : {4096, 8999, 5000, 20000}) LoadBlock(handler, start, file.privateData().file.get());
  EXPECT_EQ(handler.decodedBlock.data(), decoded);
  EXPECT_EQ(handler.decodedBlock.capacity(), capacity);
  EXPECT_EQ(handler.rawBlock.data(), raw);
}

TEST_F(LoadBlockTest, AFrameLargerThanABlockReadsNothing) {
  // 16385 channels of 16 bits: no whole frame fits in 32768 bytes.
  HandFilledFile file(16385, SampleType::Int16BE, 2, std::vector<uint8_t>(70000, 1), 2);
  AudioHandler& handler = file.handler();
  ASSERT_EQ(handler.blockSamples, 0u);
  EXPECT_EQ(LoadBlock(handler, 0, file.privateData().file.get()), ToInt(Result::NoFramesRead));
  EXPECT_EQ(LoadBlock(handler, 1, file.privateData().file.get()), ToInt(Result::NoFramesRead));
}

TEST_F(LoadBlockTest, ALoadAfterTheFileWasClosedFailsAsASeek) {
  HandFilledFile file(1, SampleType::Int32BE, 4, NumberedInt32(1, 100));
  file.privateData().file.reset();
  EXPECT_EQ(LoadBlock(file.handler(), 0, file.privateData().file.get()), ToInt(Result::SeekFailed));
  EXPECT_EQ(file.handler().blockFrames, 0u);
}

TEST_F(LoadBlockTest, NoFileReadsNothingAndLeavesNoStaleBlock) {
  HandFilledFile file(1, SampleType::Int32BE, 4, NumberedInt32(1, 100));
  AudioHandler& handler = file.handler();
  hostsim_fault_reset();
  uint32_t delivered = 99;
  EXPECT_EQ(ReadFramesCallback(nullptr, handler, 0, 10, handler.rawBlock.data(), delivered),
            ToInt(Result::SeekFailed));
  EXPECT_EQ(delivered, 0u);
  // blockFrames still holds the frames of a full block from the header.
  EXPECT_EQ(LoadBlock(handler, 0, nullptr), ToInt(Result::SeekFailed));
  EXPECT_EQ(handler.blockFrames, 0u);
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_ANY), 0u);
}

TEST_F(LoadBlockTest, SeekTargetsBeyondSignedRangeFailWithoutTouchingTheFile) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 100));
  AudioHandler& handler = file.handler();
  hostsim_fault_reset();
  uint32_t delivered = 0;
  for (int64_t start :
       {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() / 8,
        std::numeric_limits<int64_t>::min()}) {
    EXPECT_EQ(ReadFramesFromFile(*file.privateData().file, handler, start, 10,
                                 handler.rawBlock.data(), delivered),
              ToInt(Result::SeekFailed))
        << start;
  }
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_ANY), 0u);
  // A negative target reaches the file service, which refuses it.
  EXPECT_EQ(ReadFramesFromFile(*file.privateData().file, handler, -100, 10, handler.rawBlock.data(),
                               delivered),
            ToInt(Result::SeekFailed));
}

TEST_F(LoadBlockTest, ReadsFromTheDataOffsetOnward) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 8), -1, 13);
  AudioHandler& handler = file.handler();
  uint32_t delivered = 0;
  std::vector<uint8_t> destination(64, 0);
  ASSERT_EQ(
      ReadFramesFromFile(*file.privateData().file, handler, 3, 100, destination.data(), delivered),
      0);
  EXPECT_EQ(delivered, 5u);
  EXPECT_EQ(destination[3], 3 * 16) << "frame 3, channel 0, lowest byte";
}

}  // namespace
