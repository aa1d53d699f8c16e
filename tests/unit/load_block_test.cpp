/*
 * Tests LoadBlock and the two readers below it, ReadFramesCallback and ReadFramesFromFile, which
 * fill the handler's raw block from a frame number on. A test loads a block straight into a
 * handler made by HandFilledFile, then checks blockStart, blockFrames and the simulator's counts
 * of seeks and reads. HeldFrames runs the block through CopyBlockToChannels, so the samples are
 * checked in the form delivery would give them. The common rule is that blockFrames counts whole
 * frames really read, and is zero after a load that failed.
 */
#include "audio/copy_block_to_channels.h"
#include "audio/load_block.h"
#include "audio/read_frames.h"
#include "host/result.h"
#include "hostsim/hostsim_control.h"
#include "driver/channels.h"
#include "driver/requests.h"
#include "tests/unit/hand_filled_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

using driver::ChannelBuffers;
using unit::HandFilledFile;
using unit::Numbered;
using unit::NumberedInt32;

// What delivery makes of the current block: `frames` frames from blockStart
// on, converted into one buffer per output channel; `delivered` receives the
// frames the block held of them.
ChannelBuffers HeldFrames(const AudioHandler& handler, uint32_t frames, uint32_t& delivered) {
  ChannelBuffers buffers(handler.outputChannels, frames);
  int64_t next = handler.blockStart;
  uint32_t left = frames;
  delivered = 0;
  CopyBlockToChannels(handler, buffers.pointers(), next, left, delivered);
  return buffers;
}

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

  // With no frame count given, the load asks for a full block: 2730 * 12 = 32760 bytes, which one
  // seek and one read must bring in.
  ASSERT_EQ(LoadBlock(handler, 100, file.privateData().file.get()), 0);
  EXPECT_EQ(handler.blockStart, 100);
  EXPECT_EQ(handler.blockFrames, 2730u);
  uint32_t delivered = 0;
  const ChannelBuffers held = HeldFrames(handler, 2730, delivered);
  ASSERT_EQ(delivered, 2730u);
  for (uint32_t f = 0; f < 2730; ++f) {
    for (uint32_t c = 0; c < 3; ++c) {
      ASSERT_EQ(held.channel(c)[f], Numbered(100 + f, c)) << f << "," << c;
    }
  }
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_SEEK), 1u);
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_READ), 1u);
}

TEST_F(LoadBlockTest, AShortLastBlockDropsAPartialFrame) {
  std::vector<uint8_t> samples = NumberedInt32(2, 10);
  samples.insert(samples.end(), {0x7F, 0x7F, 0x7F, 0x7F, 0x7F});  // 5 bytes of an 11th frame
  HandFilledFile file(2, SampleType::Int32BE, 4, samples, 11);
  AudioHandler& handler = file.handler();

  // Frames 4 to 9 are whole and give 6; the 5 trailing bytes are dropped although the frame count
  // of 11 includes their frame. Asking HeldFrames for 7 shows that the seventh is not made up from
  // them.
  ASSERT_EQ(LoadBlock(handler, 4, file.privateData().file.get()), 0);
  EXPECT_EQ(handler.blockFrames, 6u);
  uint32_t delivered = 0;
  const ChannelBuffers held = HeldFrames(handler, 7, delivered);
  EXPECT_EQ(delivered, 6u);
  for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(held.channel(1)[f], Numbered(4 + f, 1));
  EXPECT_EQ(held.TouchedFrom(6), 0u);

  // Only the partial frame is left in reach.
  EXPECT_EQ(LoadBlock(handler, 10, file.privateData().file.get()), ToInt(Result::NoFramesRead));
  // A load that finds no whole frame still moves blockStart to the frame asked for and empties the
  // block, so frames 4 to 9 no longer count as held.
  EXPECT_EQ(handler.blockStart, 10);
  EXPECT_EQ(handler.blockFrames, 0u);
  // Past the end the seek succeeds and the read delivers nothing.
  EXPECT_EQ(LoadBlock(handler, 1000, file.privateData().file.get()), ToInt(Result::NoFramesRead));
}

TEST_F(LoadBlockTest, AShortBlockAfterAFullOneDeliversNoSampleOfIt) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 5000));
  AudioHandler& handler = file.handler();
  ASSERT_EQ(LoadBlock(handler, 0, file.privateData().file.get()), 0);
  ASSERT_EQ(handler.blockFrames, 4096u);
  // Overwrites just the first 80 bytes of the raw block. The first load's samples may still lie
  // behind them, so blockFrames is what keeps delivery from reading on into frames of the old
  // block.
  ASSERT_EQ(LoadBlock(handler, 4990, file.privateData().file.get()), 0);
  EXPECT_EQ(handler.blockFrames, 10u);
  uint32_t delivered = 0;
  const ChannelBuffers held = HeldFrames(handler, 4096, delivered);
  EXPECT_EQ(delivered, 10u);
  EXPECT_EQ(held.channel(1)[9], Numbered(4999, 1));
  EXPECT_EQ(held.TouchedFrom(10), 0u);
}

