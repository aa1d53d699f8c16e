/*
 * Drives ImportAudio, ReadSequentialAudio and ResetSequentialAudio with request records and
 * compares the delivered floats with values worked out from frame and channel numbers. A test
 * makes a HandFilledFile, may alter its handler, and calls Import, which wraps start, count and
 * buffers in a record. Where it matters which blocks are read, the test puts RecordingReader or
 * SelfNamingReader into the handler's readFrames, and these write to the global load logs. The
 * logs and the host simulator's fault counters outlive a test, so SetUp clears them. Sequential
 * builds on Delivery for reads whose position lives in the private data and not in the handler.
 */
#include "audio/load_block.h"
#include "plugin/handlers.h"
#include "hostsim/hostsim_control.h"
#include "driver/channels.h"
#include "driver/requests.h"
#include "tests/unit/hand_filled_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

using driver::ChannelBuffers;
using driver::ImportAudioRequest;
using unit::HandFilledFile;
using unit::Numbered;
using unit::NumberedInt32;

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// Globals, because a reader gets just the file, the handler and its read arguments, with no place
// for a pointer to the fixture. RecordingReader adds to both, so equal indexes describe the same
// load; SelfNamingReader adds to loadStarts alone.
std::vector<int64_t> loadStarts;
std::vector<uint32_t> loadSizes;

// The plug-in's own reader, noting where every block load begins and the
// frames it asks for.
int32_t RecordingReader(ZUT::File* file, const AudioHandler& handler, int64_t startFrame,
                        uint32_t framesWanted, uint8_t* destination, uint32_t& framesDelivered) {
  // Noted before the read, so a load that fails or falls short is logged as well, with the frames
  // asked for and not those delivered.
  loadStarts.push_back(startFrame);
  loadSizes.push_back(framesWanted);
  return ReadFramesCallback(file, handler, startFrame, framesWanted, destination, framesDelivered);
}

// Fixture for requests by position. Faults are reset on both sides of a test: before it so
// operation counts start at zero, after it so an injected fault that was not used up cannot hit a
// later test in the same program.
class Delivery : public ::testing::Test {
 protected:
  void SetUp() override {
    hostsim_fault_reset();
    loadStarts.clear();
    loadSizes.clear();
  }
  void TearDown() override { hostsim_fault_reset(); }

  // Returns the status as a plain int, so codes passed through from the file service, such as -77,
  // can be compared in the same way as Result values. The record points at the file's own private
  // data, so successive calls on one file share its block and position.
  static int32_t Import(HandFilledFile& file, int64_t start, uint32_t count,
                        ChannelBuffers& buffers) {
    ImportAudioRequest request(start, count, buffers.pointers(), &file.privateData());
    return ToInt(ImportAudio(nullptr, 0, request.record()));
  }

  // Elements from `from` on of buffer b hold the frames from `first` on of
  // stored channel `source`.
  static void ExpectChannel(const ChannelBuffers& buffers, uint32_t b, uint32_t from,
                            uint32_t count, uint32_t first, uint32_t source) {
    for (uint32_t i = from; i < from + count; ++i) {
      // A failed ASSERT leaves this helper, not the calling test, so a wrong buffer reports its
      // first bad element and the test goes on.
      ASSERT_EQ(buffers.channel(b)[i], Numbered(first + i - from, source))
          << "buffer " << b << " element " << i;
    }
  }
  // `source` maps a buffer number to the stored channel expected in it: the identity for plain
  // delivery, a constant when a single channel is selected.
  static void ExpectFrames(const ChannelBuffers& buffers, uint32_t from, uint32_t count,
                           uint32_t first, const std::function<uint32_t(uint32_t)>& source) {
    for (uint32_t b = 0; b < buffers.channels(); ++b)
      ExpectChannel(buffers, b, from, count, first, source(b));
  }
};

