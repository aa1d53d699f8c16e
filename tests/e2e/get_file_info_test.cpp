/*
 * Checks the plug-in's answer to a file information request: its result code, the fields it fills
 * and the bytes it must leave alone. Tests build small AIFF files in memory, open them through
 * OpenBytes and examine the raw record that comes back, where untouched bytes still hold 0xFF. The
 * request also decides which channels a later audio import delivers, so one test imports right
 * after asking. Opened files collect in opened_ and are disposed in TearDown, which is why tests
 * that close or reopen a file must keep the stored reference current.
 */
#include "host/result.h"
#include "tests/e2e/plugin_test.h"
#include "tests/fixtures/aiff_builder.h"
#include "driver/channels.h"
#include "driver/requests.h"
#include "tests/fixtures/temp_files.h"

#include <deque>
#include <utility>
#include <vector>

namespace {

using driver::FileInfoCall;
using fixtures::Bytes;
namespace Info = FileInfoRecord;

constexpr uint32_t kFrames = 10;

// Two channels take 10 * 2 * 2 = 40 bytes of sound data, each byte 0x11.
Bytes Pcm16File(int16_t channels) {
  return fixtures::SimpleAiff(channels, 16, 44100.0,
                              Bytes(kFrames * 2u * static_cast<uint32_t>(channels), 0x11));
}

// 16-bit samples, channel c of frame f holding (c + 1) * 1000 + f.
Bytes DistinctChannels(int16_t channels) {
  Bytes samples;
  for (uint32_t f = 0; f < kFrames; ++f) {
    for (int16_t c = 0; c < channels; ++c) {
      fixtures::AppendBe16(samples, static_cast<uint16_t>((c + 1) * 1000 + f));
    }
  }
  return fixtures::SimpleAiff(channels, 16, 44100.0, samples);
}

// The float expected for a DistinctChannels sample. Channel 7, frame 9 is stored as 8009 and reads
// as 8009 / 32768. Such quotients are exact in a float, so callers can compare with plain
// equality.
float Sample(int32_t channel, uint32_t frame) {
  return static_cast<float>((channel + 1) * 1000 + static_cast<int32_t>(frame)) / 32768.0f;
}

using Range = std::pair<size_t, size_t>;

// Half-open range: the end offset is the first byte after the field.
template <typename F>
constexpr Range Of() {
  return {F::offset, F::end};
}

// Every byte outside `written` still holds the 0xFF the host filled in.
void ExpectOnlyWritten(const FileInfoCall& call, const std::vector<Range>& written) {
  for (size_t i = 0; i < call.request.bytes.size(); ++i) {
    // The private data field is exempt in every call because it holds the caller's pointer, not
    // the fill byte.
    bool inside = i >= Info::privateData::offset && i < Info::privateData::end;
    for (const Range& range : written) inside = inside || (i >= range.first && i < range.second);
    if (!inside) {
      EXPECT_EQ(call.request.bytes[i], 0xFF) << "byte " << i;
    }
  }
}

// The fields a successful answer writes. The channel index is an input and so is absent; a test
// that passes one adds its range itself.
const std::vector<Range> kAllOutputs = {Of<Info::infoBytes0And1>(), Of<Info::infoChannels>(),
                                        Of<Info::infoSampleRate>(), Of<Info::infoSampleType>(),
                                        Of<Info::infoFrames>(),     Of<Info::infoField194>(),
                                        Of<Info::infoByte736>()};

class GetFileInfo : public e2e::PluginTest {
 protected:
  // Disposes before the base tear-down, because the disposals still call through plugin_.
  void TearDown() override {
    for (auto& opened : opened_)
      driver::Dispose(plugin_.Entry(), opened.fileRef, opened.privateData);
    e2e::PluginTest::TearDown();
  }

  // Names files by the number opened so far (file0.aif, file1.aif), so a test that loops does not
  // overwrite a file that is still open. The returned reference points into opened_, so a close
  // that changes fileRef is seen by TearDown as well.
  driver::OpenedFile& OpenBytes(const Bytes& bytes) {
    const auto path = dir_ / ("file" + std::to_string(opened_.size()) + ".aif");
    fixtures::WriteFile(path, bytes);
    lastPath_ = path;
    opened_.push_back(driver::Open(plugin_.Entry(), fixtures::HostPath(path)));
    EXPECT_EQ(opened_.back().result, 0);
    return opened_.back();
  }

