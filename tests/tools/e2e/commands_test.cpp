// hvxhost's conventions on every command: help, bad usage, failures named by
// file, selector and result, nothing half-written; and the info and waveform
// commands.
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"

#include <gtest/gtest.h>

namespace {

using hvxtest::Hvxhost;

// The help test loops over this list, so a command missing from it has its help page left
// unchecked.
const std::vector<std::string> kCommands = {"info", "decode", "trim", "waveform", "verify", "scan"};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Help goes to standard output with status 0 and an empty standard error. The search text runs
// from "examples:" into the next line, so the first example must call the very command that was
// asked about; one copied from another command's page fails here.
TEST(Commands, HelpOnEveryCommand) {
  for (const std::string& command : kCommands) {
    const auto run = Hvxhost({command, "--help"});
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_TRUE(Contains(run.out, "examples:\n  hvxhost " + command + " ")) << command;
    EXPECT_TRUE(Contains(run.out, "-q, --quiet")) << command;
    EXPECT_TRUE(Contains(run.out, "-v, --verbose")) << command;
    EXPECT_TRUE(run.err.empty()) << command << ": " << run.err;
  }
  EXPECT_EQ(Hvxhost({"--help"}).status, 0);
}

TEST(Commands, VersionIsTheProjectsThenThePluginAndItsFormat) {
  const auto run = Hvxhost({"--version"});
  EXPECT_EQ(run.status, 0);
  // Takes the first line together with its newline. With no newline in the output, npos + 1 wraps
  // to 0, the substring is empty and the comparison fails without throwing.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "hvxhost " DZ_PROJECT_VERSION "\n");
  // The newline at each end makes this match a whole line, so the path can't merely be the start
  // of a longer one.
  EXPECT_TRUE(Contains(run.out, "\nplug-in      " + hvxtest::PluginPath() + "\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "\nformat       AIFF / AIFC: ")) << run.out;

  // The version is known without a plug-in, which is named with the reason.
  const auto missing = Hvxhost({"--version", "--plugin", "/nonexistent/x.hvx"});
  // A plug-in that cannot be loaded is no failure for --version alone, while the info command
  // exits with 1 for it. The whole output is compared, so no format line may follow.
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "hvxhost " DZ_PROJECT_VERSION
                         "\nplug-in      /nonexistent/x.hvx (cannot be loaded: no plug-in at "
                         "this path)\n");
}

// None of the files named here is created. The arguments must therefore be refused before a file
// is opened, since a missing input would give status 1 instead of 2. The value 4294967296 is 2^32,
// one more than an unsigned 32-bit number can hold.
TEST(Commands, BadUsageExitsWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"bogus"},
      {"info"},
      {"info", "a.aif", "--bogus"},
      {"decode", "a.aif"},
      {"decode", "a.aif", "b.aif", "-o", "x.wav"},
      {"decode", "a.aif", "-o", "x.wav", "--start", "-5"},
      {"decode", "a.aif", "-o", "x.wav", "--sequential", "--start", "5"},
      {"decode", "a.aif", "-o", "x.wav", "--request-frames", "0"},
      // Frame numbers and counts are the format's 32-bit ones.
      {"decode", "a.aif", "-o", "x.wav", "--start", "4294967296"},
      {"decode", "a.aif", "-o", "x.wav", "--frames", "4294967296"},
      {"waveform", "a.aif", "-o", "x.svg", "--start", "4294967296"},
      // Another format's name is not given a WAV file.
      {"decode", "a.aif", "-o", "x.mp3"},
      {"decode", "a.aif", "-o", "x.FLAC"},
      {"scan", "--timeout", "-1", "."},
      {"trim", "a.aif", "0", "-o", "x.aif"},
      {"trim", "a.aif", "zero", "10", "-o", "x.aif"},
      {"trim", "a.aif", "0", "4294967296", "-o", "x.aif"},
      {"waveform", "a.aif", "-o", "x.svg", "--width", "3"},
  };
  for (const auto& args : cases) {
    const auto run = Hvxhost(args);
    // Several cases share a first word, so the argument count is printed to help tell them apart.
    // The empty case needs its own label because args[0] does not exist there.
    EXPECT_EQ(run.status, 2) << (args.empty() ? "(nothing)" : args[0]) << " " << args.size();
    EXPECT_FALSE(run.err.empty());
    // Complaints belong on standard error, so that a pipe reading standard output gets nothing
    // from a mistyped command.
    EXPECT_TRUE(run.out.empty());
  }
}

TEST(Commands, AMissingFileIsNamedWithTheSelectorAndResult) {
  fixtures::TempDir dir;
  const std::string missing = (dir / "missing.aif").string();
  const std::vector<std::vector<std::string>> cases = {
      {"info", missing},
      {"decode", missing, "-o", (dir / "out.wav").string()},
      {"trim", missing, "0", "1", "-o", (dir / "out.aif").string()},
      {"waveform", missing, "-o", (dir / "out.svg").string()},
  };
  for (const auto& args : cases) {
    const auto run = Hvxhost(args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_TRUE(Contains(run.err, missing + ": OpenFile answered FileUnreadable (2)")) << run.err;
  }
  // Checked once after all the cases: the folder began empty and must still be so, which rules out
  // a leftover temporary file as well as an output under its final name.
  EXPECT_TRUE(hvxtest::Listing(dir.path()).empty());
}

TEST(Commands, AnUnsupportedCompressionIsNamedAndLeavesNoOutput) {
  fixtures::TempDir dir;
  const auto source = dir / "ulaw.aif";
  // One channel of 8 bits at 8000 Hz, with 100 bytes of sound. The file itself can be opened; its
  // compression type is what gets refused, so the failure is expected from GetFileInfo and not
  // from OpenFile as for a missing file.
  fixtures::WriteFile(source, fixtures::SimpleAiff(1, 8, 8000, fixtures::Bytes(100, 0x7F), "ulaw"));
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"info", source.string()},
           {"decode", source.string(), "-o", (dir / "out.wav").string()},
           {"waveform", source.string(), "-o", (dir / "out.svg").string()}}) {
    const auto run = Hvxhost(args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_TRUE(
        Contains(run.err, source.string() + ": GetFileInfo answered UnsupportedCompression (30)"))
        << run.err;
  }
  // Only the source may remain, although two of the three commands were given an output path.
  EXPECT_EQ(hvxtest::Listing(dir.path()), std::vector<std::string>{"ulaw.aif"});
}

