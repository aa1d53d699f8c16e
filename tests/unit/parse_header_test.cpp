#include "aiff/extended_to_double.h"
#include "audio/parse_header.h"
#include "hostsim/hostsim_control.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/host_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

using aiff::ExtendedToDouble;
using fixtures::AiffBuilder;
using fixtures::Bytes;
using fixtures::CommData;
using fixtures::SsndData;

// FORM, COMM and an SSND of 16 sample bytes. A plain COMM is 18 bytes (first
// sample frame at 54); one with a compression type and an empty name is 24
// (first sample frame at 60).
Bytes Header(const std::string& form, int16_t channels, int16_t sampleSize,
             const std::string& compression = "", uint32_t frames = 4, double rate = 44100.0) {
  // The frame count is not held against these 16 bytes: 4 frames of 8 channels at 16 bits need 64,
  // and that file is still accepted.
  return AiffBuilder(form)
      .Chunk("COMM", CommData(channels, frames, sampleSize, rate, compression))
      .Chunk("SSND", SsndData(Bytes(16, 0)))
      .Build();
}

// Takes ckSize apart from the data, so that a chunk can claim more bytes than it holds, as one cut
// by the end of the file does.
Bytes CommChunk(const Bytes& data, uint32_t ckSize) {
  Bytes out;
  fixtures::AppendId(out, "COMM");
  fixtures::AppendBe32(out, ckSize);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// What ParseHeader leaves; the defaults are those of a new handler and of
// fields it has not written.
struct Expected {
  Result result = Result::NoError;
  // Empty when the parse stopped before it reported a rate.
  std::optional<float> rate;
  // The type in the report, which can be Other while the handler's own sampleType keeps its
  // default.
  std::optional<SampleType> reported;
  int64_t totalFrames = -1;
  uint32_t bytesPerSample = 2;
  SampleType sampleType = SampleType::Int16LE;
  uint32_t sourceChannels = 0;
  uint32_t outputChannels = 0;
  // The default cannot be 0, because 0 is a real outcome: a frame larger than a block gives 0
  // frames per block.
  uint32_t blockFrames = 0xFFFFFFFFu;
  uint32_t blockSamples = 0xFFFFFFFFu;
  int32_t dataOffset = -1;
};

// One row of a table: the file to parse and the state that parsing it must leave.
struct HeaderCase {
  const char* name;
  Bytes file;
  Expected expected;
  uint32_t failRead = 0;  // the read that fails with -7, 0 for none
};

// A complete success: every field written.
Expected Parsed(SampleType type, uint32_t bytesPerSample, uint32_t channels, uint32_t blockFrames,
                int32_t dataOffset, int64_t frames = 4, float rate = 44100.0f) {
  Expected e;
  e.rate = rate;
  e.reported = type;
  e.totalFrames = frames;
  e.bytesPerSample = bytesPerSample;
  // A width that is not decoded is reported as Other, but the handler's type stays as it was
  // constructed.
  e.sampleType = type == SampleType::Other ? SampleType::Int16LE : type;
  e.sourceChannels = channels;
  // The 6 is the output limit Check gives the handler; 8 source channels come out as 6.
  e.outputChannels = channels < 6 ? channels : 6;
  e.blockFrames = blockFrames;
  // Counts source channels, not delivered ones: 8 channels with 2048 frames per block make 16384
  // samples.
  e.blockSamples = blockFrames * channels;
  e.dataOffset = dataOffset;
  return e;
}

// Refused after the frames, rate, sample width and channels were taken.
Expected RefusedAfterChannels(Result result, uint32_t channels, uint32_t bytesPerSample) {
  Expected e;
  e.result = result;
  e.rate = 44100.0f;
  e.totalFrames = 4;
  e.bytesPerSample = bytesPerSample;
  e.sourceChannels = channels;
  // Not limited to 6 as in Parsed, so this helper suits rows of up to 6 channels; those here have
  // 1 or 2.
  e.outputChannels = channels;
  return e;
}

// For a header refused before anything was stored: apart from the result, each value is still the
// default.
Expected RefusedUntouched() {
  Expected e;
  e.result = Result::FileUnreadable;
  return e;
}

// Parses one file and compares everything. A failed ASSERT leaves only this function, so the
// caller's loop goes on with its next row.
void Check(const HeaderCase& c) {
  SCOPED_TRACE(c.name);
  fixtures::HostFile host(c.file);
  ASSERT_EQ(host.openResult(), 0);
  // Restarts the counts after the file was opened, so that read 1 is ParseHeader's own first read,
  // the one of the form type.
  hostsim_fault_reset();
  if (c.failRead != 0) hostsim_fault_fail(HOSTSIM_OP_READ, c.failRead, -7);

  AudioHandler handler(6);
  HeaderReport report;
  const Result result = ParseHeader(host.file(), handler, report);
  hostsim_fault_reset();

  const Expected& e = c.expected;
  EXPECT_EQ(result, e.result);
  EXPECT_EQ(report.sampleRate, e.rate);
  EXPECT_EQ(report.sampleType, e.reported);
  EXPECT_EQ(handler.totalFrames, e.totalFrames);
  EXPECT_EQ(handler.bytesPerSample, e.bytesPerSample);
  EXPECT_EQ(handler.sampleType, e.sampleType);
  EXPECT_EQ(handler.sourceChannels, e.sourceChannels);
  EXPECT_EQ(handler.outputChannels, e.outputChannels);
  EXPECT_EQ(handler.blockFrames, e.blockFrames);
  EXPECT_EQ(handler.blockSamples, e.blockSamples);
  EXPECT_EQ(handler.dataOffset, e.dataOffset);
  const bool complete = e.result == Result::NoError;
  EXPECT_EQ(handler.headerRead, complete);
  // The block buffer is allocated only on success, and then at its full size even if no whole
  // frame fits in it.
  EXPECT_EQ(handler.rawBlock.size(), complete ? kBlockBytes : 0u);
  // Success moves blockStart from -1 to the largest 32-bit integer, while blockLoaded stays false
  // either way: parsing the header loads no samples.
  EXPECT_EQ(handler.blockStart, complete ? 2147483647 : -1);
  EXPECT_EQ(handler.position, -1);
  EXPECT_FALSE(handler.blockLoaded);
}

// The block is 32768 bytes and holds whole frames only: stereo at 24 bits has 6-byte frames, and
// 32768 / 6 gives 5461 with 2 bytes unused. The compression type counts only in an AIFC form and
// is compared with its case, and fl32 fixes the width at 4 bytes whatever the size field says.
TEST(ParseHeader, ClassifiesFormAndCompression) {
  using T = SampleType;
  const HeaderCase cases[] = {
      {"AIFF stereo 16 bits", Header("AIFF", 2, 16), Parsed(T::Int16BE, 2, 2, 8192, 54)},
      {"AIFF stereo 24 bits: 6-byte frames", Header("AIFF", 2, 24),
       Parsed(T::Int24BE, 3, 2, 5461, 54)},
      {"AIFF mono 8 bits", Header("AIFF", 1, 8), Parsed(T::Int8, 1, 1, 32768, 54)},
      {"AIFF mono 32 bits", Header("AIFF", 1, 32), Parsed(T::Int32BE, 4, 1, 8192, 54)},
      {"AIFF 8 channels: 6 delivered", Header("AIFF", 8, 16), Parsed(T::Int16BE, 2, 8, 2048, 54)},
      {"AIFC fl32 mono", Header("AIFC", 1, 32, "fl32"), Parsed(T::Float32BE, 4, 1, 8192, 60)},
      {"AIFC fl32 with a size field of 64 bits", Header("AIFC", 1, 64, "fl32"),
       Parsed(T::Float32BE, 4, 1, 8192, 60)},
      {"AIFC fl32 with a size field of 0", Header("AIFC", 2, 0, "fl32"),
       Parsed(T::Float32BE, 4, 2, 4096, 60)},
      {"AIFC fl32 with a negative size field", Header("AIFC", 2, -8, "fl32"),
       Parsed(T::Float32BE, 4, 2, 4096, 60)},
      {"AIFC NONE 8 bits", Header("AIFC", 1, 8, "NONE"), Parsed(T::Int8, 1, 1, 32768, 60)},
      {"AIFC with an 18-byte COMM is PCM, not the next chunk's identifier", Header("AIFC", 2, 16),
       Parsed(T::Int16BE, 2, 2, 8192, 54)},
      {"AIFF with a compression type is PCM", Header("AIFF", 2, 16, "ulaw"),
       Parsed(T::Int16BE, 2, 2, 8192, 60)},
      {"AIFC FL32 in capitals", Header("AIFC", 2, 16, "FL32"),
       RefusedAfterChannels(Result::UnsupportedCompression, 2, 2)},
      {"AIFC ulaw", Header("AIFC", 2, 16, "ulaw"),
       RefusedAfterChannels(Result::UnsupportedCompression, 2, 2)},
      {"form type WAVE", Header("WAVE", 2, 16), RefusedAfterChannels(Result::FileUnreadable, 2, 2)},
      {"form type FORM", Header("FORM", 2, 16), RefusedAfterChannels(Result::FileUnreadable, 2, 2)},
      {"form type of four zero bytes", Header(std::string(4, '\0'), 2, 16),
       RefusedAfterChannels(Result::FileUnreadable, 2, 2)},
  };
  for (const HeaderCase& c : cases) Check(c);
}

// The width is the bit count rounded up to bytes, (bits + 7) / 8: 12 bits give 2, 20 give 3 and 40
// give 5. At 5 bytes a mono block holds 32768 / 5 = 6553 frames.
TEST(ParseHeader, StoresSamplesInWholeBytes) {
  using T = SampleType;
  const HeaderCase cases[] = {
      {"1 bit takes a byte", Header("AIFF", 1, 1), Parsed(T::Int8, 1, 1, 32768, 54)},
      {"12 bits take 2 bytes", Header("AIFF", 2, 12), Parsed(T::Int16BE, 2, 2, 8192, 54)},
      {"20 bits take 3 bytes", Header("AIFF", 2, 20), Parsed(T::Int24BE, 3, 2, 5461, 54)},
      {"40 bits take 5 bytes and are not decoded", Header("AIFF", 1, 40),
       Parsed(T::Other, 5, 1, 6553, 54)},
      {"AIFC NONE 12 bits", Header("AIFC", 1, 12, "NONE"), Parsed(T::Int16BE, 2, 1, 16384, 60)},
  };
  for (const HeaderCase& c : cases) Check(c);
}

// A channel count or sample size of 0 or less makes no frame, so it is refused before a field is
// stored. The same sizes pass under fl32, where the size field is not used.
TEST(ParseHeader, RefusesFramesThatHoldNothing) {
  const HeaderCase cases[] = {
      {"0 channels", Header("AIFF", 0, 16), RefusedUntouched()},
      {"-1 channels", Header("AIFF", -1, 16), RefusedUntouched()},
      {"sample size 0", Header("AIFF", 2, 0), RefusedUntouched()},
      {"sample size -8", Header("AIFF", 2, -8), RefusedUntouched()},
      {"AIFC NONE with sample size 0", Header("AIFC", 2, 0, "NONE"), RefusedUntouched()},
  };
  for (const HeaderCase& c : cases) Check(c);
}

// The frame count is unsigned in the file, so 0xFFFFFFFF must arrive as 4294967295 and not as -1.
// For the block, 16384 channels of 2 bytes are exactly 32768 bytes and give 1 frame, while one
// channel more makes 32770 bytes and gives 0, which is accepted. 32767 bits round up to 4096
// bytes.
TEST(ParseHeader, TakesCountsAndGeometryAtTheirLimits) {
  using T = SampleType;
  const HeaderCase cases[] = {
      {"4294967295 frames", Header("AIFF", 2, 16, "", 0xFFFFFFFFu),
       Parsed(T::Int16BE, 2, 2, 8192, 54, 4294967295)},
      {"a frame larger than a block: 16385 channels of 16 bits", Header("AIFF", 16385, 16),
       Parsed(T::Int16BE, 2, 16385, 0, 54)},
      {"32767 channels of 32767 bits", Header("AIFF", 32767, 32767),
       Parsed(T::Other, 4096, 32767, 0, 54)},
      {"a frame of exactly one block: 16384 channels of 16 bits", Header("AIFF", 16384, 16),
       Parsed(T::Int16BE, 2, 16384, 1, 54)},
  };
  for (const HeaderCase& c : cases) Check(c);
}

// Refused once the sample type was reported, before the blocks were set up.
Expected RefusedAfterType(SampleType type, uint32_t bytesPerSample, uint32_t channels,
                          int64_t frames = 4) {
  // Starts from the state after the channels, since the type is the next thing stored; the block
  // fields and the data offset keep their defaults.
  Expected e = RefusedAfterChannels(Result::FileUnreadable, channels, bytesPerSample);
  e.reported = type;
  e.sampleType = type;
  e.totalFrames = frames;
  return e;
}

// A missing SSND chunk is accepted only if the COMM counts 0 frames, and the data offset is then
// 0. With even one frame the parse is refused, and so it is when a read fails during the search,
// although the chunk is there.
TEST(ParseHeader, FramesNeedSoundDataFoundByAWalkThatDidNotFail) {
  using T = SampleType;
  // The 16 zero bytes after the COMM keep the file going without an SSND identifier in it.
  const auto noSsnd = [](uint32_t frames) {
    return AiffBuilder().Chunk("COMM", CommData(2, frames, 16, 44100.0)).Raw(Bytes(16, 0)).Build();
  };
  const HeaderCase cases[] = {
      {"no SSND chunk: no frames to read", noSsnd(4), RefusedAfterType(T::Int16BE, 2, 2)},
      {"no SSND chunk and one frame: still none to read", noSsnd(1),
       RefusedAfterType(T::Int16BE, 2, 2, 1)},
      {"no SSND chunk and no frames: an empty file", noSsnd(0),
       Parsed(T::Int16BE, 2, 2, 8192, 0, 0)},
      {"a COMM and an ANNO chunk but no SSND",
       AiffBuilder()
           .Chunk("COMM", CommData(1, 3, 16, 44100.0))
           .Chunk("ANNO", Bytes(6, 'a'))
           .Build(),
       RefusedAfterType(T::Int16BE, 2, 1, 3)},
      // Reads: form type, COMM at 12, SSND search at 12, then at 38.
      {"a failed read in the SSND search", Header("AIFF", 2, 16),
       RefusedAfterType(T::Int16BE, 2, 2), 4},
  };
  for (const HeaderCase& c : cases) Check(c);
}

TEST(ParseHeader, EmptyReadsInTheSoundDataSearchNeverLeaveTheHeadersAsSamples) {
  // The SSND chunk's header is the fourth read; cut to nothing once it is
  // read again, twice the walk takes it for the end of the file, and a run
  // from there on leaves every later read empty too.
  const Bytes file = Header("AIFF", 2, 16);
  // A count of 0 makes the run last until the reset.
  for (uint32_t times : {1u, 2u, 0u}) {
    SCOPED_TRACE(times);
    fixtures::HostFile host(file);
    hostsim_fault_reset();
    hostsim_fault_short_run(HOSTSIM_OP_READ, 4, times, 0);
    AudioHandler handler(6);
    HeaderReport report;
    const Result result = ParseHeader(host.file(), handler, report);
    hostsim_fault_reset();
    if (times == 1) {
      EXPECT_EQ(result, Result::NoError);
      EXPECT_EQ(handler.dataOffset, 54);
    } else {
      // With the search ended early the file looks like one without an SSND chunk, and its 4
      // frames make that a refusal.
      EXPECT_EQ(result, Result::FileUnreadable);
      EXPECT_FALSE(handler.headerRead);
    }
  }
}

// The fields of a COMM take 18 bytes, the last 10 of them the sample rate, and an AIFC adds a
// 4-byte compression type. Cut at 17 the rate lacks a byte, and cut at 20 the type lacks two.
TEST(ParseHeader, AcceptsACommChunkCutByTheEndOfTheFileOnlyWithItsFieldsWhole) {
  using T = SampleType;
  const Bytes plain = CommData(2, 4, 16, 44100.0);
  const Bytes none = CommData(2, 4, 16, 44100.0, "NONE");
  const Bytes ssndFirst = AiffBuilder().Chunk("SSND", SsndData(Bytes(16, 0))).Build();
  // Puts the SSND chunk first so that the tail really ends the file; the first sample frame is
  // then at 12 + 16 = 28.
  const auto after = [&](const std::string& form, const Bytes& tail) {
    Bytes file = AiffBuilder(form).Chunk("SSND", SsndData(Bytes(16, 0))).Raw(tail).Build();
    return file;
  };
  const HeaderCase cases[] = {
      {"AIFF: an 18-byte COMM ends the file", after("AIFF", CommChunk(plain, 18)),
       Parsed(T::Int16BE, 2, 2, 8192, 28)},
      {"AIFC: an 18-byte COMM ends the file", after("AIFC", CommChunk(plain, 18)),
       Parsed(T::Int16BE, 2, 2, 8192, 28)},
      {"AIFC: the file ends inside the compression type",
       after("AIFC", CommChunk(Bytes(none.begin(), none.begin() + 20), 24)), RefusedUntouched()},
      {"AIFF: the file ends inside the sample rate",
       after("AIFF", CommChunk(Bytes(plain.begin(), plain.begin() + 17), 18)), RefusedUntouched()},
      {"no COMM chunk at all", ssndFirst, RefusedUntouched()},
      {"a file shorter than its FORM header", Bytes{'F', 'O', 'R', 'M', 0, 0}, RefusedUntouched()},
      {"a failed read in the COMM search", Header("AIFF", 2, 16), RefusedUntouched(), 2},
  };
  for (const HeaderCase& c : cases) Check(c);
}

Bytes ExtendedBytes(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }

// The first two bytes hold the sign and an exponent biased by 0x3FFF, the next four the mantissa
// bits that are used. 0x400E is an exponent of 15 and 0xAC44 is 44100, scaled by 2^15 / 2^15. In
// the third row 0xAC17F1AD / 2^16 gives 44055.944046, with the lower mantissa bytes left out.
// Exponent 0x43FE is 1023, the last finite one, and 0x3C00 is -1023, the last that does not give
// zero.
TEST(ExtendedToDouble, ConvertsWithTheUpper32MantissaBits) {
  const struct {
    Bytes extended;
    double value;
  } cases[] = {
      {ExtendedBytes({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}), 44100.0},
      {ExtendedBytes({0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}), 48000.0},
      {ExtendedBytes({0x40, 0x0E, 0xAC, 0x17, 0xF1, 0xAD, 0xA6, 0x7D, 0x58, 0x00}),
       44055.94404602051},
      {ExtendedBytes({0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}), 1.0},
      {ExtendedBytes({0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}), -44100.0},
      {ExtendedBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0.0},
      {ExtendedBytes({0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}),
       std::numeric_limits<double>::infinity()},
      {ExtendedBytes({0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}),
       -std::numeric_limits<double>::infinity()},
      // 2^1023, the largest power below overflow, and 2^-1023 on the other side.
      {ExtendedBytes({0x43, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}), std::ldexp(1.0, 1023)},
      {ExtendedBytes({0x3C, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}), std::ldexp(1.0, -1023)},
      {ExtendedBytes({0x43, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}),
       std::numeric_limits<double>::infinity()},
      {ExtendedBytes({0x3B, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}), 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ExtendedToDouble(c.extended.data()), c.value) << c.value;
  }
  const Bytes exact = ExtendedBytes({0x40, 0x0E, 0xAC, 0x17, 0xF1, 0xAD, 0xA6, 0x7D, 0x58, 0x00});
  // Floats of this size are 1/256 apart, so .944046 rounds to 242/256 = .9453125. The comparison
  // is exact because the rate is reported as a float.
  EXPECT_EQ(static_cast<float>(ExtendedToDouble(exact.data())), 44055.9453125f);
}

// The same exponent with the top mantissa bit set is infinity, so the mantissa decides between the
// two.
TEST(ExtendedToDouble, InfiniteExponentWithoutMantissaIsNotANumber) {
  const Bytes extended = ExtendedBytes({0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(std::isnan(ExtendedToDouble(extended.data())));
}

// An out-of-range rate does not refuse the file: the parse completes and the report carries an
// infinity with the sign of the rate.
TEST(ParseHeader, ReportsRatesBeyondFloatAsInfinite) {
  // 2^200 Hz: finite as a double, past the largest float.
  const Bytes file = AiffBuilder()
                         .Chunk("COMM", CommData(1, 4, 16, std::ldexp(1.0, 200)))
                         .Chunk("SSND", SsndData(Bytes(16, 0)))
                         .Build();
  HeaderCase c{
      "rate 2^200", file,
      Parsed(SampleType::Int16BE, 2, 1, 16384, 54, 4, std::numeric_limits<float>::infinity())};
  Check(c);
  const Bytes negative = AiffBuilder()
                             .Chunk("COMM", CommData(1, 4, 16, -std::ldexp(1.0, 200)))
                             .Chunk("SSND", SsndData(Bytes(16, 0)))
                             .Build();
  Check({"rate -2^200", negative,
         Parsed(SampleType::Int16BE, 2, 1, 16384, 54, 4, -std::numeric_limits<float>::infinity())});
}

}  // namespace
