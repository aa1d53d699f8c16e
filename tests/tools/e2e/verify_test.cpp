// hvxhost verify: identical on files the plug-in reads right, the first
// difference when a delivered sample is changed.
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"

#include <gtest/gtest.h>

namespace {

using hvxtest::Hvxhost;

TEST(Verify, IdenticalOnEveryEncoding) {
  fixtures::TempDir dir;
  // 25000 frames in requests of 10000 do not divide evenly, so the last request of each file can
  // be filled just in part, with 5000 frames.
  std::vector<std::string> args = {"verify", "--request-frames", "10000"};
  const struct {
    const char* name;
    int format;
    int channels;
  } files[] = {
      {"s8.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1},
      {"i16.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2},
      {"i24.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2},
      {"i32.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 4},
      {"f32.aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2},
      {"eight.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 8},  // more than are delivered together
  };
  // All files go into one run, which exits with 0 only if none of them differs.
  for (const auto& file : files) {
    hvxtest::WriteAudio(dir / file.name, file.format, file.channels, 25000);
    args.push_back((dir / file.name).string());
  }
  const auto run = Hvxhost(args);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (const auto& file : files) {
    EXPECT_NE(run.out.find((dir / file.name).string() + ": identical"), std::string::npos)
        << run.out;
  }
}

// The changed sample lies at frame 70001, which the 1000-frame file does not reach. That file must
// still be reported as identical, so a difference is charged to the right file.
TEST(Verify, AChangedSampleIsReportedAtItsFrameAndChannel) {
  fixtures::TempDir dir;
  hvxtest::WriteAudio(dir / "long.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 80000);
  hvxtest::WriteAudio(dir / "short.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1000);
  // Set as environment variables of the run: the plug-in to load is the tampering one, and these
  // give it the real plug-in and the sample to change.
  const std::string environment =
      "DZ_TAMPER_TARGET='" + hvxtest::PluginPath() + "' DZ_TAMPER_FRAME=70001 DZ_TAMPER_CHANNEL=1";
  const auto run = Hvxhost({"verify", "--plugin", TAMPER_PLUGIN_PATH, (dir / "short.aif").string(),
                            (dir / "long.aif").string()},
                           environment);
  // One file that differs is enough for a failing status, even though the other is identical.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find((dir / "short.aif").string() + ": identical"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find((dir / "long.aif").string() + ": differs at frame 70001, channel 1:"),
            std::string::npos)
      << run.out;
}

TEST(Verify, AFileOnlyOneSideCanReadIsAFailure) {
  fixtures::TempDir dir;
  // A FORM header whose size of 4 covers just the type, JUNK, so no chunk follows. The error must
  // name the file.
  fixtures::WriteFile(dir / "junk.aif", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'J', 'U', 'N', 'K'});
  const auto run = Hvxhost({"verify", (dir / "junk.aif").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find((dir / "junk.aif").string()), std::string::npos) << run.err;
}

// Rates between whole numbers: libsndfile cuts them to a whole number, and
// scan prints each with the digits that give back the plug-in's rate.
TEST(Verify, RatesAreComparedAsLibsndfileReadsThem) {
  fixtures::TempDir dir;
  // The third rate shows why the digits matter: 44100 / 1.001 is about 44055.944056, the nearest
  // single-precision value is 44055.9453125, and 44055.945 is the shortest text that gives that
  // value back.
  const struct {
    const char* name;
    double rate;
    const char* shown;
  } cases[] = {
      {"half.aif", 7350.5, "7350.5"},
      {"almost.aif", 8000.999, "8000.999"},
      {"ntsc.aif", 44100.0 / 1.001, "44055.945"},
      {"whole.aif", 48000.0, "48000"},
  };
  std::vector<std::string> args = {"verify"};
  for (const auto& c : cases) {
    // 40 bytes of 16-bit mono, 20 frames: the sound is incidental, the rate in the header is what
    // is tested.
    fixtures::WriteFile(dir / c.name, fixtures::SimpleAiff(1, 16, c.rate, fixtures::Bytes(40, 3)));
    args.push_back((dir / c.name).string());
  }
  const auto run = Hvxhost(args);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const auto table = Hvxhost({"scan", dir.path().string()});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(run.out.find((dir / c.name).string() + ": identical"), std::string::npos) << run.out;
    // The spaces on both sides make this match a whole column, so 48000 is not found inside a
    // longer number.
    EXPECT_NE(table.out.find(std::string("  ") + c.shown + "  "), std::string::npos) << table.out;
  }
}

}  // namespace