TEST_F(Delivery, EightStoredChannelsFillSixBuffersWithTheFirstSix) {
  // 32-byte frames put 1024 into a 32768-byte block, so 2500 frames take at least three loads and
  // the channel order has to hold across the seams. Channels 6 and 7 are stored in the file but
  // have no buffer.
  HandFilledFile file(8, SampleType::Int32BE, 4, NumberedInt32(8, 3000));
  ASSERT_EQ(file.handler().outputChannels, 6u);
  ChannelBuffers buffers(6, 2500);
  ASSERT_EQ(Import(file, 300, 2500, buffers), 0);
  ExpectFrames(buffers, 0, 2500, 300, [](uint32_t b) { return b; });
  EXPECT_TRUE(buffers.GuardsIntact());
  EXPECT_EQ(file.handler().position, 2800);
}

TEST_F(Delivery, ASelectedChannelIsTheOneDelivered) {
  for (uint32_t channels : {4u, 8u}) {
    // With 8 stored channels, indexes 6 and 7 lie past the six default outputs and must still be
    // selectable. Those files also hold 1024 frames to a block, so the 1200 frames cross a seam,
    // while the 4-channel ones fit 2048.
    for (uint32_t index = 0; index < channels; ++index) {
      HandFilledFile file(channels, SampleType::Int32BE, 4, NumberedInt32(channels, 1500));
      file.handler().SelectSingleChannel(static_cast<int32_t>(index));
      ChannelBuffers buffers(1, 1200);
      ASSERT_EQ(Import(file, 200, 1200, buffers), 0);
      ExpectFrames(buffers, 0, 1200, 200, [index](uint32_t) { return index; });
      EXPECT_TRUE(buffers.GuardsIntact());
    }
  }
}

TEST_F(Delivery, MapEntriesNamingNoStoredChannelAreSilent) {
  // Values on both sides of the valid range 0 to 3. 4 is the first one past it, and the two limits
  // catch a sample offset computed from the entry before its range is checked.
  const int32_t outOfRange[] = {
      -1, -5, 4, 5, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  for (int32_t entry : outOfRange) {
    HandFilledFile file(4, SampleType::Int32BE, 4, NumberedInt32(4, 100));
    AudioHandler& handler = file.handler();
    handler.SetChannels(4, 2);
    handler.channelMap = {entry, 3};
    handler.remapChannels = true;
    ChannelBuffers buffers(2, 60);
    ASSERT_EQ(Import(file, 10, 60, buffers), 0) << entry;
    // Compares bit patterns, so a negative zero does not pass for silence. Buffer 1, mapped to
    // stored channel 3, shows that a silent neighbour does not shift or blank the others.
    for (uint32_t i = 0; i < 60; ++i) ASSERT_EQ(buffers.BitsAt(0, i), 0u) << entry << " at " << i;
    ExpectChannel(buffers, 1, 0, 60, 10, 3);
    EXPECT_TRUE(buffers.GuardsIntact());
  }
}

TEST_F(Delivery, OutputsBeyondTheStoredChannelsAreSilentWithoutRemapping) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 50));
  // Two stored channels and four outputs, with no map set: buffers 0 and 1 take the stored
  // channels, and buffers 2 and 3 must be written with zeros, not left as they were.
  file.handler().SetChannels(2, 4);
  ChannelBuffers buffers(4, 50);
  ASSERT_EQ(Import(file, 0, 50, buffers), 0);
  for (uint32_t i = 0; i < 50; ++i) {
    ASSERT_EQ(buffers.channel(1)[i], Numbered(i, 1));
    ASSERT_EQ(buffers.BitsAt(2, i), 0u);
    ASSERT_EQ(buffers.BitsAt(3, i), 0u);
  }
}

