// The reader and the trim decode a COMM chunk alike: a file one refuses, the
// other refuses too, and a file both take is trimmed into one the reader reads
// with the same sample format.
#include "aiff/big_endian.h"
#include "audio/parse_header.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/host_file.h"
#include "tests/fixtures/temp_files.h"
#include "trim/write_trim.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using aiff::be32;
using fixtures::AiffBuilder;
using fixtures::Bytes;
using fixtures::CommData;
using fixtures::SsndData;

constexpr uint32_t kFrames = 4;

// An AIFC file whose COMM chunk holds the first `ckSize` bytes of a 32-bit
// "fl32" COMM, followed by an SSND chunk.
Bytes Fl32CommOf(uint32_t ckSize) {
  const Bytes full = CommData(1, kFrames, 32, 44100.0, "fl32");
  return AiffBuilder("AIFC")
      .Chunk("COMM", Bytes(full.begin(), full.begin() + ckSize))
      .Chunk("SSND", SsndData(Bytes(kFrames * 4, 0x3F)))
      .Build();
}

struct Reading {
  Result result;
  std::optional<SampleType> sampleType;
  uint32_t frameBytes = 0;
  int64_t totalFrames = 0;
};

// An AIFC file of "fl32" frames whose COMM chunk is `comm`.
Bytes Fl32File(const Bytes& comm) {
  return AiffBuilder("AIFC")
      .Chunk("COMM", comm)
      .Chunk("SSND", SsndData(Bytes(kFrames * 4, 0x3F)))
      .Build();
}

// A "fl32" COMM chunk padded with zeros to `ckSize` bytes.
Bytes Fl32CommPaddedTo(uint32_t ckSize) {
  Bytes comm = CommData(1, kFrames, 32, 44100.0, "fl32");
  comm.resize(ckSize, 0);
  return comm;
}

Reading Read(const Bytes& file) {
  fixtures::HostFile host(file);
  AudioHandler handler(kMaxOutputChannels);
  HeaderReport report;
  Reading reading{ParseHeader(host.file(), handler, report), report.sampleType};
  reading.frameBytes = handler.bytesPerSample * handler.sourceChannels;
  reading.totalFrames = handler.totalFrames;
  return reading;
}

TEST(CommAgreement, ReaderAndTrimTakeAndRefuseTheSameChunks) {
  const Bytes cutInsideType = [] {
    const Bytes whole = Fl32CommOf(22);
    return Bytes(whole.begin(), whole.begin() + 12 + 8 + 20);  // 2 bytes of "fl32"
  }();
  const struct {
    const char* name;
    Bytes file;
    std::optional<SampleType> type;  // empty: both refuse
  } cases[] = {
      {"ckSize 0", Fl32CommOf(0), std::nullopt},
      {"ckSize 10: the rate would be the next chunk's bytes", Fl32CommOf(10), std::nullopt},
      {"ckSize 17: one byte of the rate missing", Fl32CommOf(17), std::nullopt},
      {"ckSize 18: integers, the next chunk's identifier is no type", Fl32CommOf(18),
       SampleType::Int32BE},
      {"ckSize 22 holding \"fl32\"", Fl32CommOf(22), SampleType::Float32BE},
      {"AIFF whose COMM spells \"fl32\"",
       AiffBuilder()
           .Chunk("COMM", CommData(2, kFrames, 16, 44100.0, "fl32"))
           .Chunk("SSND", SsndData(Bytes(kFrames * 4, 0x11)))
           .Build(),
       SampleType::Int16BE},
      {"AIFC cut off inside its compression type", cutInsideType, std::nullopt},
      {"fl32 with a size field of 0", Fl32File(CommData(1, kFrames, 0, 44100.0, "fl32")),
       SampleType::Float32BE},
      {"fl32 with a negative size field", Fl32File(CommData(1, kFrames, -8, 44100.0, "fl32")),
       SampleType::Float32BE},
      {"a COMM chunk of 64 KiB", Fl32File(Fl32CommPaddedTo(65536)), SampleType::Float32BE},
      {"a COMM chunk above 64 KiB", Fl32File(Fl32CommPaddedTo(65537)), std::nullopt},
      {"frames but no SSND chunk",
       AiffBuilder()
           .Chunk("COMM", CommData(1, kFrames, 16, 44100.0))
           .Chunk("APPL", Bytes(40, 1))
           .Build(),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading source = Read(c.file);
    fixtures::TempDir dir;
    fixtures::WriteFile(dir / "source.aif", c.file);
    const std::u16string sourcePath = fixtures::HostPath(dir / "source.aif");
    const std::u16string trimmedPath = fixtures::HostPath(dir / "trimmed.aif");
    const Result trimmed = WriteTrim(sourcePath.c_str(), trimmedPath.c_str(), 1, kFrames - 1);
    if (!c.type) {
      EXPECT_EQ(source.result, Result::FileUnreadable);
      EXPECT_EQ(trimmed, Result::SourceHeaderUnreadable);
      continue;
    }
    ASSERT_EQ(source.result, Result::NoError);
    EXPECT_EQ(source.sampleType, c.type);
    ASSERT_EQ(trimmed, Result::NoError);
    // The copy's frames are as wide as the reader takes the source's.
    const Bytes copy = fixtures::ReadFile(dir / "trimmed.aif");
    const Reading reread = Read(copy);
    EXPECT_EQ(reread.result, Result::NoError);
    EXPECT_EQ(reread.sampleType, c.type);
    EXPECT_EQ(reread.frameBytes, source.frameBytes);
    EXPECT_EQ(reread.totalFrames, kFrames - 1);
    const size_t dataBytes = size_t{kFrames - 1} * source.frameBytes;
    const uint32_t commCkSize = be32(&copy[16]);
    EXPECT_EQ(copy.size(), 12 + 8 + (commCkSize + (commCkSize & 1u)) + 16 + dataBytes);
  }
}

}  // namespace
