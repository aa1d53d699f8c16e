// The built hvxhost on files whose names hold spaces and letters beyond ASCII,
// run as a program of its own on each platform (on Windows under Wine): the
// name reaches the plug-in whole, every writing command writes where it is
// told, and output over the input is refused.
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/temp_files.h"
#include "tests/tools/fixtures/info_block.h"
#include "tests/tools/run/run_process.h"
#include "tools/hvxhost/host_view/audio_stream.h"
#include "tools/hvxhost/host_view/plugin_session.h"
#include "tools/hvxhost/text/path_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

namespace fs = std::filesystem;
using hvxtest::RunHvxhost;

constexpr int kFrames = 3000;

// Windows writes text lines with \r\n.
bool Contains(std::string text, const std::string& part) {
  // `text` is taken by value so that it can be stripped here; `part` must therefore hold no \r
  // itself.
  std::erase(text, '\r');
  return text.find(part) != std::string::npos;
}

std::string Text(const fs::path& path) { return hvxhost::PathText(path); }

// The plug-in's samples of the whole file, interleaved, loaded in process.
std::vector<float> PluginFrames(const fs::path& path) {
  const hvxhost::Plugin plugin(DZ_PLUGIN_PATH);
  hvxhost::ImportedFile file(plugin, path);
  const hvxhost::FileInfo info = file.GetFileInfo();
  std::vector<float> frames;
  hvxhost::ReadAudio(file, hvxhost::WholeFile(info),
                     [&](const hvxhost::ChannelBuffers& buffers, uint32_t count) {
                       for (uint32_t f = 0; f < count; ++f) {
                         // Channels turn fastest, the order a WAV file stores, so the result
                         // compares directly with WavFrames, and frame f of a stereo file starts
                         // at index 2 * f.
                         for (uint32_t c = 0; c < buffers.channels(); ++c) {
                           frames.push_back(buffers.channel(c)[f]);
                         }
                       }
                     });
  return frames;
}

// The samples of a 32-bit float WAV file as hvxhost writes it: its data
// chunk comes last.
std::vector<float> WavFrames(const std::vector<uint8_t>& wav) {
  const std::string text(wav.begin(), wav.end());
  const size_t data = text.rfind("data");
  // An empty result stands for anything that is not such a WAV file, and then fails the comparison
  // with the samples expected.
  if (wav.size() < 44 || text.compare(0, 4, "RIFF") != 0 || data == std::string::npos) return {};
  // The 8 bytes skipped are the chunk's name and its size. The size field is not read: all that
  // follows up to the end of the file counts as samples, so a chunk after the data would be taken
  // for sound.
  std::vector<float> samples((wav.size() - data - 8) / 4);
  std::memcpy(samples.data(), wav.data() + data + 8, samples.size() * 4);
  return samples;
}

// Gives each test a fresh folder with one stereo source in it. The members are initialized in the
// order declared, each path from the one before, so dir_ has to stay first. The u8 literals make
// the names UTF-8 on every platform, where plain ones would depend on Windows' code page.
class NamedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(folder_);
    fixtures::Bytes samples;
    for (int i = 0; i < kFrames * 2; ++i) {
      // The cast keeps the low 16 bits: i = 107 gives 65598, stored as 62. As 613 is odd, no value
      // repeats within 65536 steps, so all 6000 samples differ and a shift or swapped channels
      // cannot go unnoticed.
      fixtures::AppendBe16(samples, static_cast<uint16_t>(i * 613 + 7));
    }
    fixtures::WriteFile(source_, fixtures::SimpleAiff(2, 16, 22050, samples));
  }

  fixtures::TempDir dir_;
  fs::path folder_ = dir_ / fs::path(u8"dossier \u00e9t\u00e9 \u4e2d");
  fs::path source_ = folder_ / fs::path(u8"son \u00f1 \u00fc.aif");
};

TEST_F(NamedFiles, EveryCommandReachesTheFileAndWritesWhereItIsTold) {
  const auto info = RunHvxhost({"info", Text(source_)});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_TRUE(Contains(fixtures::InfoBlock(info.out, Text(source_)), "\n  channels     2\n"))
      << info.out;

  const fs::path wav = folder_ / fs::path(u8"d\u00e9cod\u00e9 \u4e2d.wav");
  const auto decode = RunHvxhost({"decode", Text(source_), "-o", Text(wav)});
  ASSERT_EQ(decode.status, 0) << decode.err;
  const std::vector<float> expected = PluginFrames(source_);
  ASSERT_EQ(expected.size(), size_t{kFrames} * 2);
  EXPECT_EQ(WavFrames(fixtures::ReadFile(wav)), expected);

  // Standard output has to carry the same bytes as the file. On Windows a stream in text mode
  // would put a \r before each 0x0A byte of the sound, so the comparison is made on the raw
  // output, without Contains.
  const auto streamed = RunHvxhost({"decode", Text(source_), "-o", "-"});
  ASSERT_EQ(streamed.status, 0) << streamed.err;
  EXPECT_EQ(std::vector<uint8_t>(streamed.out.begin(), streamed.out.end()),
            fixtures::ReadFile(wav));

  const fs::path trimmed = folder_ / fs::path(u8"coup\u00e9 \u00f1.aif");
  const auto trim = RunHvxhost({"trim", Text(source_), "100", "500", "-o", Text(trimmed)});
  ASSERT_EQ(trim.status, 0) << trim.err;
  const std::vector<float> part = PluginFrames(trimmed);
  // The arguments are a first frame and a count, not an end: 100 and 500 select frames 100 to 599,
  // which in two interleaved channels are samples 200 to 1199.
  EXPECT_EQ(part, std::vector<float>(expected.begin() + 200, expected.begin() + 1200));

  const fs::path svg = folder_ / fs::path(u8"forme \u00fc.svg");
  const auto waveform = RunHvxhost({"waveform", Text(source_), "-o", Text(svg)});
  ASSERT_EQ(waveform.status, 0) << waveform.err;
  const auto picture = fixtures::ReadFile(svg);
  EXPECT_TRUE(Contains(std::string(picture.begin(), picture.end()), "</svg>"));

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(Text(entry.path()));
  // The source, the WAV file, the trimmed file and the picture; the decode to "-" adds none.
  EXPECT_EQ(names.size(), 4u);  // nothing temporary left
}

TEST_F(NamedFiles, TheInputIsNotWrittenOver) {
  const auto original = fixtures::ReadFile(source_);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"decode", Text(source_), "-o", Text(source_)},
        std::vector<std::string>{"trim", Text(source_), "0", "10", "-o", Text(source_)},
        std::vector<std::string>{"waveform", Text(source_), "-o", Text(source_)}}) {
    const auto run = RunHvxhost(args);
    // Status 2 sets this refusal apart from the 1 that a file which cannot be read gives.
    EXPECT_EQ(run.status, 2) << args[0] << ": " << run.err;
    EXPECT_TRUE(Contains(run.err, "is the input")) << run.err;
  }
  EXPECT_EQ(fixtures::ReadFile(source_), original);
}

TEST_F(NamedFiles, APlainReasonForAFolder) {
  // The folder comes first, so the source's block in the output shows that the run went on after
  // the failure, though its status stays 1.
  const auto run = RunHvxhost({"info", Text(folder_), Text(source_)});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.err, Text(folder_) + ": ")) << run.err;
  EXPECT_TRUE(Contains(run.err, ": is a directory")) << run.err;
  EXPECT_TRUE(Contains(fixtures::InfoBlock(run.out, Text(source_)), "\n  channels     2\n"))
      << run.out;
}

}  // namespace
