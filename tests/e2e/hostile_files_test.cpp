// What the plug-in answers for each hostile file: its description, a read of
// its first frames, and a trim of its first four. Wherever a file is read, the
// samples are the stored ones: those of the well-formed file beside it when
// the header around them is only odd in its other fields.
#include "host/result.h"
#include "tests/e2e/plugin_test.h"
#include "driver/session.h"
#include "tests/fixtures/hostile_files.h"
#include "tests/fixtures/temp_files.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

namespace {

using driver::Channels;
using driver::Session;
using R = Result;

namespace T {
constexpr uint32_t None = 0;  // not described
// Sample type codes as the file information reports them. They sit in their own namespace because
// None and Other are also enumerators of Samples.
constexpr uint32_t Int8 = 1;
constexpr uint32_t Int16BE = 8;
constexpr uint32_t Int24BE = 9;
constexpr uint32_t Float32BE = 11;
// Reported for integer samples of 5 bytes and more, which are described but whose read is
// rejected.
constexpr uint32_t Other = 14;
}  // namespace T

// The loop never compares this value: it imports only in rows whose info is NoError, and those
// rows carry a real read result.
constexpr Result kNotRead = static_cast<Result>(INT32_MIN);  // not described, so not read

// Only Same leads to a comparison of samples. Other and None describe the row for the reader, and
// there the result codes alone are checked.
enum Samples {
  Same,   // the well-formed file's samples
  Other,  // read from other bytes, as the header says
  None,   // nothing delivered
};

// One row of expectations, matched to its file by name. Channels, frames and sample type are
// compared only when info is NoError; the remaining rows hold zeros there. The trim result is
// checked in every row and does not follow from info: "aifc-FL32" is refused a description yet
// trims without error.
struct Answer {
  const char* name;
  Result info;
  uint32_t channels;
  // 64 bits wide because the header's count is unsigned: "frames-4294967295" must come back as
  // that number and not as -1.
  int64_t frames;
  uint32_t sampleType;
  Result read;  // of min(frames, 16) frames from frame 0
  Samples samples;
  Result trim;  // of frames 0 to 3
};

// Also the length of the well-formed file, so a full read of it ends exactly at its last frame.
constexpr uint32_t kFramesRead = 16;
constexpr uint32_t kFramesTrimmed = 4;

// Read and trim can differ because they need different amounts of data. The well-formed file's
// sound data is 16 frames * 2 channels * 2 bytes = 64 bytes. Against that much data, a 7-channel
// frame takes 14 bytes: the trim's 4 frames need 56 and fit, while the read's 16 need 224 and give
// NoFramesRead. At 16385 channels one frame alone takes 32770 bytes, so the trim fails too. A new
// hostile file needs a row here, or the size check in the test stops it.
const Answer kAnswers[] = {
    // Cut at every header boundary: without a whole COMM chunk, or without an
    // SSND header, the file is unreadable; with both, reading and the trim
    // fail where the frames run out.
    {"truncated-at-0", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::SourceHeaderUnreadable},
    {"truncated-at-4", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::SourceHeaderUnreadable},
    {"truncated-at-8", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::SourceHeaderUnreadable},
    {"truncated-at-11", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-12", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-16", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-19", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-20", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-30", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-37", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-38", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-42", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-45", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-46", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-50", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-53", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"truncated-at-54", R::NoError, 2, 16, T::Int16BE, R::NoFramesRead, None, R::WriteFailed},
    {"truncated-at-55", R::NoError, 2, 16, T::Int16BE, R::NoFramesRead, None, R::WriteFailed},
    {"truncated-at-57", R::NoError, 2, 16, T::Int16BE, R::NoFramesRead, None, R::WriteFailed},
    {"truncated-at-58", R::NoError, 2, 16, T::Int16BE, R::NoFramesRead, None, R::WriteFailed},
    {"truncated-mid-last-frame", R::NoError, 2, 16, T::Int16BE, R::NoFramesRead, None, R::NoError},
    // Sizes near 2^32: offsets wrap, and a walk carried back to or before the
    // chunk it stands on ends without the chunk sought; 2^32 - 1 and its pad
    // byte step 8 bytes on. No COMM chunk is larger than 64 KiB.
    {"chunk-before-comm-size-FFFFFFFF", R::NoError, 2, 16, T::Int16BE, R::NoError, Same,
     R::NoError},
    {"comm-size-FFFFFFFF", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"ssnd-size-FFFFFFFF", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"chunk-before-comm-size-FFFFFFFE", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"comm-size-FFFFFFFE", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"ssnd-size-FFFFFFFE", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"chunk-before-comm-size-FFFFFFF8", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"comm-size-FFFFFFF8", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"ssnd-size-FFFFFFF8", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"chunk-before-comm-size-FFFFFFF4", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"comm-size-FFFFFFF4", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"ssnd-size-FFFFFFF4", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"chunk-before-comm-size-FFFFFFF3", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"comm-size-FFFFFFF3", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"ssnd-size-FFFFFFF3", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"chunk-before-comm-size-80000000", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"comm-size-80000000", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"ssnd-size-80000000", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"chunk-before-comm-size-7FFFFFFF", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"comm-size-7FFFFFFF", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"ssnd-size-7FFFFFFF", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    // SSND offsets whose sum reaches 2 GiB or wraps past 4 GiB: no sound data.
    {"ssnd-offset-4294967295", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"ssnd-offset-4294967240", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"ssnd-offset-2147483632", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"ssnd-offset-1000", R::NoError, 2, 16, T::Int16BE, R::NoFramesRead, None, R::WriteFailed},
    // Channel counts and sample sizes: zero and negative refused ("fl32"
    // samples take 4 bytes whatever the size says), large ones read by the
    // header's word, widths of 5 bytes and more not decoded.
    {"channels-0", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::SourceHeaderUnreadable},
    {"channels--1", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::SourceHeaderUnreadable},
    {"channels--32768", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"channels-7", R::NoError, 6, 16, T::Int16BE, R::NoFramesRead, None, R::NoError},
    {"channels-32767", R::NoError, 6, 16, T::Int16BE, R::NoFramesRead, None, R::WriteFailed},
    {"channels-16385", R::NoError, 6, 16, T::Int16BE, R::NoFramesRead, None, R::WriteFailed},
    {"sample-size-0", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::SourceHeaderUnreadable},
    {"sample-size--8", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::SourceHeaderUnreadable},
    {"sample-size--32768", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"sample-size-1", R::NoError, 2, 16, T::Int8, R::NoError, Other, R::NoError},
    {"sample-size-7", R::NoError, 2, 16, T::Int8, R::NoError, Other, R::NoError},
    {"sample-size-20", R::NoError, 2, 16, T::Int24BE, R::NoFramesRead, None, R::NoError},
    {"sample-size-40", R::NoError, 2, 16, T::Other, R::AudioRequestRejected, None, R::NoError},
    {"sample-size-64", R::NoError, 2, 16, T::Other, R::AudioRequestRejected, None, R::NoError},
    {"sample-size-32767", R::NoError, 2, 16, T::Other, R::AudioRequestRejected, None,
     R::WriteFailed},
    {"fl32-sample-size-0", R::NoError, 2, 16, T::Float32BE, R::NoFramesRead, None, R::NoError},
    {"fl32-sample-size-64", R::NoError, 1, 8, T::Float32BE, R::NoError, Other, R::NoError},
    {"fl32-channels-0", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    // Frame counts beyond the data: described, read while frames last.
    {"frames-17", R::NoError, 2, 17, T::Int16BE, R::NoError, Same, R::NoError},
    {"frames-1000", R::NoError, 2, 1000, T::Int16BE, R::NoError, Same, R::NoError},
    {"frames-2147483648", R::NoError, 2, 2147483648, T::Int16BE, R::NoError, Same, R::NoError},
    {"frames-4294967295", R::NoError, 2, 4294967295, T::Int16BE, R::NoError, Same, R::NoError},
    {"frames-0", R::NoError, 2, 0, T::Int16BE, R::NoError, Same, R::NoError},
    // Odd chunks without their pad byte: the walk lands a byte early.
    {"odd-chunk-without-pad", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"odd-comm-without-pad", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"odd-ssnd-without-pad-then-comm", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    // Rates of every kind are reported as the file has them; samples are alike.
    {"rate-zero", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"rate-infinity", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"rate-minus-infinity", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"rate-nan", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"rate-nan-zero-mantissa", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"rate-exponent-1024", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"rate-exponent-minus-1024", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"rate-beyond-float", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"rate-denormal", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"rate-negative", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    // Compression and form types.
    {"aifc-NONE", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"aifc-fl32", R::NoError, 2, 16, T::Float32BE, R::NoFramesRead, None, R::NoError},
    {"aifc-FL32", R::UnsupportedCompression, 0, 0, T::None, kNotRead, None, R::NoError},
    {"aifc-ulaw", R::UnsupportedCompression, 0, 0, T::None, kNotRead, None, R::NoError},
    {"aifc-sowt", R::UnsupportedCompression, 0, 0, T::None, kNotRead, None, R::NoError},
    {"aifc-fl64", R::UnsupportedCompression, 0, 0, T::None, kNotRead, None, R::NoError},
    {"aifc-comm-20-half-fl32", R::UnsupportedCompression, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"aifc-comm-18", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"aiff-comm-with-compression", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"form-type-AIFX", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::NoError},
    {"form-type-FORM", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::NoError},
    {"form-type-aiff", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::NoError},
    {"not-form", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    // Missing, repeated and short chunks.
    {"no-comm", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::SourceHeaderUnreadable},
    {"no-ssnd", R::FileUnreadable, 0, 0, T::None, kNotRead, None, R::SourceHeaderUnreadable},
    // Without sound data even one frame would be the header's bytes; no frames
    // need none, and the file is empty: its trim is silence.
    {"no-ssnd-one-frame", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"no-ssnd-no-frames", R::NoError, 2, 0, T::Int16BE, R::NoError, None, R::NoError},
    {"two-comm", R::NoError, 1, 16, T::Int8, R::NoError, Other, R::NoError},
    {"comm-last-short", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"aifc-comm-last", R::NoError, 2, 16, T::Int16BE, R::NoError, Same, R::NoError},
    {"comm-header-only-at-end", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
    {"empty-ssnd-at-end", R::NoError, 2, 0, T::Int16BE, R::NoError, Same, R::NoError},
    {"ssnd-header-cut", R::FileUnreadable, 0, 0, T::None, kNotRead, None,
     R::SourceHeaderUnreadable},
};

// Both paths are reused from row to row: the source is overwritten for each hostile file, and the
// old trimmed copy is removed before the next trim.
class HostileFiles : public e2e::PluginTest {
 protected:
  fixtures::TempDir dir_;
  std::filesystem::path source_ = dir_ / "hostile.aif";
  std::filesystem::path trimmed_ = dir_ / "trimmed.aif";
};

// Reads through the plug-in itself, so samples marked Same are compared with the plug-in's own
// reading of the good file, not with separately computed floats. Result codes are not checked
// here; the caller gets whatever the import delivered, one entry per channel.
Channels ReadFirstFrames(const e2e::Plugin& plugin, const std::filesystem::path& path,
                         uint32_t frames) {
  driver::Session session(plugin.Entry());
  session.Open(fixtures::HostPath(path));
  // Has to come before the import, which needs the channel count from this answer.
  const driver::FileInfo info = session.GetFileInfo();
  Channels out;
  session.Import(0, frames, info.channels, out);
  return out;
}

TEST_F(HostileFiles, EachFileGetsItsAnswer) {
  fixtures::WriteFile(
      source_, fixtures::SimpleAiff(2, 16, 44100, fixtures::PatternSamples(kFramesRead, 2, 2)));
  // Must happen before the loop, which overwrites source_ with the first hostile file.
  const Channels good = ReadFirstFrames(plugin_, source_, kFramesRead);

  std::map<std::string, fixtures::Bytes> files;
  // emplace keeps the first of two files with the same name, so a repeated name makes the map
  // smaller than the list and shows up in the size check below.
  for (auto& file : fixtures::HostileFiles()) files.emplace(file.name, std::move(file.bytes));
  ASSERT_EQ(files.size(), std::size(kAnswers)) << "every hostile file has its answer";
  // Taken once the session on the good file has ended, so a higher count later belongs to the row
  // being run.
  const int32_t baseline = hostsim_live_files();

  for (const Answer& a : kAnswers) {
    SCOPED_TRACE(a.name);
    // Needed before the lookup below: operator[] on a missing name would insert an empty entry,
    // and the row would quietly run on an empty file.
    ASSERT_EQ(files.count(a.name), 1u);
    const fixtures::Bytes& bytes = files[a.name];
    fixtures::WriteFile(source_, bytes);
    {
      // The session lives in a block of its own so that it is gone before live files are counted
      // and before the trim works on the same path.
      driver::Session session(plugin_.Entry());
      // Opening succeeds for every row, even for "truncated-at-0". Trouble with the header first
      // shows in the file information.
      ASSERT_EQ(session.Open(fixtures::HostPath(source_)), 0);
      const driver::FileInfo info = session.GetFileInfo();
      EXPECT_EQ(info.result, ToInt(a.info));
      // Holds for refused files as well, so it stays outside the check for NoError.
      EXPECT_TRUE(info.onlyItsFieldsWritten);
      if (a.info == R::NoError) {
        EXPECT_EQ(info.channels, a.channels);
        EXPECT_EQ(info.frames, a.frames);
        EXPECT_EQ(info.sampleType, a.sampleType);
        // The minimum is taken in 64 bits before narrowing. A count of 4294967295 becomes 16,
        // "fl32-sample-size-64" keeps its 8 and "frames-0" asks for 0.
        const auto frames = static_cast<uint32_t>(std::min<int64_t>(a.frames, kFramesRead));
        Channels out;
        // Passes on the reported channel count, which is 6 for the files with 7 and more channels.
        EXPECT_EQ(session.Import(0, frames, info.channels, out), ToInt(a.read));
        // "frames-0" and "empty-ssnd-at-end" are marked Same but ask for no frames, so there is
        // nothing to compare.
        if (a.samples == Same && frames != 0) {
          // An assertion rather than an expectation, because the loop indexes good by the channels
          // of out.
          ASSERT_EQ(out.size(), good.size());
          for (size_t c = 0; c < out.size(); ++c) {
            // Compares bit patterns, so a negative zero in place of a positive one would count as
            // a difference.
            EXPECT_EQ(std::memcmp(out[c].data(), good[c].data(), frames * sizeof(float)), 0)
                << "channel " << c;
          }
        }
      }
      // Closes explicitly, so the count after the block covers a file that was opened, asked about
      // and closed in the usual order.
      session.Close();
    }
    EXPECT_EQ(hostsim_live_files(), baseline);

    // Clears the previous row's copy, so the file opened further down can only come from this
    // trim. Removing a path that does not exist is not an error, which covers the first row and
    // rows after a failed trim.
    std::filesystem::remove(trimmed_);
    // Runs for refused files too, and works from the two paths without a session.
    EXPECT_EQ(driver::Trim(plugin_.Entry(), fixtures::HostPath(source_),
                           fixtures::HostPath(trimmed_), 0, kFramesTrimmed),
              ToInt(a.trim));
    // Compares the whole file with the bytes written at the top of the loop, whether the trim
    // succeeded or failed.
    EXPECT_EQ(fixtures::ReadFile(source_), bytes) << "the source is left as it was";
    EXPECT_EQ(hostsim_live_files(), baseline);
    // Both conditions are needed. Files such as "aifc-ulaw" trim without error but are refused a
    // description, so their copies are not expected to be readable.
    if (a.trim == R::NoError && a.info == R::NoError) {
      driver::Session copy(plugin_.Entry());
      ASSERT_EQ(copy.Open(fixtures::HostPath(trimmed_)), 0);
      const driver::FileInfo info = copy.GetFileInfo();
      EXPECT_EQ(info.result, 0) << "a trimmed copy of a readable file is readable";
      // The copy has the length asked for, not one derived from the source's count:
      // "no-ssnd-no-frames" describes 0 frames, and its copy still has 4.
      EXPECT_EQ(info.frames, kFramesTrimmed);
      // Trimming keeps the stored sample format, so an Int8 source gives an Int8 copy.
      EXPECT_EQ(info.sampleType, a.sampleType);
    }
  }
}

TEST_F(HostileFiles, Fl32SamplesAreFloatsWhateverTheSizeFieldSays) {
  // Two channels of three frames, stored as big-endian floats.
  const float values[] = {0.5f, -0.25f, 1.0f, -1.0f, 0.125f, 0.0f};
  fixtures::Bytes stored;
  // Stores the bit pattern with the high byte first: 0.5f is 0x3F000000 and becomes the bytes 3F
  // 00 00 00.
  for (float value : values) fixtures::AppendBe32(stored, driver::Bits(value));
  // For integer samples the table above has 0, -8 and -32768 refused, and 64 described but not
  // decoded. With "fl32" all four must read alike.
  for (int16_t sampleSize : {int16_t{0}, int16_t{-8}, int16_t{-32768}, int16_t{64}}) {
    SCOPED_TRACE(sampleSize);
    fixtures::WriteFile(source_, fixtures::SimpleAiff(2, sampleSize, 44100, stored, "fl32"));
    driver::Session session(plugin_.Entry());
    ASSERT_EQ(session.Open(fixtures::HostPath(source_)), 0);
    const driver::FileInfo info = session.GetFileInfo();
    ASSERT_EQ(info.result, 0);
    EXPECT_EQ(info.sampleType, T::Float32BE);
    // The 24 stored bytes hold three frames of 2 channels * 4 bytes. Samples of 8 bytes, as a size
    // of 64 suggests, would need 48.
    EXPECT_EQ(info.frames, 3);
    Channels out;
    // Stops on failure, since the loop below reads three frames from each output.
    ASSERT_EQ(session.Import(0, 3, info.channels, out), 0);
    ASSERT_EQ(out.size(), 2u);
    for (uint32_t frame = 0; frame < 3; ++frame) {
      // Takes the interleaved values apart: frame 1 is values[2] = 1.0 on the first channel and
      // values[3] = -1.0 on the second. Equality is exact because stored floats are expected back
      // unscaled.
      EXPECT_EQ(out[0][frame], values[2 * frame]);
      EXPECT_EQ(out[1][frame], values[2 * frame + 1]);
    }
  }
}

}  // namespace