  fixtures::TempDir dir_;
  std::deque<driver::OpenedFile> opened_;  // references stay valid as it grows
  std::filesystem::path lastPath_;
};

TEST_F(GetFileInfo, WritesItsFieldsAndNoOtherByte) {
  auto& opened = OpenBytes(Pcm16File(2));
  const FileInfoCall call = driver::GetFileInfo(plugin_.Entry(), opened.privateData);
  ASSERT_EQ(call.result, ToInt(Result::NoError));
  const uint8_t* record = call.request.bytes.data();
  EXPECT_EQ(record[0], 0x00);
  EXPECT_EQ(record[1], 0x01);
  EXPECT_EQ(Info::infoChannels::Get(record), 2u);
  EXPECT_EQ(Info::infoSampleRate::Get(record), 44100.0f);
  EXPECT_EQ(Info::infoSampleType::Get(record), 8u);
  EXPECT_EQ(Info::infoFrames::Get(record), int64_t{kFrames});
  EXPECT_EQ(Info::infoField194::Get(record), 0u);
  EXPECT_EQ(Info::privateData::Get(record), opened.privateData);
  EXPECT_EQ(Info::infoByte736::Get(record), 1);
  ExpectOnlyWritten(call, kAllOutputs);
}

TEST_F(GetFileInfo, OffersMultichannelFilesWholeOrOneChannelAtATime) {
  // questions is how often the host should be asked whether it takes multiple sequences. One or
  // two channels come whole without asking; from three up it is asked once. Whole answers stop at
  // 6 channels, so 8 report 6. One at a time, an index of channels - 1 or beyond gives
  // LastChannel: with 8 channels both 7 and 9 do, while -1 gives MoreChannelsFollow.
  const struct {
    int16_t channels;
    bool oneAtATime;
    int32_t index;
    Result result;
    uint32_t infoChannels;
    uint32_t questions;
  } cases[] = {
      {1, true, 5, Result::NoError, 1, 0},
      {2, true, 5, Result::NoError, 2, 0},
      {3, false, 0, Result::NoError, 3, 1},
      {4, false, 0, Result::NoError, 4, 1},
      {8, false, 0, Result::NoError, 6, 1},
      {4, true, 0, Result::MoreChannelsFollow, 1, 1},
      {4, true, 1, Result::MoreChannelsFollow, 1, 1},
      {4, true, 2, Result::MoreChannelsFollow, 1, 1},
      {4, true, 3, Result::LastChannel, 1, 1},
      {8, true, 7, Result::LastChannel, 1, 1},
      {8, true, 9, Result::LastChannel, 1, 1},
      {8, true, -1, Result::MoreChannelsFollow, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, one at a time " << c.oneAtATime
                                    << ", index " << c.index);
    auto& opened = OpenBytes(Pcm16File(c.channels));
    hostsim_set_multiple_sequences(c.oneAtATime ? 1 : 0);
    const FileInfoCall call = driver::GetFileInfo(plugin_.Entry(), opened.privateData, c.index);
    EXPECT_EQ(call.result, ToInt(c.result));
    // The expected number is per case, not a running total over the loop.
    EXPECT_EQ(hostsim_multiple_sequences_asked(), c.questions);
    EXPECT_EQ(Info::infoChannels::Get(call.request.bytes.data()), c.infoChannels);
    EXPECT_EQ(Info::infoFrames::Get(call.request.bytes.data()), int64_t{kFrames});
    std::vector<Range> written = kAllOutputs;
    written.push_back(Of<Info::infoChannelIndex>());
    ExpectOnlyWritten(call, written);
  }
}

TEST_F(GetFileInfo, LeavesTheHandlerDeliveringTheChannelsItReported) {
  // Index 9 of an 8-channel file still reports one channel, and that channel is silence.
  const struct {
    bool oneAtATime;
    int32_t index;
    std::vector<int32_t> delivered;  // stored channel per output, -1 for silence
  } cases[] = {
      {false, 0, {0, 1, 2, 3, 4, 5}},
      {true, 7, {7}},
      {true, 2, {2}},
      {true, 9, {-1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "one at a time " << c.oneAtATime << ", index " << c.index);
    auto& opened = OpenBytes(DistinctChannels(8));
    hostsim_set_multiple_sequences(c.oneAtATime ? 1 : 0);
    const FileInfoCall info = driver::GetFileInfo(plugin_.Entry(), opened.privateData, c.index);
    const uint32_t outputs = Info::infoChannels::Get(info.request.bytes.data());
    // Stops here on a mismatch, because the loop below indexes delivered by output number.
    ASSERT_EQ(outputs, c.delivered.size());

    driver::ChannelBuffers buffers(outputs, kFrames);
    // The request names no channel. What arrives depends on the choice GetFileInfo left behind in
    // the private data.
    driver::ImportAudioRequest request(0, kFrames, buffers.pointers(), opened.privateData);
    ASSERT_EQ(plugin_.Call(Selector::ImportAudio, intptr_t{0},
                           reinterpret_cast<intptr_t>(request.record())),
              0);
    for (uint32_t out = 0; out < outputs; ++out) {
      for (uint32_t f = 0; f < kFrames; ++f) {
        const int32_t stored = c.delivered[out];
        EXPECT_EQ(buffers.channel(out)[f], stored < 0 ? 0.0f : Sample(stored, f))
            << "output " << out << ", frame " << f;
      }
    }
    EXPECT_TRUE(buffers.GuardsIntact());
  }
}

TEST_F(GetFileInfo, HeaderThatCannotBeInterpretedLeavesTheAnswerFieldsAlone) {
  const Bytes ulaw = fixtures::SimpleAiff(2, 16, 44100.0, Bytes(40, 0), "ulaw");
  const Bytes noComm =
      fixtures::AiffBuilder().Chunk("SSND", fixtures::SsndData(Bytes(40, 0))).Build();
  const struct {
    const char* name;
    Bytes file;
    Result result;
    bool rateWritten;
  } cases[] = {
      {"unsupported compression: the rate was already taken", ulaw, Result::UnsupportedCompression,
       true},
      {"no COMM chunk", noComm, Result::FileUnreadable, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& opened = OpenBytes(c.file);
    const FileInfoCall call = driver::GetFileInfo(plugin_.Entry(), opened.privateData);
    EXPECT_EQ(call.result, ToInt(c.result));
    EXPECT_EQ(Info::infoByte736::Get(call.request.bytes.data()), 1);
    EXPECT_EQ(Info::infoField194::Get(call.request.bytes.data()), 0u);
    // These two fields are written even when the header is refused; channels, sample type and
    // frame count are not.
    std::vector<Range> written = {Of<Info::infoByte736>(), Of<Info::infoField194>()};
    if (c.rateWritten) {
      EXPECT_EQ(Info::infoSampleRate::Get(call.request.bytes.data()), 44100.0f);
      written.push_back(Of<Info::infoSampleRate>());
    }
    ExpectOnlyWritten(call, written);
  }
}

TEST_F(GetFileInfo, WithoutAnOpenFileWritesNothing) {
  const FileInfoCall none = driver::GetFileInfo(plugin_.Entry(), nullptr);
  EXPECT_EQ(none.result, ToInt(Result::FileUnreadable));
  // Without a file object not even the two fields that a refused header leaves are written.
  ExpectOnlyWritten(none, {});

  auto& opened = OpenBytes(Pcm16File(2));
  driver::Close(plugin_.Entry(), opened.fileRef, opened.privateData);
  const FileInfoCall closed = driver::GetFileInfo(plugin_.Entry(), opened.privateData);
  EXPECT_EQ(closed.result, ToInt(Result::FileUnreadable));
  ExpectOnlyWritten(closed, {});
}

TEST_F(GetFileInfo, FileThatFailedToOpenIsUnreadable) {
  auto missing = driver::Open(plugin_.Entry(), fixtures::HostPath(dir_ / "missing.aif"));
  ASSERT_EQ(missing.result, ToInt(Result::FileUnreadable));
  // Hands the failed open to TearDown, since its private data needs disposing as well.
  opened_.push_back(missing);
  const FileInfoCall call = driver::GetFileInfo(plugin_.Entry(), missing.privateData);
  EXPECT_EQ(call.result, ToInt(Result::FileUnreadable));
  // Unlike null or closed private data, a failed open still gets these two fields.
  ExpectOnlyWritten(call, {Of<Info::infoByte736>(), Of<Info::infoField194>()});
}

TEST_F(GetFileInfo, AsksAgainAfterTheFileWasReopened) {
  auto& opened = OpenBytes(Pcm16File(4));
  hostsim_set_multiple_sequences(1);
  EXPECT_EQ(driver::GetFileInfo(plugin_.Entry(), opened.privateData, 0).result,
            ToInt(Result::MoreChannelsFollow));
  driver::Close(plugin_.Entry(), opened.fileRef, opened.privateData);

  auto again = driver::Open(plugin_.Entry(), fixtures::HostPath(lastPath_), opened.privateData);
  ASSERT_EQ(again.result, 0);
  // The close left -1 in the stored reference. TearDown must pass the reopened file's value
  // instead, or it would dispose an open file as if it were closed.
  opened.fileRef = again.fileRef;
  // The host's answer changes between the two opens. A choice remembered from the first would
  // report one channel and MoreChannelsFollow again.
  hostsim_set_multiple_sequences(0);
  const FileInfoCall call = driver::GetFileInfo(plugin_.Entry(), opened.privateData);
  EXPECT_EQ(call.result, ToInt(Result::NoError));
  EXPECT_EQ(Info::infoChannels::Get(call.request.bytes.data()), 4u)
      << "the new handler delivers every channel";
}

}  // namespace
