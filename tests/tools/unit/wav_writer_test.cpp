/*
 * Checks WAV output at three levels: the header bytes, the writer's promise about what is left on
 * disk, and the samples as libsndfile reads them back. WavHeader is a function of channels, rate
 * and frame count, so the count must be known before a sample is written. The writer is built on
 * an OutputFile with that count, takes blocks through Append and is closed by Finish, which
 * refuses a count that was not met. The read-back tests are built only where libsndfile is.
 */
#include "tools/hvxhost/output/wav_writer.h"

#include "tests/fixtures/temp_files.h"
#include "tools/hvxhost/cli/errors.h"

#include <gtest/gtest.h>

#if HVXHOST_WITH_SNDFILE
#  include <sndfile.h>
#endif

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using hvxhost::ChannelBuffers;
using hvxhost::Failure;
using hvxhost::OutputFile;
using hvxhost::WavHeader;
using hvxhost::WavWriter;

// Reads four bytes, lowest first. Each is widened before the shift, since a byte of 0x80 or more
// shifted by 24 as an int would reach the sign bit. Nothing checks the range: the callers first
// assert the header's size where a short one would be read past its end.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
std::string Tag(const std::vector<uint8_t>& b, size_t at) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

TEST(WavHeader, StereoIsIeeeFloatWithAFactChunk) {
  const auto h = WavHeader(2, 48000.0, 1000);
  // 12 bytes of RIFF header, 8 + 18 of format, 8 + 4 of fact and 8 of data header make 58.
  ASSERT_EQ(h.size(), 58u);
  EXPECT_EQ(Tag(h, 0), "RIFF");
  // The RIFF size leaves out its own first 8 bytes, hence 58 - 8 = 50, plus 1000 frames of 2
  // channels at 4 bytes each.
  EXPECT_EQ(Le32(h, 4), 50u + 8000u);
  EXPECT_EQ(Tag(h, 8), "WAVE");
  EXPECT_EQ(Tag(h, 12), "fmt ");
  EXPECT_EQ(Le32(h, 16), 18u);
  EXPECT_EQ(Le16(h, 20), 3u);  // WAVE_FORMAT_IEEE_FLOAT
  EXPECT_EQ(Le16(h, 22), 2u);
  EXPECT_EQ(Le32(h, 24), 48000u);
  EXPECT_EQ(Le32(h, 28), 48000u * 8);
  EXPECT_EQ(Le16(h, 32), 8u);
  EXPECT_EQ(Le16(h, 34), 32u);
  EXPECT_EQ(Le16(h, 36), 0u);
  EXPECT_EQ(Tag(h, 38), "fact");
  EXPECT_EQ(Le32(h, 46), 1000u);
  EXPECT_EQ(Tag(h, 50), "data");
  EXPECT_EQ(Le32(h, 54), 8000u);
}

TEST(WavHeader, MoreThanTwoChannelsIsExtensibleWithTheFloatSubFormat) {
  const auto h = WavHeader(4, 44100.4, 3);
  // The format chunk grows from 18 to 40 bytes here, which moves all that follows by 22: 58 + 22 =
  // 80.
  ASSERT_EQ(h.size(), 80u);
  EXPECT_EQ(Le32(h, 16), 40u);
  EXPECT_EQ(Le16(h, 20), 0xFFFEu);
  EXPECT_EQ(Le16(h, 22), 4u);
  EXPECT_EQ(Le32(h, 24), 44100u);  // rounded to a whole rate
  EXPECT_EQ(Le16(h, 32), 16u);
  // The extension after the 18 common bytes: 22 bytes, made of the valid bits at 38, the speaker
  // mask at 40 and the sub-format at 44.
  EXPECT_EQ(Le16(h, 36), 22u);
  EXPECT_EQ(Le16(h, 38), 32u);
  EXPECT_EQ(Le32(h, 40), 0x33u);  // quad: FL FR BL BR
  // The first two bytes are the format code 3, little-endian, which the stereo header holds
  // directly; the rest is the fixed tail of such identifiers.
  const std::vector<uint8_t> floatGuid = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                          0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  EXPECT_EQ(std::vector<uint8_t>(h.begin() + 44, h.begin() + 60), floatGuid);
  EXPECT_EQ(Tag(h, 60), "fact");
  EXPECT_EQ(Le32(h, 68), 3u);
  EXPECT_EQ(Tag(h, 72), "data");
  EXPECT_EQ(Le32(h, 76), 48u);
  EXPECT_EQ(Le32(h, 4), 72u + 48u);
}

TEST(WavHeader, RefusesWhatTheFormatCannotCarry) {
  // 6 channels of 4 bytes: the largest data size below 4 GiB less the header.
  const uint64_t maxFrames = (0xFFFFFFFFull - 72) / 24;
  // maxFrames is 178956967, so the data takes 4294967208 bytes and the RIFF size is 4294967280,
  // which still fits 32 bits. One frame more gives 4294967304, which does not.
  EXPECT_NO_THROW(WavHeader(6, 48000, maxFrames));
  EXPECT_THROW(WavHeader(6, 48000, maxFrames + 1), Failure);
  // 2^40 frames of 4 bytes are 2^42, whose low 32 bits are zero: a size narrowed before it was
  // checked would look like an empty file.
  EXPECT_THROW(WavHeader(1, 48000, uint64_t{1} << 40), Failure);
  // 0.4 rounds to a rate of 0 and 5e9 is past 32 bits. NaN makes any ordered comparison false, so
  // a check that only asks whether the rate is too small or too large would let it through.
  for (double rate : {0.0, 0.4, -48000.0, 5e9, std::nan("")}) {
    EXPECT_THROW(WavHeader(2, rate, 10), Failure) << rate;
  }
  EXPECT_THROW(WavHeader(0, 48000, 10), Failure);
}