TEST_F(Delivery, ARequestAcrossTheBlockSeamUsesTheCurrentBlockThenLoadsAtTheFirstMissingFrame) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 10000));
  file.handler().readFrames = RecordingReader;
  const uint32_t F = file.handler().blockFrames;
  // 32768 bytes hold 4096 frames of 8 bytes. The seam arithmetic below rests on this number.
  ASSERT_EQ(F, 4096u);

  ChannelBuffers first(2, F - 192);
  ASSERT_EQ(Import(file, 0, F - 192, first), 0);
  EXPECT_EQ(loadStarts, std::vector<int64_t>{0});
  ExpectFrames(first, 0, F - 192, 0, [](uint32_t b) { return b; });

  ChannelBuffers second(2, 500);
  // Frames 3904 to 4403: the first 192 come from the held block, which ends at 4095, and the other
  // 308 from a load at 4096. The position ends at 4096 + 308 = 4404, where the request with start
  // -1 picks up.
  ASSERT_EQ(Import(file, F - 192, 500, second), 0);
  EXPECT_EQ(loadStarts, (std::vector<int64_t>{0, F}));
  ExpectFrames(second, 0, 500, F - 192, [](uint32_t b) { return b; });
  EXPECT_TRUE(second.GuardsIntact());
  EXPECT_EQ(file.handler().position, F + 308);

  // Continuing where the last request ended finds its frames in the block.
  ChannelBuffers third(2, 100);
  ASSERT_EQ(Import(file, -1, 100, third), 0);
  EXPECT_EQ(loadStarts.size(), 2u);
  ExpectFrames(third, 0, 100, F + 308, [](uint32_t b) { return b; });

  // A start before the current block ignores it and loads at the start.
  ChannelBuffers fourth(2, 10);
  ASSERT_EQ(Import(file, F - 5, 10, fourth), 0);
  // The request covers 4091 to 4100. A single load at 4091 serves the whole of it, although the
  // held block begins at 4096.
  EXPECT_EQ(loadStarts, (std::vector<int64_t>{0, F, F - 5}));
  ExpectFrames(fourth, 0, 10, F - 5, [](uint32_t b) { return b; });
}

// A request that does not go on where the last one ended reads exactly the
// frames it needs, or near the current block (within 1024 bytes of it) those
// rounded up to 1024 bytes; one that goes on reads full blocks. Frames the
// block holds are never read again.
static_assert(kReadGranule == 1024, "the steps below count frames in 1024 bytes");
TEST_F(Delivery, ShortRequestsAnywhereReadLittleAndSequentialReadingFullBlocks) {
  // 2 channels of 24 bits: 6-byte frames, 170 frames in 1024 bytes, 5461 in a block.
  std::vector<uint8_t> samples;
  for (uint32_t f = 0; f < 30000; ++f) {
    for (uint32_t c = 0; c < 2; ++c) {
      // The largest value is 29999 * 2 + 1 = 59999, so the 24-bit samples stay positive and no two
      // in the file are equal. A frame or channel off by one therefore shows.
      const uint32_t v = (f * 2 + c) & 0xFFFFFF;
      samples.insert(samples.end(), {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                                     static_cast<uint8_t>(v)});
    }
  }
  HandFilledFile file(2, SampleType::Int24BE, 3, samples);
  file.handler().readFrames = RecordingReader;
  auto expectFrames = [](const ChannelBuffers& buffers, uint32_t count, int64_t first) {
    for (uint32_t c = 0; c < 2; ++c) {
      for (uint32_t i = 0; i < count; ++i) {
        const auto v = static_cast<uint32_t>(((first + i) * 2 + c) & 0xFFFFFF);
        // Moving the 24-bit value to the top of 32 bits and scaling by 2^-31 equals v / 2^23.
        // Frame 12000, channel 0 has v = 24000 and so expects 24000 / 8388608, about 0.00286,
        // which a float holds exactly.
        const float expected = static_cast<float>(static_cast<int32_t>(v << 8)) * 0x1p-31f;
        ASSERT_EQ(driver::Bits(buffers.channel(c)[i]), driver::Bits(expected))
            << "channel " << c << " frame " << first + i;
      }
    }
    ASSERT_TRUE(buffers.GuardsIntact());
  };
  struct Step {
    int64_t start;
    uint32_t count;
    std::vector<int64_t> loads;   // where the step's loads begin
    std::vector<uint32_t> sizes;  // and the frames they ask for
  };
  // One handler serves the whole table, so a row depends on the block and position left by the row
  // above and cannot be moved or dropped alone. Row 3 takes 20 held frames and loads 12100 to
  // 12269. Row 4 goes on at 12180, takes 90 held frames and loads at 12270. Row 5 goes on at 13180
  // and uses that block up to 17730 before its own load.
  const Step steps[] = {
      {12000, 100, {12000}, {100}},  // no block yet: exactly the frames
      {12050, 50, {}, {}},           // inside the held frames
      {12080, 100, {12100}, {170}},  // straddles their end: the rest, rounded up
      {-1, 1000, {12270}, {5461}},   // goes on: a full block
      {-1, 6000, {17731}, {5461}},
      {100, 1, {100}, {1}},  // far from the block: exactly the frame
      {99, 2, {99}, {170}},  // one frame before the block: rounded up
      {5000, 7000, {5000, 10461}, {5461, 1706}},
      {29990, 50, {29990}, {10}},  // past the end: the frames up to it
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "start " << step.start << " count " << step.count);
    loadStarts.clear();
    loadSizes.clear();
    // Taken before Import runs, because the call moves the position that a start of -1 refers to.
    const int64_t first = step.start >= 0 ? step.start : file.handler().position;
    ChannelBuffers buffers(2, step.count);
    ASSERT_EQ(Import(file, step.start, step.count, buffers), 0);
    // The last step asks for 50 frames where 10 are left before frame 30000, so the comparison
    // stops after those 10.
    expectFrames(buffers, static_cast<uint32_t>(std::min<int64_t>(step.count, 30000 - first)),
                 first);
    // For the step at 5000, the first load is capped at a full block of 5461 frames, which leaves
    // 7000 - 5461 = 1539. Those take 9234 bytes, rounded up to 10240, and 10240 / 6 gives the 1706
    // whole frames of the second load.
    EXPECT_EQ(loadStarts, step.loads);
    EXPECT_EQ(loadSizes, step.sizes);
  }
}