// A load for a request reads the frames it needs rounded up to 1024 bytes,
// never more than a full block, with one seek and one read.
static_assert(kReadGranule == 1024, "the cases below count frames in 1024 bytes");
TEST_F(LoadBlockTest, ALoadReadsTheFramesNeededAndSomeMoreUpToAFullBlock) {
  // 8-byte frames: 128 frames in 1024 bytes, 4096 in a full block.
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 20000));
  AudioHandler& handler = file.handler();
  struct Case {
    uint32_t needed;
    uint32_t held;
  };
  // 129 frames are 1032 bytes, rounded up to 2048 and so 256 frames. 4000 frames are 32000 bytes,
  // which round up to 32768, a full block; larger requests are capped there. From frame 300 the
  // 20000 stored frames reach far enough that the file's end limits none of the cases.
  for (const Case& c : {Case{1, 128}, Case{128, 128}, Case{129, 256}, Case{4000, 4096},
                        Case{4096, 4096}, Case{100000, 4096}, Case{kFullBlock, 4096}}) {
    hostsim_fault_reset();
    ASSERT_EQ(LoadBlock(handler, 300, file.privateData().file.get(), c.needed), 0) << c.needed;
    EXPECT_EQ(handler.blockFrames, c.held) << c.needed;
    EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_SEEK), 1u);
    EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_READ), 1u);
    uint32_t delivered = 0;
    const ChannelBuffers held = HeldFrames(handler, c.held, delivered);
    ASSERT_EQ(delivered, c.held);
    EXPECT_EQ(held.channel(1)[c.held - 1], Numbered(300 + c.held - 1, 1)) << c.needed;
  }
  // 3-byte samples in 5 channels: 15-byte frames, 68 whole ones in 1024 bytes.
  HandFilledFile odd(5, SampleType::Int24BE, 3, std::vector<uint8_t>(15 * 5000, 0x21));
  // Frames that do not divide 1024 evenly are rounded down after the bytes are rounded up: 10
  // frames take 150 bytes, so 1024 are read and hold 68. 69 frames take 1035 bytes, so 2048 are
  // read and hold 136.
  ASSERT_EQ(LoadBlock(odd.handler(), 0, odd.privateData().file.get(), 10), 0);
  EXPECT_EQ(odd.handler().blockFrames, 68u);
  ASSERT_EQ(LoadBlock(odd.handler(), 0, odd.privateData().file.get(), 69), 0);
  EXPECT_EQ(odd.handler().blockFrames, 136u);
}

// The file service may end a read early anywhere: inside the frames of the
// frame count the rest of the block is read on, until it is whole or a read
// delivers nothing; past the frame count a short read is the end, and a read
// that is not short is never followed by another.
TEST_F(LoadBlockTest, AReadCutShortInsideTheFrameCountIsContinued) {
  struct Case {
    const char* what;
    std::function<void()> inject;
    uint32_t framesInFile;
    int64_t totalFrames;
    int32_t result;
    uint32_t framesHeld;
    uint32_t reads;
  };
  // 8-byte frames: 4096 in a full block.
  const Case cases[] = {
      {"no read cut short", [] {}, 6000, 6000, 0, 4096, 1},
      {"one read cut short", [] { hostsim_fault_short_read(1, 100); }, 6000, 6000, 0, 4096, 2},
      {"three reads in a row cut short",
       [] { hostsim_fault_short_run(HOSTSIM_OP_READ, 1, 3, 1000); }, 6000, 6000, 0, 4096, 4},
      {"a continuing read fails",
       [] {
         hostsim_fault_short_read(1, 100);
         hostsim_fault_fail(HOSTSIM_OP_READ, 2, -77);
       },
       6000, 6000, -77, 0, 2},
      {"the file ends before the frame count: the empty read ends it",
       [] { hostsim_fault_short_read(1, 100); }, 3000, 3500, 0, 3000, 3},
      {"cut short after the frame count's last frame: the end",
       [] { hostsim_fault_short_read(1, 80); }, 6000, 10, 0, 10, 1},
      {"an empty first read", [] { hostsim_fault_short_read(1, 0); }, 6000, 6000,
       ToInt(Result::NoFramesRead), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, c.framesInFile), c.totalFrames);
    AudioHandler& handler = file.handler();
    // Zeroes the counts before the fault is set, so read number 1 is the first one of this load.
    hostsim_fault_reset();
    c.inject();
    EXPECT_EQ(LoadBlock(handler, 0, file.privateData().file.get()), c.result);
    EXPECT_EQ(handler.blockFrames, c.framesHeld);
    EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_SEEK), 1u);
    EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_READ), c.reads);
    uint32_t delivered = 0;
    const ChannelBuffers held = HeldFrames(handler, 4096, delivered);
    // A continuing read that fails discards what the first read brought in: the block is empty,
    // not partly filled, and nothing is delivered.
    ASSERT_EQ(delivered, c.framesHeld);
    for (uint32_t f = 0; f < c.framesHeld; ++f) {
      ASSERT_EQ(held.channel(0)[f], Numbered(f, 0)) << f;
      ASSERT_EQ(held.channel(1)[f], Numbered(f, 1)) << f;
    }
  }
}

