// Trims through the built plug-in, read back through the plug-in: a trimmed
// file delivers exactly the frames the source delivers for that range.
#include "host/result.h"
#include "tests/e2e/plugin_test.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/temp_files.h"
#include "tests/fixtures/trim_sources.h"
#include "driver/requests.h"

#include <vector>

namespace {

using e2e::PluginTest;
using fixtures::AiffBuilder;
using fixtures::Bytes;
using fixtures::OddAifcComm;
using fixtures::Pattern;
using fixtures::SimpleAiff;
using fixtures::SsndData;

struct Delivered {
  // Stays -1 when file information fails, which can't match a requested count.
  int64_t frames = -1;  // as file information reports them
  std::vector<std::vector<float>> channels;
};

class TrimThroughPlugin : public PluginTest {
 protected:
  // `count` frames from `start` of the file at `path`, as the host receives them.
  Delivered Import(const std::filesystem::path& path, int64_t start, uint32_t count) {
    Delivered delivered;
    auto opened = driver::Open(plugin_.Entry(), fixtures::HostPath(path));
    EXPECT_EQ(opened.result, 0);
    const auto info = driver::GetFileInfo(plugin_.Entry(), opened.privateData);
    EXPECT_EQ(info.result, 0);
    // After a failure the channel list stays empty. Two empty lists would compare as equal, so the
    // caller also checks that the list isn't empty.
    if (info.result == 0) {
      delivered.frames = FileInfoRecord::infoFrames::Get(info.request.bytes.data());
      const uint32_t channels = FileInfoRecord::infoChannels::Get(info.request.bytes.data());
      // Both imports start from the same filler, so a frame written in one and left alone in the
      // other shows up as a difference.
      delivered.channels.assign(channels, std::vector<float>(count, -7.0f));
      // These pointers lead into delivered.channels, which must not be resized until the call has
      // returned.
      std::vector<float*> buffers;
      for (auto& channel : delivered.channels) buffers.push_back(channel.data());
      std::array<uint8_t, 64> record{};
      // Fields not set below hold all ones instead of a harmless-looking zero.
      record.fill(0xFF);
      ImportAudioRecord::startFrame::Set(record.data(), start);
      ImportAudioRecord::frameCount::Set(record.data(), count);
      ImportAudioRecord::channelBuffers::Set(record.data(), buffers.data());
      ImportAudioRecord::privateData::Set(record.data(), opened.privateData);
      EXPECT_EQ(plugin_.Call(Selector::ImportAudio, intptr_t{0},
                             reinterpret_cast<intptr_t>(record.data())),
                0);
    }
    // Outside the condition, so the file is also released when its information could not be read.
    driver::Dispose(plugin_.Entry(), opened.fileRef, opened.privateData);
    return delivered;
  }

  // Declared before the two paths because members are initialised in this order and both are built
  // from it.
  fixtures::TempDir dir_;
  std::filesystem::path source_ = dir_ / "source.aif";
  std::filesystem::path trimmed_ = dir_ / "trimmed.aif";
};

TEST_F(TrimThroughPlugin, TrimmedFileDeliversTheSourceRange) {
  // Each Pattern length is frames times bytes per frame. Samples take whole bytes, so 12-bit
  // stereo needs 4 bytes per frame and 200 * 4 gives 200 frames. The long case covers frames 65535
  // to 131072 of 140000. The last one asks for 300 frames from 400 of 500: 100 exist, the other
  // 200 are silence, and the trimmed file still reports 300.
  const struct {
    const char* name;
    Bytes source;
    uint32_t start;
    uint32_t count;
  } cases[] = {
      {"8-bit mono", SimpleAiff(1, 8, 8000.0, Pattern(1001)), 17, 333},
      {"16-bit stereo across pieces", SimpleAiff(2, 16, 44100.0, Pattern(140000 * 4)), 65535,
       65538},
      {"24-bit, 3 channels", SimpleAiff(3, 24, 48000.0, Pattern(500 * 9)), 123, 250},
      {"32-bit, 8 channels of which 6 are delivered", SimpleAiff(8, 32, 48000.0, Pattern(300 * 32)),
       1, 298},
      {"AIFC fl32", SimpleAiff(2, 32, 44100.0, Pattern(400 * 8), "fl32"), 100, 200},
      {"AIFC with an odd COMM chunk",
       AiffBuilder("AIFC")
           .Chunk("COMM", OddAifcComm(2, 60))
           .Chunk("SSND", SsndData(Pattern(240)))
           .Build(),
       5, 50},
      {"12-bit samples", SimpleAiff(2, 12, 8000.0, Pattern(200 * 4)), 9, 101},
      {"past the end: silence on both sides", SimpleAiff(2, 16, 44100.0, Pattern(500 * 4)), 400,
       300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::WriteFile(source_, c.source);
    driver::TrimRequest request(source_, trimmed_, c.start, c.count);
    // Fatal, because the paths are shared by all cases and a failed trim could leave the previous
    // case's output to be read.
    ASSERT_EQ(plugin_.Call(Selector::TrimFile, request.sourceRecord(), request.trimRecord()), 0);
    // The same number of frames is read twice: from the range's start in the source, and from 0 in
    // the trimmed file, where the range now begins.
    const Delivered expected = Import(source_, c.start, c.count);
    const Delivered got = Import(trimmed_, 0, c.count);
    EXPECT_EQ(got.frames, c.count);
    EXPECT_FALSE(got.channels.empty());
    // Samples compare by their bits: a float pattern may hold NaNs.
    EXPECT_TRUE(driver::SameBits(got.channels, expected.channels));
  }
}

TEST_F(TrimThroughPlugin, CheckTrimAnswersOnceFileInformationRan) {
  // Each source holds 10 frames, for example 50 bytes of 40-bit mono at 5 bytes per frame, or 160
  // bytes of 8-channel 16-bit at 16.
  const Bytes sources[] = {
      SimpleAiff(2, 16, 44100.0, Pattern(40)),
      SimpleAiff(1, 32, 44100.0, Pattern(40), "fl32"),
      SimpleAiff(1, 40, 44100.0, Pattern(50)),  // reported as Other
      SimpleAiff(8, 16, 44100.0, Pattern(160)),
  };
  std::array<uint8_t, 16> record{};
  record.fill(0xFF);
  TrimCheckRecord::privateData::Set(record.data(), nullptr);
  // Captures the record by reference, so each call sends the private data set last.
  const auto check = [&] {
    return plugin_.Call(Selector::CheckTrim, reinterpret_cast<intptr_t>(record.data()));
  };
  // With null private data there is no open file to ask about, and the answer is a refusal.
  EXPECT_EQ(check(), ToInt(Result::CannotTrim));
  for (const Bytes& source : sources) {
    fixtures::WriteFile(source_, source);
    auto opened = driver::Open(plugin_.Entry(), fixtures::HostPath(source_));
    ASSERT_EQ(opened.result, 0);
    TrimCheckRecord::privateData::Set(record.data(), opened.privateData);
    // An open file alone isn't enough. The same record gets a different answer once file
    // information has run on its private data.
    EXPECT_EQ(check(), ToInt(Result::CannotTrim)) << "before file information";
    EXPECT_EQ(driver::GetFileInfo(plugin_.Entry(), opened.privateData).result, 0);
    EXPECT_EQ(check(), ToInt(Result::NoError));
    driver::Dispose(plugin_.Entry(), opened.fileRef, opened.privateData);
  }
}

}  // namespace