TEST_F(Delivery, ANegativeStartBeforeAnyDeliveryStartsAtTheFirstFrame) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 100));
  file.handler().readFrames = RecordingReader;
  for (int64_t start : {int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
    // Makes the second pass a first request again as far as the position goes, while the block
    // from the first pass stays held. That is why a single load at 0 is expected for both passes.
    file.handler().position = -1;
    ChannelBuffers buffers(2, 30);
    ASSERT_EQ(Import(file, start, 30, buffers), 0);
    ExpectFrames(buffers, 0, 30, 0, [](uint32_t b) { return b; });
    EXPECT_EQ(file.handler().position, 30);
  }
  EXPECT_EQ(loadStarts, std::vector<int64_t>{0}) << "no block is read before the sample data";
}

TEST_F(Delivery, ZeroFramesMovePositionOnly) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 100));
  // 100 is the frame count itself: a start exactly at the end is accepted. The read count has run
  // since SetUp, so the zero below covers building the file too.
  for (int64_t start : {int64_t{40}, int64_t{100}}) {
    ChannelBuffers buffers(2, 0);
    ASSERT_EQ(Import(file, start, 0, buffers), 0);
    EXPECT_TRUE(buffers.Untouched());
    EXPECT_EQ(file.handler().position, start);
  }
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_READ), 0u);
}