TEST_F(LoadBlockTest, FailuresLeaveAnEmptyBlockNamingTheFrameAskedFor) {
  HandFilledFile file(1, SampleType::Int32BE, 4, NumberedInt32(1, 100));
  AudioHandler& handler = file.handler();
  // Fills the block first, so the failures below have held frames to clear; without it an empty
  // block would prove nothing.
  ASSERT_EQ(LoadBlock(handler, 0, file.privateData().file.get()), 0);

  struct Case {
    int op;
    int32_t injected;
    int32_t expected;
  };
  // The injected seek code -5 is replaced by the fixed -1, while the read's -77 is passed on
  // unchanged.
  for (const Case& failure : {Case{HOSTSIM_OP_SEEK, -5, -1}, Case{HOSTSIM_OP_READ, -77, -77}}) {
    hostsim_fault_reset();
    hostsim_fault_fail(failure.op, 1, failure.injected);
    EXPECT_EQ(LoadBlock(handler, 7, file.privateData().file.get()), failure.expected);
    EXPECT_EQ(handler.blockStart, 7);
    EXPECT_EQ(handler.blockFrames, 0u);
    uint32_t delivered = 0;
    EXPECT_TRUE(HeldFrames(handler, 10, delivered).Untouched());
    EXPECT_EQ(delivered, 0u);
  }
}

TEST_F(LoadBlockTest, AfterTheFirstLoadNoLoadAllocates) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 9000));
  AudioHandler& handler = file.handler();
  // Taken before the first load, so the comparison at the end also shows that loading uses the
  // storage the handler already had.
  const uint8_t* raw = handler.rawBlock.data();
  ASSERT_EQ(LoadBlock(handler, 0, file.privateData().file.get()), 0);
  // Covers a full range, the last stored frame, a step back and a start past the end. The results
  // are ignored because a load that fails must not replace the buffer either.
  for (int64_t start : {4096, 8999, 5000, 20000})
    LoadBlock(handler, start, file.privateData().file.get(), 7);
  EXPECT_EQ(handler.rawBlock.data(), raw);
  EXPECT_EQ(handler.rawBlock.size(), kBlockBytes);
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
  // Leaves a null file pointer, which LoadBlock reports in the same way as a seek that failed.
  file.privateData().file.reset();
  EXPECT_EQ(LoadBlock(file.handler(), 0, file.privateData().file.get()), ToInt(Result::SeekFailed));
  EXPECT_EQ(file.handler().blockFrames, 0u);
}

TEST_F(LoadBlockTest, NoFileReadsNothingAndLeavesNoStaleBlock) {
  HandFilledFile file(1, SampleType::Int32BE, 4, NumberedInt32(1, 100));
  AudioHandler& handler = file.handler();
  hostsim_fault_reset();
  // Starts at 99 so the check shows that the callback sets it to zero even when there is no file
  // to read.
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
  // The maximum overflows when multiplied by the 8-byte frame, and the minimum does so downwards.
  // The maximum / 8 gives 2^63 - 8, which still fits, so that case reaches the limit through the
  // added data offset. The counter below shows that the range check comes before a call to the
  // file service.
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
  // Frame 3 begins at byte 13 + 3 * 8 = 37. Of the 100 frames asked for, frames 3 to 7 exist, so
  // 40 bytes arrive in the 64-byte destination; storing more frames in this file would call for a
  // larger one.
  ASSERT_EQ(
      ReadFramesFromFile(*file.privateData().file, handler, 3, 100, destination.data(), delivered),
      0);
  EXPECT_EQ(delivered, 5u);
  EXPECT_EQ(destination[3], 3 * 16) << "frame 3, channel 0, lowest byte";
}

}  // namespace