TEST(Commands, APluginThatCannotBeLoadedIsAFailure) {
  fixtures::TempDir dir;
  fixtures::WriteFile(dir / "not-a-library.hvx", {1, 2, 3});
  // Two ways to fail: a path where nothing exists, and a file of three bytes that exists but is no
  // library.
  for (const std::string& plugin :
       {(dir / "none.hvx").string(), (dir / "not-a-library.hvx").string()}) {
    const auto run = Hvxhost({"info", "--plugin", plugin, "a.aif"});
    EXPECT_EQ(run.status, 1);
    // The status alone would prove little, as a.aif is not created either and a missing input also
    // gives 1. Finding the plug-in's path in the message ties the failure to the plug-in.
    EXPECT_TRUE(Contains(run.err, plugin)) << run.err;
  }
}

// A count of one in the singular, wherever a count is said.
TEST(Commands, OneChannelIsOne) {
  fixtures::TempDir dir;
  const auto source = dir / "mono.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 1000);
  const auto picture = Hvxhost({"waveform", source.string(), "-o", (dir / "m.svg").string()});
  // The comma and space after "lane" are part of the search, so "1 lanes, " would not match.
  EXPECT_TRUE(Contains(picture.out, ": 1 lane, ")) << picture.out;
  const auto decode =
      Hvxhost({"decode", source.string(), "--channel", "1", "-o", (dir / "m.wav").string()});
  // Channel indices start at 0, so index 1 asks a mono file for a second channel. The message has
  // to use the singular for the count and repeat the index as it was given.
  EXPECT_EQ(decode.status, 1);
  EXPECT_TRUE(Contains(decode.err, "has 1 channel; there is no channel 1")) << decode.err;
}

TEST(Waveform, ALanePerChannel) {
  fixtures::TempDir dir;
  const auto source = dir / "three.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 3, 30000);
  const auto run =
      Hvxhost({"waveform", source.string(), "-o", (dir / "three.svg").string(), "--width", "400"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto bytes = fixtures::ReadFile(dir / "three.svg");
  const std::string svg(bytes.begin(), bytes.end());
  size_t lanes = 0;
  // Counts the lane groups by their exact opening tag. Each search resumes one character after the
  // start of the last match, so no tag is counted twice.
  for (size_t at = svg.find("<g class=\"lane\">"); at != std::string::npos;
       at = svg.find("<g class=\"lane\">", at + 1)) {
    ++lanes;
  }
  EXPECT_EQ(lanes, 3u);
  EXPECT_EQ(hvxtest::Listing(dir.path()), (std::vector<std::string>{"three.aif", "three.svg"}));
}

TEST(Waveform, PngByNameAndPartOfAFile) {
  fixtures::TempDir dir;
  const auto source = dir / "tone.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 48000, 48000);
  // The range ends at 12000 + 4800 = 16800, the exclusive end looked for in the output below. The
  // upper-case extension checks that the picture's type is chosen without regard to case.
  const auto run = Hvxhost({"waveform", source.string(), "--start", "12000", "--frames", "4800",
                            "--width", "300", "-o", (dir / "part.PNG").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "frames 12000 to 16800 (exclusive), PNG")) << run.out;
  const auto png = fixtures::ReadFile(dir / "part.PNG");
  // Guards the indexing below. A PNG starts with an 8-byte signature, then the first chunk's
  // 4-byte length and 4-byte type, so the width occupies bytes 16 to 19, most significant first,
  // and the height ends at byte 23.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1a\n");
  // The IHDR chunk's width: the lanes' 300 columns and the margins.
  const uint32_t width =
      (uint32_t{png[16]} << 24) | (uint32_t{png[17]} << 16) | (uint32_t{png[18]} << 8) | png[19];
  EXPECT_EQ(width, 300u + 64u + 24u);

  // Past the end: cut with a warning, or refused with --strict.
  const auto cut = Hvxhost({"waveform", source.string(), "--start", "40000", "--frames", "10000",
                            "-o", (dir / "end.svg").string()});
  EXPECT_EQ(cut.status, 0) << cut.err;
  EXPECT_TRUE(Contains(cut.err, "drawn frames 40000 to 48000 (exclusive)")) << cut.err;
  const auto strict = Hvxhost({"waveform", source.string(), "--start", "40000", "--frames", "10000",
                               "--strict", "-o", (dir / "strict.svg").string()});
  EXPECT_EQ(strict.status, 1);
  // The refusal must not leave a picture behind, not even one of the frames that do exist.
  EXPECT_FALSE(std::filesystem::exists(dir / "strict.svg"));
}

}  // namespace