TEST_F(Delivery, HugeFramesAndCountsNeverOverflow) {
  // Ten frames are stored, but the frame count given is the largest int64, so starts close to that
  // limit still count as inside the file.
  HandFilledFile file(1, SampleType::Int32BE, 4, NumberedInt32(1, 10), kInt64Max);
  ChannelBuffers atEnd(1, 4);
  ASSERT_EQ(Import(file, kInt64Max, 4, atEnd), 0);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(atEnd.BitsAt(0, i), 0u);
  // The start equals the frame count, so the request succeeds with zeros and the position stays
  // put; adding the 4 frames asked for would overflow it.
  EXPECT_EQ(file.handler().position, kInt64Max);

  // The block there lies beyond any seek target the file service can take.
  ChannelBuffers nearEnd(1, 4);
  // With 4-byte frames the byte offset is about four times the int64 range, so the load ends as a
  // failed seek before a buffer is written, and the position keeps its earlier value.
  EXPECT_EQ(Import(file, kInt64Max - 2, 4, nearEnd), ToInt(Result::SeekFailed));
  EXPECT_TRUE(nearEnd.Untouched());
  EXPECT_EQ(file.handler().position, kInt64Max);

  HandFilledFile small(1, SampleType::Int32BE, 4, NumberedInt32(1, 10));
  ChannelBuffers past(1, 4);
  // 11 is the first start past the 10 frames, since a start of 10 would be at the end and
  // accepted. The buffer has 4 elements against a count of 2^32 - 1, so the rejection has to come
  // before the first write.
  for (int64_t start : {int64_t{11}, kInt64Max}) {
    EXPECT_EQ(Import(small, start, 0xFFFFFFFFu, past), ToInt(Result::AudioRequestRejected))
        << start;
  }
  EXPECT_TRUE(past.Untouched());
}

// Stored 16-bit frames that name themselves, at any frame number and with no
// file that large: channel c of frame f holds (f + c) mod 2^15. A delivery
// that loads blocks without end fails at the hundredth.
int32_t SelfNamingReader(ZUT::File*, const AudioHandler& handler, int64_t startFrame,
                         uint32_t framesWanted, uint8_t* destination, uint32_t& framesDelivered) {
  loadStarts.push_back(startFrame);
  if (loadStarts.size() > 100) return ToInt(Result::SeekFailed);
  for (uint32_t f = 0; f < framesWanted; ++f) {
    for (uint32_t c = 0; c < handler.sourceChannels; ++c) {
      // The mask keeps the sign bit clear, so the big-endian sample decodes to value / 32768 with
      // no rounding. Frame 2147483648, channel 1 gives 1 and is expected as 1 / 32768.
      const auto value = static_cast<uint16_t>((startFrame + f + c) & 0x7FFF);
      *destination++ = static_cast<uint8_t>(value >> 8);
      *destination++ = static_cast<uint8_t>(value);
    }
  }
  // Reports the full count, so delivery does not take the load for the end of the file.
  framesDelivered = framesWanted;
  return 0;
}

TEST_F(Delivery, AFirstRequestAtFrame2To31OrBeyondIsReadFromTheFile) {
  // No frame number, however large, can stand for "no block loaded yet".
  for (int64_t start : {int64_t{2147483647}, int64_t{2147483648}, int64_t{4294967295} - 100}) {
    SCOPED_TRACE(start);
    // No samples are stored, since the replaced reader makes them up; just the frame count has to
    // be large enough. The last start, 4294967195, plus 100 frames ends exactly on it.
    HandFilledFile file(2, SampleType::Int16BE, 2, {}, 4294967295);
    file.handler().readFrames = SelfNamingReader;
    loadStarts.clear();
    ChannelBuffers buffers(2, 100);
    ASSERT_EQ(Import(file, start, 100, buffers), 0);
    for (uint32_t c = 0; c < 2; ++c) {
      for (uint32_t i = 0; i < 100; ++i) {
        ASSERT_EQ(buffers.channel(c)[i], static_cast<float>((start + i + c) & 0x7FFF) / 32768.0f)
            << "channel " << c << " frame " << i;
      }
    }
    // One load at the requested frame: the block must be recognised as not loaded, and once loaded
    // as holding the frames asked for.
    EXPECT_EQ(loadStarts, std::vector<int64_t>{start});
  }
}

