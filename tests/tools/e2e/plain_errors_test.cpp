// What hvxhost says when a file is not what it should be: a plain reason for
// each failing file while the batch goes on, names of any bytes, and the
// frames a truncated file really has.
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"
#include "tests/tools/fixtures/info_block.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#  include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using hvxtest::Hvxhost;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Sample i is i * 977 + 3, cut to 16 bits by the cast: 3, 980, 1957 and so on, with sample 68
// wrapping from 66439 to 903. As 977 is odd, no value comes back within 65536 samples, so a
// dropped or shifted frame shows up in a comparison.
fixtures::Bytes Ramp16(size_t samples) {
  fixtures::Bytes bytes;
  for (size_t i = 0; i < samples; ++i) {
    fixtures::AppendBe16(bytes, static_cast<uint16_t>(i * 977 + 3));
  }
  return bytes;
}

TEST(PlainErrors, EachFailingFileSaysWhatItIsAndTheBatchGoesOn) {
  fixtures::TempDir dir;
  hvxtest::WriteAudio(dir / "good1.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 100);
  hvxtest::WriteAudio(dir / "good2.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 100);
  fs::create_directory(dir / "folder.aif");
  fixtures::WriteFile(dir / "empty.aif", {});
  hvxtest::WriteAudio(dir / "wave.aif", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 100);
  struct Case {
    std::string name;
    std::string reason;
  };
  // Each reason is the whole text expected up to the end of its line, so a longer or shorter
  // wording fails too. missing.aif is listed but never created.
  std::vector<Case> cases = {
      {"folder.aif", "is a directory"},
      {"empty.aif", "empty file"},
      {"wave.aif", "not an AIFF file (RIFF/WAVE)"},
      {"missing.aif", "no such file"},
  };
  // The micro sign is spelled as its two UTF-8 bytes, so the expected text does not depend on how
  // the compiler reads this source.
  for (const auto& [code, what] : std::vector<std::pair<std::string, std::string>>{
           {"ulaw", "\xC2\xB5-law"},
           {"alaw", "A-law"},
           {"sowt", "little-endian PCM"},
           {"FL32", "32-bit float, its code in capitals"},
           {"ima4", "IMA 4:1 ADPCM"}}) {
    // Every code gets the same 50-sample ramp, so these files differ only in the code they
    // declare.
    fixtures::WriteFile(dir / (code + ".aif"), fixtures::SimpleAiff(1, 16, 8000, Ramp16(50), code));
    cases.push_back(
        {code + ".aif", "AIFF-C compression '" + code + "' (" + what + ") is not supported"});
  }
#ifndef _WIN32
  if (::geteuid() != 0) {  // permissions do not stop the superuser
    hvxtest::WriteAudio(dir / "locked.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 100);
    // The permissions go only after the file is written, since nothing could be written to it
    // afterwards.
    fs::permissions(dir / "locked.aif", fs::perms::none);
    cases.push_back({"locked.aif", "Permission denied"});
  }
#endif
  // The good files stand first and last with every failing one between them, so a block for
  // good2.aif proves the batch got past each failure.
  std::vector<std::string> args = {"info", (dir / "good1.aif").string()};
  for (const Case& c : cases) args.push_back((dir / c.name).string());
  args.push_back((dir / "good2.aif").string());

  const auto run = Hvxhost(args);
  // One failing file is enough for status 1, even though two others were read.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(
      Contains(fixtures::InfoBlock(run.out, (dir / "good1.aif").string()), "\n  channels     1\n"))
      << run.out;
  EXPECT_TRUE(
      Contains(fixtures::InfoBlock(run.out, (dir / "good2.aif").string()), "\n  channels     2\n"))
      << run.out;
  for (const Case& c : cases) {
    EXPECT_TRUE(Contains(run.err, (dir / c.name).string() + ": ")) << c.name;
    EXPECT_TRUE(Contains(run.err, " answered ")) << c.name;
    // The leading "): " ties the reason to the end of the answer's number, as in
    // "UnsupportedCompression (30): ", and the newline shows that nothing follows it.
    EXPECT_TRUE(Contains(run.err, "): " + c.reason + "\n")) << c.name << "\n" << run.err;
  }
  // A command on one file says the same.
  const auto decode =
      Hvxhost({"decode", (dir / "ulaw.aif").string(), "-o", (dir / "x.wav").string()});
  EXPECT_EQ(decode.status, 1);
  EXPECT_TRUE(Contains(decode.err,
                       "GetFileInfo answered UnsupportedCompression (30): AIFF-C "
                       "compression 'ulaw' (\xC2\xB5-law) is not supported"))
      << decode.err;
  // A refused decode must not leave an output file behind.
  EXPECT_FALSE(fs::exists(dir / "x.wav"));
}

#ifndef _WIN32  // a Windows name is Unicode
TEST(PlainErrors, NamesThatAreNotUtf8AreReadAndPrintedEscaped) {
  fixtures::TempDir dir;
  // The byte 0xFF never occurs in UTF-8. The space after it also ends the hex escape, which would
  // otherwise take in any hex digit that followed.
  const auto source = dir / "bad\xFF name.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 3000);
  hvxtest::WriteAudio(dir / "good.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 100);

  const auto info = Hvxhost(
      {"info", source.string(), (dir / "good.aif").string(), (dir / "gone\xFE.aif").string()});
  EXPECT_EQ(info.status, 1);
  // The doubled backslash makes this the four printed characters \xFF, not the byte itself.
  EXPECT_TRUE(Contains(fixtures::InfoBlock(info.out, "bad\\xFF name.aif"), "\n  channels     2\n"))
      << info.out;
  EXPECT_TRUE(Contains(fixtures::InfoBlock(info.out, "good.aif"), "\n  channels     1\n"))
      << info.out;
  EXPECT_TRUE(Contains(info.err, "gone\\xFE.aif: ")) << info.err;
  EXPECT_TRUE(Contains(info.err, ": no such file\n")) << info.err;

  const auto wav = dir / "out\xFE.wav";
  const auto decode = Hvxhost({"decode", source.string(), "-o", wav.string()});
  // Stops here on failure, because the checks below read the file this command writes.
  ASSERT_EQ(decode.status, 0) << decode.err;
  // The backslash in the expected name is an ordinary character in a POSIX path, so joining it to
  // the directory leaves it as it is.
  EXPECT_TRUE(Contains(decode.out, "wrote " + (dir / "out\\xFE.wav").string())) << decode.out;
  // Opening the output by its raw name shows that the escaping is for display only: the file on
  // disk keeps the byte 0xFE.
  EXPECT_EQ(hvxtest::ReadAudio(wav).channels, hvxtest::ReadAudio(source).channels);

  const auto trimmed = dir / "trim\xFE.aif";
  const auto trim = Hvxhost({"trim", source.string(), "1000", "500", "-o", trimmed.string()});
  ASSERT_EQ(trim.status, 0) << trim.err;
  // The second number is a count of frames, not an end position: 500 frames from 1000 on, well
  // inside the 3000 of the source.
  EXPECT_EQ(hvxtest::ReadAudio(trimmed).info.frames, 500);

  const auto waveform = Hvxhost({"waveform", source.string(), "-o", (dir / "w\xFE.svg").string()});
  EXPECT_EQ(waveform.status, 0) << waveform.err;
  // The picture carries the name as text, so it needs the escaped form as well; the raw byte would
  // make the SVG invalid UTF-8.
  const auto svg = fixtures::ReadFile(dir / "w\xFE.svg");
  EXPECT_TRUE(Contains(std::string(svg.begin(), svg.end()), "bad\\xFF name.aif"));
}
#endif

class Truncated : public ::testing::Test {
 protected:
  void SetUp() override {
    // COMM announces 1000 stereo frames; the data stops half-way into frame 600.
    auto bytes = fixtures::SimpleAiff(2, 16, 8000, Ramp16(2000));
    // A stereo 16-bit frame takes 4 bytes, so the sound is 4000 bytes long. Cutting 399 * 4 + 2 =
    // 1598 leaves 2402: 600 whole frames and half of another, which must not be counted. This
    // relies on the sound data being the last thing in the file.
    bytes.resize(bytes.size() - 399 * 4 - 2);
    fixtures::WriteFile(source_, bytes);
  }
  // Must stay declared before the two paths, whose initializers use it: members are initialized in
  // the order of declaration.
  fixtures::TempDir dir_;
  fs::path source_ = dir_ / "cut.aif";
  fs::path out_ = dir_ / "out";
};

TEST_F(Truncated, InfoShowsTheHeaderAndTheFramesPresent) {
  const auto run = Hvxhost({"info", source_.string()});
  // For info a truncated file is still a success; the shortfall is only reported, beside the 1000
  // frames of the header.
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* part : {"channels     2", "sample type  Int16BE", "frames       1000",
                           "truncated: 600 of 1000 frames present", "channel 2 "}) {
    EXPECT_TRUE(Contains(run.out, part)) << part << "\n" << run.out;
  }
}

TEST_F(Truncated, DecodeAndWaveformTakeWhatIsThereOrFailWhenStrict) {
  const auto decode = Hvxhost({"decode", source_.string(), "-o", out_.string()});
  ASSERT_EQ(decode.status, 0) << decode.err;
  EXPECT_TRUE(Contains(decode.err,
                       "warning: " + source_.string() + ": truncated: 600 of 1000 frames present"))
      << decode.err;
  // The decoded sound must equal frames 0 to 599 of the source, with neither silence nor the half
  // frame added at the end.
  EXPECT_EQ(hvxtest::ReadAudio(out_).channels, hvxtest::PluginSamples(source_, 0, 600));
  // Both commands write to the same path, so without this the waveform run would meet the decoded
  // file.
  fs::remove(out_);

  const auto waveform = Hvxhost({"waveform", source_.string(), "-o", out_.string()});
  EXPECT_EQ(waveform.status, 0) << waveform.err;
  EXPECT_TRUE(Contains(waveform.err, "truncated: 600 of 1000 frames present")) << waveform.err;
  // Clears the directory for the strict runs, whose listing must show the source alone.
  fs::remove(out_);

  for (const char* command : {"decode", "waveform"}) {
    const auto strict = Hvxhost({command, source_.string(), "--strict", "-o", out_.string()});
    EXPECT_EQ(strict.status, 1) << command;
    EXPECT_TRUE(Contains(strict.err, "truncated: 600 of 1000 frames present")) << strict.err;
    // Looking at the whole directory, not just at the output path, also catches a partial or
    // temporary file left under another name.
    EXPECT_EQ(hvxtest::Listing(dir_.path()), std::vector<std::string>{"cut.aif"});
  }
}

}  // namespace
