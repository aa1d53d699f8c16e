// Trimmed files read back through libsndfile hold exactly the source range's
// samples, for sources libsndfile wrote and for hand-built ones.
#include "plugin/handlers.h"
#include "hostsim/hostsim_control.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/temp_files.h"
#include "tests/fixtures/trim_sources.h"
#include "driver/requests.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

using fixtures::AiffBuilder;
using fixtures::Bytes;
using fixtures::CommData;
using fixtures::OddAifcComm;
using fixtures::Pattern;
using fixtures::SsndData;

// Each case puts a source file on disk, has TrimFile cut a range out of it, and decodes both that
// range of the source and the trimmed file from its first frame with ReadWithSndfile.
// ExpectRangeKept then compares the two Audio values, header fields first and samples after. Both
// tests reuse the same two paths for all their cases, so a source must be completely written and
// closed before its trim starts. Ranges reaching past the source's end are compared as silence.
struct Audio {
  SF_INFO info{};
  std::vector<double> samples;  // interleaved, zero where the file has ended
};

// `count` frames from `start` as libsndfile decodes them.
Audio ReadWithSndfile(const std::filesystem::path& path, sf_count_t start, sf_count_t count) {
  Audio audio;
  SNDFILE* file = sf_open(path.string().c_str(), SFM_READ, &audio.info);
  if (file == nullptr) {
    // A function that returns a value cannot use ASSERT macros, so the failure is recorded here
    // and an empty Audio goes back.
    ADD_FAILURE() << "libsndfile cannot open " << path << ": " << sf_strerror(nullptr);
    return audio;
  }
  // The buffer has its full size before reading, so missing frames stay zero: 300 frames from 400
  // of a 500-frame file give 100 decoded and 200 silent ones.
  audio.samples.assign(static_cast<size_t>(count * audio.info.channels), 0.0);
  if (start < audio.info.frames) {
    EXPECT_EQ(sf_seek(file, start, SEEK_SET), start);
    sf_readf_double(file, audio.samples.data(), count);
  }
  sf_close(file);
  return audio;
}

// A signal that differs in every channel and frame.
void WriteWithSndfile(const std::filesystem::path& path, int format, int channels, int frames) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<double> samples(static_cast<size_t>(frames * channels));
  for (size_t i = 0; i < samples.size(); ++i) {
    // The 0.9 factor keeps samples below full scale, so integer formats do not clip. For i = 400
    // the sine's argument is 0.001 * 59997 + 1 = 60.997.
    samples[i] =
        0.9 * std::sin(0.001 * static_cast<double>(i * i % 100003) + static_cast<double>(i % 7));
  }
  EXPECT_EQ(sf_writef_double(file, samples.data(), frames), frames);
  // Closing completes the file's header, which the trim reads next.
  sf_close(file);
}

class TrimThroughSndfile : public ::testing::Test {
 protected:
  void SetUp() override { hostsim_fault_reset(); }

  void ExpectRangeKept(uint32_t start, uint32_t count) {
    driver::TrimRequest request(source_, trimmed_, start, count);
    // Stopping here on a failed trim keeps the comparison from reading a file an earlier case left
    // at the same path.
    ASSERT_EQ(TrimFile(nullptr, request.sourceRecord(), request.trimRecord()), Result::NoError);
    const Audio expected = ReadWithSndfile(source_, start, count);
    const Audio got = ReadWithSndfile(trimmed_, 0, count);
    // This count comes from the trimmed file's header, not from the number of frames requested
    // above, so it shows that silent frames past the source's end were really stored.
    EXPECT_EQ(got.info.frames, count);
    EXPECT_EQ(got.info.channels, expected.info.channels);
    EXPECT_EQ(got.info.samplerate, expected.info.samplerate);
    EXPECT_EQ(got.info.format, expected.info.format);
    // Exact equality of doubles is fair because libsndfile converts both sides from stored samples
    // in the same way.
    EXPECT_EQ(got.samples, expected.samples);
  }

  // Must stay declared before the two paths, whose initialisers use it.
  fixtures::TempDir dir_;
  std::filesystem::path source_ = dir_ / "source.aif";
  std::filesystem::path trimmed_ = dir_ / "trimmed.aif";
};

struct WrittenCase {
  const char* name;
  int format;
  int channels;
  int frames;
  uint32_t start;
  uint32_t count;
};

TEST_F(TrimThroughSndfile, SourcesWrittenByLibsndfile) {
  // The range across pieces covers frames 65535 to 131072, so it starts just before one multiple
  // of 65536 and ends on the next. The 8-bit mono range holds 333 bytes, an odd length that AIFF
  // chunks must pad.
  const WrittenCase cases[] = {
      {"AIFF 8-bit mono, odd count", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, 1001, 17, 333},
      {"AIFF 16-bit stereo, whole file", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 70000, 0, 70000},
      {"AIFF 16-bit stereo, across pieces", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 140000, 65535,
       65538},
      {"AIFF 24-bit, 3 channels", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 3, 5000, 1234, 2345},
      {"AIFF 32-bit, 6 channels", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 6, 3000, 1, 2998},
      {"AIFC fl32 stereo", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, 4000, 100, 1000},
      {"past the end: zero frames follow", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 500, 400, 300},
      {"no frames", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 50, 10, 0},
  };
  for (const WrittenCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWithSndfile(source_, c.format, c.channels, c.frames);
    ExpectRangeKept(c.start, c.count);
  }
}

// Pattern lengths follow from whole bytes per sample: 12 bits take two, so 50 stereo frames need
// 200, and 20 bits take three, so 60 mono frames need 180. The last range ends exactly at frame
// 40, right before the trailing chunk.
TEST_F(TrimThroughSndfile, HandBuiltSources) {
  const struct {
    const char* name;
    Bytes source;
    uint32_t start;
    uint32_t count;
  } cases[] = {
      {"AIFC with an odd COMM chunk",
       AiffBuilder("AIFC")
           .Chunk("COMM", OddAifcComm(2, 50))
           .Chunk("SSND", SsndData(Pattern(200)))
           .Build(),
       3, 21},
      {"12-bit samples",
       AiffBuilder()
           .Chunk("COMM", CommData(2, 50, 12, 8000.0))
           .Chunk("SSND", SsndData(Pattern(200)))
           .Build(),
       5, 30},
      {"20-bit samples",
       AiffBuilder()
           .Chunk("COMM", CommData(1, 60, 20, 8000.0))
           .Chunk("SSND", SsndData(Pattern(180)))
           .Build(),
       7, 41},
      {"SSND offset 8 and a chunk after the sound data",
       AiffBuilder()
           .Chunk("COMM", CommData(1, 40, 16, 8000.0))
           .Chunk("SSND", SsndData(Pattern(80), 8))
           .Chunk("ANNO", Bytes(9, 'a'))
           .Build(),
       10, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::WriteFile(source_, c.source);
    ExpectRangeKept(c.start, c.count);
  }
}

}  // namespace