TEST_F(Delivery, HandlersThatCannotBeReadAreRejectedUntouched) {
  struct Case {
    const char* what;
    std::function<void(ImporterPrivateData&)> spoil;
  };
  // An entry turns a readable file into one that has to be turned down before a seek is tried. The
  // last one sets 5-byte samples, two of them to a 10-byte frame, and runs SetUpBlocks again so
  // the block figures go with the changed format.
  const Case cases[] = {
      {"no handler", [](ImporterPrivateData& p) { p.handler.reset(); }},
      {"header never interpreted",
       [](ImporterPrivateData& p) {
         p.handler = std::make_unique<AudioHandler>(kMaxOutputChannels);
       }},
      {"interpretation stopped before sizing the blocks",
       [](ImporterPrivateData& p) { p.handler->headerRead = false; }},
      {"no channels", [](ImporterPrivateData& p) { p.handler->SetChannels(0, 0); }},
      {"sound data search failed", [](ImporterPrivateData& p) { p.handler->dataOffset = -5; }},
      {"reported as Other",
       [](ImporterPrivateData& p) {
         p.handler->bytesPerSample = 5;
         p.handler->sampleType = SampleType::Int16LE;
         aiff::CommChunk comm;
         comm.frameBytes = 10;
         p.handler->SetUpBlocks(comm);
       }},
  };
  for (const Case& spoilt : cases) {
    HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 100));
    spoilt.spoil(file.privateData());
    ChannelBuffers buffers(2, 10);
    EXPECT_EQ(Import(file, 0, 10, buffers), ToInt(Result::AudioRequestRejected)) << spoilt.what;
    EXPECT_TRUE(buffers.Untouched()) << spoilt.what;
    EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_SEEK), 0u) << spoilt.what;
    hostsim_fault_reset();
  }

  ChannelBuffers buffers(2, 10);
  // Import takes the private data from a file, so the null case builds its record by hand.
  ImportAudioRequest noPrivateData(0, 10, buffers.pointers(), nullptr);
  EXPECT_EQ(ImportAudio(nullptr, 0, noPrivateData.record()), Result::AudioRequestRejected);
  EXPECT_TRUE(buffers.Untouched());
}

TEST_F(Delivery, AFailedLoadKeepsWhatWasCopiedAndThePosition) {
  struct Case {
    const char* what;
    int op;
    int32_t injected;
    int32_t expected;
  };
  const Case cases[] = {
      {"failed seek", HOSTSIM_OP_SEEK, -9, ToInt(Result::SeekFailed)},
      {"failed read", HOSTSIM_OP_READ, -77, -77},
  };
  for (const Case& failure : cases) {
    HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 10000));
    ChannelBuffers warmUp(2, 4096);
    ASSERT_EQ(Import(file, 4000, 4096, warmUp), 0);  // the block holds frames 4000 to 8095
    // Restarts the operation counts after the warm-up, so that 1 below means the next seek or
    // read.
    hostsim_fault_reset();
    hostsim_fault_fail(failure.op, 1, failure.injected);
    ChannelBuffers across(2, 200);
    EXPECT_EQ(Import(file, 8000, 200, across), failure.expected) << failure.what;
    // Frames 8000 to 8095 are copied from the held block before the load at 8096 fails. A failed
    // seek comes back as the fixed SeekFailed whatever code was injected, while a failed read
    // passes its own code through.
    ExpectFrames(across, 0, 96, 8000, [](uint32_t b) { return b; });
    EXPECT_EQ(across.TouchedFrom(96), 0u) << failure.what << ": nothing after the copied frames";
    // This is where the warm-up ended. A failed request does not advance the position even when
    // frames were copied; AFileEndingBeforeItsFrameCountEndsWithNoFramesRead shows it with a
    // position that stays -1.
    EXPECT_EQ(file.handler().position, 8096) << failure.what;
    EXPECT_EQ(file.handler().blockStart, 8096) << failure.what;
    EXPECT_EQ(file.handler().blockFrames, 0u) << failure.what;
  }
}