TEST(WavHeader, SpeakerPositionsUpToEightChannelsAndNoneBeyond) {
  struct Case {
    uint32_t channels;
    uint32_t mask;
  };
  // The mask is at byte 40 of the extensible header, which is why the cases start at 3 channels.
  // As an example, 0x70F has 3 + 4 bits set, for 7 channels.
  for (const Case& c : {Case{3, 0x7}, Case{4, 0x33}, Case{5, 0x37}, Case{6, 0x3F}, Case{7, 0x70F},
                        Case{8, 0x63F}, Case{9, 0}, Case{24, 0}}) {
    const auto h = WavHeader(c.channels, 48000, 1);
    EXPECT_EQ(Le32(h, 40), c.mask) << c.channels;
    // One position for each channel, or none at all.
    EXPECT_EQ(static_cast<uint32_t>(std::popcount(c.mask)), c.mask == 0 ? 0 : c.channels);
  }
}

// Buffers holding a distinct value per channel and frame, from `first` on.
ChannelBuffers Ramp(uint32_t channels, uint32_t frames, uint32_t first) {
  ChannelBuffers buffers(channels, frames);
  for (uint32_t c = 0; c < channels; ++c) {
    for (uint32_t f = 0; f < frames; ++f) {
      // Channel 0 starts at 0.1 and falls by 1/1024 a frame, so frame 512 holds -0.4. A second
      // buffer with `first` set to the frames before it carries the slope on, and a block written
      // twice or out of place shows.
      buffers.pointers()[c][f] =
          static_cast<float>(c + 1) * 0.1f - static_cast<float>(first + f) / 1024.0f;
    }
  }
  return buffers;
}

TEST(WavWriter, NothingIsLeftBehindWhenTheWriteIsNotFinished) {
  fixtures::TempDir dir;
  {
    // The inner block ends the lives of the writer and its output, in that order, before the
    // folder is looked at.
    OutputFile output(dir / "out.wav", {});
    WavWriter writer(output, 2, 48000, 20);
    const ChannelBuffers buffers = Ramp(2, 10, 0);
    writer.Append(buffers.pointers(), 10);
    // Fewer frames than the header announced.
    EXPECT_THROW(writer.Finish(), Failure);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(WavWriter, AFileTooLargeIsRefusedBeforeAnythingIsWritten) {
  fixtures::TempDir dir;
  {
    OutputFile output(dir / "out.wav", {});
    // 2^28 frames of 8 channels at 4 bytes are 2^33 bytes, twice what a 32-bit size can tell. The
    // constructor has to throw, as no sample is ever appended here.
    EXPECT_THROW(WavWriter(output, 8, 48000, uint64_t{1} << 28), Failure);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

#if HVXHOST_WITH_SNDFILE
// What libsndfile reads back: the written samples, in their channels.
class WavReadBack : public ::testing::TestWithParam<uint32_t> {};

TEST_P(WavReadBack, LibsndfileReadsEverySampleBack) {
  const uint32_t channels = GetParam();
  fixtures::TempDir dir;
  const auto path = dir / "out.wav";
  const ChannelBuffers first = Ramp(channels, 700, 0);
  // The 301 frames carry on at frame 700, so the two uneven blocks together make the 1001
  // announced to the writer.
  const ChannelBuffers second = Ramp(channels, 301, 700);
  OutputFile output(path, {});
  WavWriter writer(output, channels, 22050, 1001);
  writer.Append(first.pointers(), 700);
  writer.Append(second.pointers(), 301);
  writer.Finish();

  SF_INFO info{};
  SNDFILE* file = sf_open(path.string().c_str(), SFM_READ, &info);
  // No handle exists after a failed open, and with a null one libsndfile gives the error of that
  // open.
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.channels, static_cast<int>(channels));
  EXPECT_EQ(info.samplerate, 22050);
  EXPECT_EQ(info.frames, 1001);
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, channels > 2 ? SF_FORMAT_WAVEX : SF_FORMAT_WAV);
  std::vector<float> read(1001 * size_t{channels});
  EXPECT_EQ(sf_readf_float(file, read.data(), 1001), 1001);
  sf_close(file);
  for (uint32_t f = 0; f < 1001; ++f) {
    const ChannelBuffers& part = f < 700 ? first : second;
    const uint32_t at = f < 700 ? f : f - 700;
    for (uint32_t c = 0; c < channels; ++c) {
      // libsndfile delivers the channels interleaved, while the buffers hold one run per channel:
      // frame 700 of channel 1 in stereo is read[1401] and second.channel(1)[0]. The comparison is
      // exact, as floats are stored without conversion.
      ASSERT_EQ(read[f * channels + c], part.channel(c)[at]) << "frame " << f << " channel " << c;
    }
  }
  // Only the finished file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// One and two channels take the plain header, three and six the extensible one.
INSTANTIATE_TEST_SUITE_P(Channels, WavReadBack, ::testing::Values(1u, 2u, 3u, 6u));
#endif

}  // namespace
