// hvxhost trim: the file the plug-in writes holds the source's frames of the
// range, as libsndfile reads both.
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"

#include <gtest/gtest.h>

namespace {

using hvxtest::Hvxhost;

// Cuts the frames from start up to, but not including, start + count out of each channel. The
// caller must keep start + count within the channel's length, as nothing is checked here. The
// casts give the iterators a signed offset.
std::vector<std::vector<float>> Range(const hvxtest::Audio& audio, size_t start, size_t count) {
  std::vector<std::vector<float>> range;
  for (const auto& channel : audio.channels)
    range.emplace_back(channel.begin() + static_cast<long>(start),
                       channel.begin() + static_cast<long>(start + count));
  return range;
}

TEST(Trim, TheTrimmedFileHoldsTheSourceRange) {
  struct Case {
    int format;
    int channels;
    int start;
    int count;
  };
  // The ranges lie inside the 80000 frames written below: one in the middle, one that is the whole
  // file, a short one with an odd byte count (101 frames of one byte), and one that ends exactly
  // at the last frame, 79000 + 1000.
  const Case cases[] = {
      {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1000, 70000},
      {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 0, 80000},
      {SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, 3, 101},  // odd data size: a pad byte follows
      {SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 3, 79000, 1000},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that the listing at the end shows just this case's two files.
    fixtures::TempDir dir;
    const auto source = dir / "source.aif";
    hvxtest::WriteAudio(source, c.format, c.channels, 80000);
    const auto run = Hvxhost({"trim", source.string(), std::to_string(c.start),
                              std::to_string(c.count), "-o", (dir / "trimmed.aif").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto original = hvxtest::ReadAudio(source);
    const auto trimmed = hvxtest::ReadAudio(dir / "trimmed.aif");
    EXPECT_EQ(trimmed.info.format, original.info.format);
    EXPECT_EQ(trimmed.info.samplerate, original.info.samplerate);
    EXPECT_EQ(trimmed.info.frames, c.count);
    // Compared without a tolerance: the encoding is the same on both sides, so equal stored
    // samples read back as equal floats.
    EXPECT_EQ(trimmed.channels,
              Range(original, static_cast<size_t>(c.start), static_cast<size_t>(c.count)))
        << "format " << std::hex << c.format;
    EXPECT_EQ(hvxtest::Listing(dir.path()),
              (std::vector<std::string>{"source.aif", "trimmed.aif"}));
  }
}

// 500 + 501 is 1001, one frame more than the source has. The listing shows that neither the output
// nor a temporary file was left.
TEST(Trim, ARangePastTheEndWritesNothing) {
  fixtures::TempDir dir;
  const auto source = dir / "source.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1000);
  const auto run =
      Hvxhost({"trim", source.string(), "500", "501", "-o", (dir / "trimmed.aif").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(source.string()), std::string::npos) << run.err;
  EXPECT_EQ(hvxtest::Listing(dir.path()), std::vector<std::string>{"source.aif"});
}

TEST(Trim, ARangePastTheSoundDataOfATruncatedSourceFails) {
  fixtures::TempDir dir;
  const auto source = dir / "cut.aif";
  // 1000 frames announced, 600 present.
  fixtures::Bytes samples;
  // 2000 values over two channels are 1000 frames. The largest value, 1999 * 31 + 1 = 61970, fits
  // in 16 bits, so no two samples are alike.
  for (int i = 0; i < 2000; ++i) fixtures::AppendBe16(samples, static_cast<uint16_t>(i * 31 + 1));
  auto bytes = fixtures::SimpleAiff(2, 16, 8000, samples);
  // A frame is 4 bytes, so this takes the last 400 frames away while the header still announces
  // 1000.
  bytes.resize(bytes.size() - 400 * 4);
  fixtures::WriteFile(source, bytes);
  // Frames 500 to 800 cross the end of the data at 600, and the trim must fail with or without
  // --strict.
  for (const bool strict : {false, true}) {
    std::vector<std::string> args = {"trim", source.string(),         "500", "300",
                                     "-o",   (dir / "t.aif").string()};
    if (strict) args.push_back("--strict");
    const auto run = Hvxhost(args);
    EXPECT_EQ(run.status, 1) << strict;
    EXPECT_NE(run.err.find("reach past the sound data (truncated: 600 of 1000 frames present"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "t.aif"));
  }
  // Frames the file holds are copied.
  const auto held =
      Hvxhost({"trim", source.string(), "300", "300", "-o", (dir / "h.aif").string()});
  // Frames 300 to 600 end exactly where the data does, so being truncated is not in itself a
  // reason to fail.
  ASSERT_EQ(held.status, 0) << held.err;
  EXPECT_EQ(hvxtest::ReadAudio(dir / "h.aif").info.frames, 300);
}

}  // namespace