TEST_F(Delivery, AFileEndingBeforeItsFrameCountEndsWithNoFramesRead) {
  // The header claims 100 frames; 60 and part of one more are stored.
  std::vector<uint8_t> samples = NumberedInt32(2, 60);
  samples.insert(samples.end(), 5, 0x11);
  HandFilledFile file(2, SampleType::Int32BE, 4, samples, 100);
  ChannelBuffers buffers(2, 80);
  // Frames 20 to 59 are delivered first. Going on at frame 60 finds 5 bytes of an 8-byte frame,
  // which make no whole frame, so the request ends with an error and keeps the 40 frames already
  // written.
  EXPECT_EQ(Import(file, 20, 80, buffers), ToInt(Result::NoFramesRead));
  ExpectFrames(buffers, 0, 40, 20, [](uint32_t b) { return b; });
  EXPECT_EQ(buffers.TouchedFrom(40), 0u);
  EXPECT_EQ(file.handler().position, -1);
}

TEST_F(Delivery, AClosedFileStillServesTheCurrentBlockButLoadsNoOther) {
  HandFilledFile file(1, SampleType::Int32BE, 4, NumberedInt32(1, 20000));
  ChannelBuffers before(1, 100);
  // Starting at frame 0 on a fresh handler loads a full block, here 8192 frames of 4 bytes, and
  // not just the 100 asked for. Frames 100 to 199 are thus held when the file closes, while frame
  // 9000 lies outside.
  ASSERT_EQ(Import(file, 0, 100, before), 0);
  CloseFileObject(file.privateData());

  ChannelBuffers inBlock(1, 100);
  EXPECT_EQ(Import(file, 100, 100, inBlock), 0);
  ExpectFrames(inBlock, 0, 100, 100, [](uint32_t) { return 0u; });
  ChannelBuffers outside(1, 100);
  EXPECT_EQ(Import(file, 9000, 100, outside), ToInt(Result::SeekFailed));
  EXPECT_TRUE(outside.Untouched());
}

// Fixture for the two sequential entry points. They keep their place in the private data's
// sequentialPosition, apart from the handler's position that Import moves, and tests mix both
// kinds of request on one file.
class Sequential : public Delivery {
 protected:
  static int32_t Read(HandFilledFile& file, uint32_t count, ChannelBuffers& buffers,
                      int64_t* startWritten = nullptr) {
    // 12345 is a decoy start. ReadSequentialAudio replaces it in the record with its own position,
    // so a test expecting 0 or 30 fails if the record's value was used or left in place.
    ImportAudioRequest request(12345, count, buffers.pointers(), &file.privateData());
    const int32_t result = ToInt(ReadSequentialAudio(nullptr, 0, request.record()));
    if (startWritten != nullptr) *startWritten = request.startFrame();
    EXPECT_TRUE(request.TailIntact());
    return result;
  }
  static int32_t Reset(HandFilledFile& file) {
    ChannelBuffers none(0, 0);
    ImportAudioRequest request(0, 0, none.pointers(), &file.privateData());
    return ToInt(ResetSequentialAudio(request.record()));
  }
};

TEST_F(Sequential, ReadsOnFromTheLastReadAndAfterAResetFromTheStart) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 100));
  ChannelBuffers first(2, 30);
  int64_t start = 0;
  ASSERT_EQ(Read(file, 30, first, &start), 0);
  EXPECT_EQ(start, 0) << "the record's start frame is written";
  ChannelBuffers random(2, 5);
  // Moves the handler's position to 95 between two sequential reads; the second one must still
  // begin at 30, where the first one ended.
  ASSERT_EQ(Import(file, 90, 5, random), 0);
  ChannelBuffers second(2, 30);
  ASSERT_EQ(Read(file, 30, second, &start), 0);
  EXPECT_EQ(start, 30);
  ExpectFrames(second, 0, 30, 30, [](uint32_t b) { return b; });

  ASSERT_EQ(Reset(file), 0);
  EXPECT_EQ(file.privateData().sequentialPosition, 0);
  // The second read left the handler at 60. The reset changes sequentialPosition alone, and the
  // next read has to follow that to frame 0 despite the 60.
  EXPECT_EQ(file.handler().position, 60) << "a reset leaves the handler alone";
  ChannelBuffers again(2, 10);
  ASSERT_EQ(Read(file, 10, again), 0);
  ExpectFrames(again, 0, 10, 0, [](uint32_t b) { return b; });
}

