// hvxhost decode: the WAV file it writes, read back with libsndfile, holds
// exactly the plug-in's samples.
#include "tests/tools/e2e/hvxhost_support.h"

#include <gtest/gtest.h>

namespace {

using hvxtest::Hvxhost;

// One case of the parameterised test. GoogleTest builds the test's name from name, which must
// therefore be unique and hold only letters, digits and underscores; format is a libsndfile
// container type combined with a sample type.
struct Format {
  const char* name;
  int format;
  int channels;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failure would show the struct as raw bytes.
void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

// Lengths past one request of 65536 frames, so the WAV crosses request seams.
constexpr int kFrames = 70001;

class DecodeFormats : public ::testing::TestWithParam<Format> {};

// Compares two routes to the same samples: the WAV written by hvxhost in its own process, and the
// plug-in loaded into this one. With 70001 frames the default request size gives one full request
// of 65536 and a second of 4465. For the 8-bit mono case it also makes the sound data an odd
// number of bytes.
TEST_P(DecodeFormats, WavHoldsThePluginsSamples) {
  const Format& format = GetParam();
  fixtures::TempDir dir;
  const auto source = dir / "source.aif";
  hvxtest::WriteAudio(source, format.format, format.channels, kFrames, 32000);

  const auto run = Hvxhost({"decode", source.string(), "-o", (dir / "out.wav").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto wav = hvxtest::ReadAudio(dir / "out.wav");
  EXPECT_EQ(wav.info.samplerate, 32000);
  // The output is float for every source type, integer ones included. The mask drops the container
  // bits, since only the sample type matters here.
  EXPECT_EQ(wav.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
  // libsndfile writes a pad byte after odd 8-bit data and counts it as a
  // frame, so the file's own count is the one to expect.
  const auto frames = hvxtest::ReadAudio(source).info.frames;
  EXPECT_EQ(wav.info.frames, frames);
  const auto expected = hvxtest::PluginSamples(source, 0, static_cast<uint64_t>(frames));
  ASSERT_EQ(expected.size(), static_cast<size_t>(format.channels));
  // Exact equality of floats is intended: the samples are to be passed on unchanged, so no
  // tolerance is allowed.
  EXPECT_EQ(wav.channels, expected);
  EXPECT_EQ(hvxtest::Listing(dir.path()), (std::vector<std::string>{"out.wav", "source.aif"}));
}

// Covers the integer widths from 8 to 32 bits and float, with one, two, three and six channels.
// The lambda turns each case's name into the last part of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Aiff, DecodeFormats,
    ::testing::Values(Format{"Int8Mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1},
                      Format{"Int16Stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2},
                      Format{"Int24Stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2},
                      Format{"Int32ThreeChannels", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 3},
                      Format{"Float32Stereo", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2},
                      Format{"Int16SixChannels", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 6}),
    [](const auto& param) { return std::string(param.param.name); });

// Gives each test a fresh folder with a 24-bit stereo source of 20000 frames; the ranges and
// expected counts in the tests below rest on that length.
class Decode : public ::testing::Test {
 protected:
  void SetUp() override {
    hvxtest::WriteAudio(source_, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 20000);
  }

  // Appends the options to a plain decode and reads the result back. It uses EXPECT because ASSERT
  // cannot be used in a function that returns a value; if the run fails and no WAV exists,
  // ReadAudio adds a second failure. Standard error is shown only on failure, so a test that wants
  // to see a warning must call Hvxhost itself.
  hvxtest::Audio DecodeWith(std::vector<std::string> options) {
    std::vector<std::string> args = {"decode", source_.string(), "-o", wav_.string()};
    args.insert(args.end(), options.begin(), options.end());
    const auto run = Hvxhost(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return hvxtest::ReadAudio(wav_);
  }

  // Must stay declared before the two paths, because members are initialised in order of
  // declaration and both paths are built from it.
  fixtures::TempDir dir_;
  std::filesystem::path source_ = dir_ / "source.aif";
  std::filesystem::path wav_ = dir_ / "out.wav";
};

TEST_F(Decode, ARangeInSmallRequests) {
  // 5000 frames in requests of 777 make six full ones and a last of 338, and the start is no
  // multiple of the request size. A slip at a seam or at either end would shift or drop samples.
  const auto wav = DecodeWith({"--start", "1234", "--frames", "5000", "--request-frames", "777"});
  EXPECT_EQ(wav.info.frames, 5000);
  EXPECT_EQ(wav.channels, hvxtest::PluginSamples(source_, 1234, 5000));
}

TEST_F(Decode, SequentialReadingGivesTheSameFrames) {
  // 20000 is not a multiple of 3000: six full requests are followed by one of 2000, so reading in
  // sequence must also end correctly on a short one.
  const auto wav = DecodeWith({"--sequential", "--request-frames", "3000"});
  EXPECT_EQ(wav.info.frames, 20000);
  EXPECT_EQ(wav.channels, hvxtest::PluginSamples(source_, 0, 20000));
}

TEST_F(Decode, ARangePastTheEndIsCutWhateverTheRequestSize) {
  // The file ends at 20000, so 1000 of the 1500 frames exist. Requests of 333 meet the end with
  // one frame left after three full ones, 1000 lands exactly on it, and 65536 covers the whole
  // range at once.
  for (const char* request : {"333", "1000", "65536"}) {
    const auto wav =
        DecodeWith({"--start", "19000", "--frames", "1500", "--request-frames", request});
    EXPECT_EQ(wav.info.frames, 1000) << request;
    EXPECT_EQ(wav.channels, hvxtest::PluginSamples(source_, 19000, 1000)) << request;
  }
  // Run once more without DecodeWith, which does not hand back standard error. The exclusive end
  // in the warning is the one asked for, 19000 + 1500 = 20500, not the one after the cut.
  const auto run = Hvxhost(
      {"decode", source_.string(), "-o", wav_.string(), "--start", "19000", "--frames", "1500"});
  EXPECT_NE(run.err.find("warning: " + source_.string() +
                         ": frames 19000 to 20500 (exclusive) reach past the end; cut to 1000"),
            std::string::npos)
      << run.err;
}

TEST_F(Decode, PastTheEndWithStrictOrFromPastTheEndIsAFailure) {
  // The boundary cases: 19000 + 1001 reaches a single frame too far, which only --strict turns
  // into a failure, and 20000 is the first frame that does not exist, as the last is 19999.
  // Starting there fails even without --strict, since cutting would leave nothing.
  const std::vector<std::vector<std::string>> cases = {
      {"--start", "19000", "--frames", "1001", "--strict"},
      {"--start", "20000"},
      {"--start", "20001", "--frames", "1"},
      {"--start", "5000000"},
  };
  for (const auto& options : cases) {
    std::vector<std::string> args = {"decode", source_.string(), "-o", wav_.string()};
    args.insert(args.end(), options.begin(), options.end());
    const auto run = Hvxhost(args);
    // In each case options[1] is the start frame, which tells the cases apart in a failure
    // message.
    EXPECT_EQ(run.status, 1) << options[1];
    EXPECT_NE(run.err.find("has 20000 frames"), std::string::npos) << run.err;
    EXPECT_EQ(hvxtest::Listing(dir_.path()), std::vector<std::string>{"source.aif"});
  }
}

TEST_F(Decode, StandardOutputCarriesAWholeWav) {
  const auto run = Hvxhost({"decode", source_.string(), "-o", "-", "--request-frames", "4096"});
  ASSERT_EQ(run.status, 0) << run.err;
  // With the WAV on standard output, the closing message has to move to standard error; a single
  // line of text among the bytes would damage the file.
  EXPECT_NE(run.err.find("wrote standard output"), std::string::npos) << run.err;
  // libsndfile is given a path here, so the captured bytes are saved first. The requests of 4096
  // frames make the stream arrive in five parts, the last of 3616 frames.
  fixtures::WriteFile(wav_, std::vector<uint8_t>(run.out.begin(), run.out.end()));
  const auto wav = hvxtest::ReadAudio(wav_);
  EXPECT_EQ(wav.info.frames, 20000);
  EXPECT_EQ(wav.channels, hvxtest::PluginSamples(source_, 0, 20000));
}

TEST_F(Decode, OneChannelOfAStereoFileIsTakenFromBoth) {
  const auto wav = DecodeWith({"--channel", "1"});
  ASSERT_EQ(wav.info.channels, 1);
  // Index 1 is the second channel. The expected samples come from reading both channels together,
  // so this also shows that asking for one channel does not change its values.
  EXPECT_EQ(wav.channels[0], hvxtest::PluginSamples(source_, 0, 20000)[1]);
}

TEST(DecodeChannels, EveryChannelOfAFileOfMoreThanSix) {
  fixtures::TempDir dir;
  const auto source = dir / "eight.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 8, 70001);
  // libsndfile serves as the reference here because the plug-in delivers only six of the eight
  // channels together, so a plain PluginSamples call could not supply them all.
  const auto reference = hvxtest::ReadAudio(source);
  // Starting at frame 0 without a frame count decodes the whole file, as sequential reading does,
  // so both passes must give the same WAV.
  for (const char* mode : {"--start=0", "--sequential"}) {
    const auto run = Hvxhost({"decode", source.string(), mode, "-o", (dir / "all.wav").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("one channel at a time: the plug-in delivers 6 of the 8 together"),
              std::string::npos)
        << run.out;
    const auto wav = hvxtest::ReadAudio(dir / "all.wav");
    // The whole format value is compared, container included: more than two channels call for the
    // extensible WAV header, which carries a channel mask.
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT);
    EXPECT_EQ(wav.channels, reference.channels) << mode;  // libsndfile's reading, bit for bit
  }
  const auto info = Hvxhost({"info", source.string()});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("channels     8 (the plug-in delivers 6 together; read one at a time)"),
            std::string::npos)
      << info.out;
  // The text output numbers channels from 1, so the last of eight is "channel 8", while --channel
  // would call it 7. The "channels" line cannot match by accident, because of its s.
  EXPECT_NE(info.out.find("channel 8 "), std::string::npos) << info.out;
}

TEST(DecodeChannels, MoreThanEightChannelsCarryNoSpeakerPositions) {
  fixtures::TempDir dir;
  const auto source = dir / "ten.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 10, 500);
  const auto run = Hvxhost({"decode", source.string(), "-o", (dir / "ten.wav").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("no standard speaker positions for 10 channels: channel mask 0"),
            std::string::npos)
      << run.out;
  // Losing the speaker positions must not cost any sound: all ten channels still have to match
  // libsndfile's reading.
  EXPECT_EQ(hvxtest::ReadAudio(dir / "ten.wav").channels, hvxtest::ReadAudio(source).channels);
}

TEST(DecodeChannels, AMultichannelFileIsOfferedOneChannelAtATime) {
  fixtures::TempDir dir;
  const auto source = dir / "eight.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8, 3000);
  const auto all = hvxtest::ReadAudio(source);
  struct Case {
    int channel;
    const char* answer;
  };
  // Channels 0 and 6 have others after them and 7 is the last, which is what the two answers tell
  // apart. Channel 6 is also the first outside the six that are delivered together.
  for (const Case& c : {Case{0, "MoreChannelsFollow (18)"}, Case{6, "MoreChannelsFollow (18)"},
                        Case{7, "LastChannel (19)"}}) {
    const auto wav = dir / ("channel" + std::to_string(c.channel) + ".wav");
    const auto run = Hvxhost(
        {"decode", source.string(), "--channel", std::to_string(c.channel), "-o", wav.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.answer), std::string::npos) << run.out;
    const auto decoded = hvxtest::ReadAudio(wav);
    ASSERT_EQ(decoded.info.channels, 1);
    // PluginSamples is given the same index, so the channel is offered on its own and its samples
    // are at [0].
    EXPECT_EQ(decoded.channels[0], hvxtest::PluginSamples(source, 0, 3000, c.channel)[0]);
    // Channel 7 lies beyond the six delivered together.
    EXPECT_EQ(decoded.channels[0], all.channels[static_cast<size_t>(c.channel)]);
  }
  // Valid indices run from 0 to 7, so 8 is the first one refused.
  const auto run =
      Hvxhost({"decode", source.string(), "--channel", "8", "-o", (dir / "none.wav").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.wav"));
}

}  // namespace