// Sequential reading loads full blocks even where it does not go on from the
// last request, which was one by position elsewhere in the file.
TEST_F(Sequential, ReadsFullBlocksAfterRequestsElsewhere) {
  HandFilledFile file(2, SampleType::Int32BE, 4, NumberedInt32(2, 20000));
  file.handler().readFrames = RecordingReader;
  ChannelBuffers first(2, 100);
  ASSERT_EQ(Read(file, 100, first), 0);
  ChannelBuffers elsewhere(2, 10);
  ASSERT_EQ(Import(file, 15000, 10, elsewhere), 0);
  ChannelBuffers second(2, 100);
  ASSERT_EQ(Read(file, 100, second), 0);
  ExpectFrames(second, 0, 100, 100, [](uint32_t b) { return b; });
  // 8-byte frames: 4096 in a full block; the request far from it reads its
  // frames alone.
  EXPECT_EQ(loadStarts, (std::vector<int64_t>{0, 15000, 100}));
  EXPECT_EQ(loadSizes, (std::vector<uint32_t>{4096, 10, 4096}));
}

TEST_F(Sequential, AfterTheEndEveryReadDeliversZeros) {
  HandFilledFile file(1, SampleType::Int32BE, 4, NumberedInt32(1, 10));
  ChannelBuffers all(1, 16);
  ASSERT_EQ(Read(file, 16, all), 0);
  ExpectFrames(all, 0, 10, 0, [](uint32_t) { return 0u; });
  for (int pass = 0; pass < 2; ++pass) {
    ChannelBuffers after(1, 8);
    ASSERT_EQ(Read(file, 8, after), 0);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(after.BitsAt(0, i), 0u);
    // The position stops at the frame count, 10, and does not grow by the 8 frames asked for, so
    // reading past the end can go on without limit and still succeed.
    EXPECT_EQ(file.privateData().sequentialPosition, 10);
  }
}

TEST_F(Sequential, AFailedFirstReadLeavesTheNextStartingAtTheFirstFrame) {
  HandFilledFile file(1, SampleType::Int32BE, 4, NumberedInt32(1, 10));
  hostsim_fault_fail(HOSTSIM_OP_READ, 1, -3);
  ChannelBuffers failed(1, 4);
  EXPECT_EQ(Read(file, 4, failed), -3);
  // -1 means no sequential read has succeeded yet, and the next read turns it into frame 0. The
  // injected fault hits the first read alone, so the retry gets through.
  EXPECT_EQ(file.privateData().sequentialPosition, -1);
  ChannelBuffers next(1, 4);
  int64_t start = 0;
  ASSERT_EQ(Read(file, 4, next, &start), 0);
  EXPECT_EQ(start, 0);
  ExpectFrames(next, 0, 4, 0, [](uint32_t) { return 0u; });
}

TEST_F(Sequential, WithoutPrivateDataOrHandlerBothAreRejected) {
  ChannelBuffers buffers(1, 4);
  ImportAudioRequest request(0, 4, buffers.pointers(), nullptr);
  EXPECT_EQ(ResetSequentialAudio(request.record()), Result::AudioRequestRejected);
  EXPECT_EQ(ReadSequentialAudio(nullptr, 0, request.record()), Result::AudioRequestRejected);
  // A rejected call leaves the record's start frame as it was.
  EXPECT_EQ(request.startFrame(), 0);

  HandFilledFile file(1, SampleType::Int32BE, 4, NumberedInt32(1, 10));
  file.privateData().handler.reset();
  // A value no earlier call could have left, so the check below shows that the rejection comes
  // before the position is changed.
  file.privateData().sequentialPosition = 7;
  EXPECT_EQ(Read(file, 4, buffers), ToInt(Result::AudioRequestRejected));
  EXPECT_EQ(file.privateData().sequentialPosition, 7);
  EXPECT_TRUE(buffers.Untouched());
}

}  // namespace
