#include "aiff/big_endian.h"
#include "plugin/handlers.h"
#include "hostsim/hostsim_control.h"
#include "plugin/importer_private_data.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/host_file.h"
#include "tests/fixtures/temp_files.h"
#include "tests/fixtures/trim_sources.h"
#include "driver/records.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

namespace {

using fixtures::AiffBuilder;
using fixtures::Bytes;
using fixtures::CommData;
using fixtures::OddAifcComm;
using fixtures::Pattern;
using fixtures::SimpleAiff;
using fixtures::SsndData;

// `size` bytes of `file` from `offset`, zero where the file has ended.
Bytes Slice(const Bytes& file, uint64_t offset, size_t size) {
  Bytes out(size, 0);
  for (size_t i = 0; i < size; ++i) {
    if (offset + i < file.size()) out[i] = file[static_cast<size_t>(offset + i)];
  }
  return out;
}

// A trimmed file as laid out: the source's FORM header; its COMM chunk (at
// `commAt`) with the new frame count, and a pad byte when odd; an SSND header
// with offset and block size 0; the frames, and a pad byte when odd that the
// FORM ckSize does not count.
Bytes Trimmed(const Bytes& source, uint32_t commAt, uint32_t frameCount, const Bytes& frames) {
  Bytes out(source.begin(), source.begin() + 12);
  const uint32_t ckSize = be32(&source[commAt + 4]);
  out.insert(out.end(), source.begin() + commAt, source.begin() + commAt + 8 + ckSize);
  putBe32(&out[12 + 10], frameCount);
  if (ckSize % 2 != 0) out.push_back(0);
  fixtures::AppendId(out, "SSND");
  fixtures::AppendBe32(out, static_cast<uint32_t>(frames.size() + 8));
  fixtures::AppendBe32(out, 0);
  fixtures::AppendBe32(out, 0);
  out.insert(out.end(), frames.begin(), frames.end());
  if (frames.size() % 2 != 0) out.push_back(0);
  putBe32(&out[4], static_cast<uint32_t>(out.size() - 8 - frames.size() % 2));
  return out;
}

class TrimFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hostsim_fault_reset();
    baseline_ = hostsim_live_files();
  }
  void TearDown() override { hostsim_fault_reset(); }

  // Writes the source and, unless empty, a file already at the destination;
  // restarts the stand-in's counters.
  void Prepare(const Bytes& source, const Bytes& existing = {}) {
    source_ = source;
    fixtures::WriteFile(sourcePath_, source);
    std::filesystem::remove(destinationPath_);
    if (!existing.empty()) fixtures::WriteFile(destinationPath_, existing);
    hostsim_fault_reset();
  }

  // Every trim leaves the source as it was and no file object behind.
  Result Run(uint32_t start, uint32_t count, uint64_t requested = 1) {
    return RunTo(destinationPath_, start, count, requested);
  }
  Result RunTo(const std::filesystem::path& destination, uint32_t start, uint32_t count,
               uint64_t requested = 1) {
    driver::TrimRequest request(sourcePath_, destination, start, count, requested);
    const Result result = TrimFile(nullptr, request.sourceRecord(), request.trimRecord());
    EXPECT_EQ(fixtures::ReadFile(sourcePath_), source_) << "the source is changed";
    EXPECT_EQ(hostsim_live_files(), baseline_) << "a file object is left behind";
    return result;
  }
  Bytes Destination() const { return fixtures::ReadFile(destinationPath_); }

  fixtures::TempDir dir_;
  std::filesystem::path sourcePath_ = dir_ / "source.aif";
  std::filesystem::path destinationPath_ = dir_ / "trimmed.aif";
  Bytes source_;
  int32_t baseline_ = 0;
};

struct LayoutCase {
  const char* name;
  Bytes source;
  uint32_t commAt;      // the source's COMM chunk
  uint64_t dataAt;      // frame 0 in the source file; 0 without an SSND chunk
  uint32_t frameBytes;  // stored frame size
  uint32_t start;
  uint32_t count;
  uint32_t formCkSize;  // stated where a literal value is known, else 0
  size_t length;
};

TEST_F(TrimFileTest, WritesTheLayoutByteForByte) {
  const LayoutCase cases[] = {
      {"no frames: COMM with 0 frames and an empty SSND", SimpleAiff(2, 16, 44100.0, Pattern(80)),
       12, 54, 4, 3, 0, 46, 54},
      {"stereo 16-bit from frame 10 for 100 frames", SimpleAiff(2, 16, 44100.0, Pattern(800)), 12,
       54, 4, 10, 100, 446, 454},
      {"mono 8-bit, 101 frames: a zero byte follows the data",
       SimpleAiff(1, 8, 8000.0, Pattern(101)), 12, 54, 1, 0, 101, 147, 156},
      {"AIFC fl32 between other chunks: only COMM and SSND are written",
       AiffBuilder("AIFC")
           .Chunk("FVER", {0xA2, 0x80, 0x51, 0x40})
           .Chunk("COMM", CommData(2, 30, 32, 48000.0, "fl32", "32-bit floating point"))
           .Chunk("SSND", SsndData(Pattern(240)))
           .Chunk("MARK", Pattern(6))
           .Build(),
       24, 92, 8, 5, 20, 0, 0},
      {"SSND offset 8: the copy starts after the offset bytes",
       AiffBuilder()
           .Chunk("COMM", CommData(1, 32, 16, 8000.0))
           .Chunk("SSND", SsndData(Pattern(64), 8))
           .Build(),
       12, 62, 2, 3, 10, 0, 0},
      {"no SSND chunk: frames counted from the start of the file",
       AiffBuilder().Chunk("COMM", CommData(1, 32, 16, 8000.0)).Chunk("APPL", Pattern(40)).Build(),
       12, 0, 2, 2, 10, 0, 0},
      {"a range past the sound data copies the chunk after it",
       AiffBuilder()
           .Chunk("COMM", CommData(2, 10, 16, 44100.0))
           .Chunk("SSND", SsndData(Pattern(40)))
           .Chunk("ANNO", Pattern(30, 7))
           .Build(),
       12, 54, 4, 5, 12, 0, 0},
      {"a range past the end of the file ends in zero frames",
       SimpleAiff(2, 16, 44100.0, Pattern(40)), 12, 54, 4, 6, 10, 0, 0},
      {"a start 4 GiB into the file is not wrapped back to frame 0",
       SimpleAiff(2, 16, 44100.0, Pattern(40)), 12, 54, 4, 0x40000000u, 5, 0, 0},
      {"odd COMM ckSize 23: a pad byte follows it and is counted",
       AiffBuilder("AIFC")
           .Chunk("COMM", OddAifcComm(1, 16))
           .Chunk("SSND", SsndData(Pattern(64)))
           .Build(),
       12, 60, 2, 1, 20, 92, 100},
      {"12-bit samples are stored in 2 bytes", SimpleAiff(2, 12, 44100.0, Pattern(40)), 12, 54, 4,
       1, 5, 0, 0},
      {"20-bit samples are stored in 3 bytes", SimpleAiff(1, 20, 44100.0, Pattern(30)), 12, 54, 3,
       2, 7, 0, 0},
      {"fl32 samples take 4 bytes whatever the size field says",
       SimpleAiff(1, 64, 44100.0, Pattern(40), "fl32"), 12, 80, 4, 2, 6, 0, 0},
      {"an AIFF COMM naming fl32 is still PCM by its sample size",
       AiffBuilder()
           .Chunk("COMM", CommData(1, 20, 16, 8000.0, "fl32", "x"))
           .Chunk("SSND", SsndData(Pattern(40)))
           .Build(),
       12, 60, 2, 3, 9, 0, 0},
      {"a COMM chunk that ends the file is found and read whole",
       AiffBuilder()
           .Chunk("SSND", SsndData(Pattern(40)))
           .Chunk("COMM", CommData(2, 10, 16, 44100.0))
           .Build(),
       68, 28, 4, 0, 10, 0, 0},
  };
  const Bytes existing = Pattern(1000, 99);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.source, existing);
    ASSERT_EQ(Run(c.start, c.count), Result::NoError);
    const Bytes frames = Slice(c.source, c.dataAt + uint64_t{c.start} * c.frameBytes,
                               size_t{c.count} * c.frameBytes);
    const Bytes written = Destination();
    EXPECT_EQ(written, Trimmed(c.source, c.commAt, c.count, frames));
    if (c.formCkSize != 0) {
      ASSERT_GE(written.size(), 8u);
      EXPECT_EQ(be32(&written[4]), c.formCkSize);
      EXPECT_EQ(written.size(), c.length);
    }
  }
}

TEST_F(TrimFileTest, CopiesInPiecesOf65536Frames) {
  const Bytes source = SimpleAiff(2, 16, 44100.0, Pattern(200000 * 4));
  const Bytes expected = Trimmed(source, 12, 200000, Slice(source, 54, 200000 * 4));
  Prepare(source);
  ASSERT_EQ(Run(0, 200000), Result::NoError);
  EXPECT_EQ(Destination(), expected);
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_WRITE), 3u + 4u + 1u)
      << "three headers, four pieces, the FORM ckSize";

  // A failed write of each piece shows where the pieces before it ended:
  // 65536, 65536, 65536, then the 3392 frames the writes counted above hold.
  for (uint32_t piece = 0; piece < 4; ++piece) {
    SCOPED_TRACE(piece);
    Prepare(source);
    hostsim_fault_fail(HOSTSIM_OP_WRITE, 4 + piece, -5);
    ASSERT_EQ(Run(0, 200000), Result::WriteFailed);
    const Bytes written = Destination();
    ASSERT_EQ(written.size(), 54u + piece * 65536u * 4u);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.begin()))
        << "headers, whole pieces and the full planned FORM ckSize";
  }
}

enum class After {
  Untouched,  // the file that was at the destination
  Missing,    // deleted, nothing created
  Prefix,     // the first `bytes` of the trimmed file
};

struct FailureCase {
  const char* name;
  int op;  // a HOSTSIM_OP_ kind that fails, or -1 for a short read
  uint32_t nth;
  Result result;
  After after;
  size_t bytes;
  bool sourceCkSize;  // bytes 4-7 still the source's FORM ckSize
};

TEST_F(TrimFileTest, FailuresLeaveTheDestinationAsTheyFoundIt) {
  // Reads: FORM header; SSND search at 12 and 38; COMM search at 12; the
  // COMM chunk's last byte; COMM chunk; the one piece. Seeks alike, then the
  // destination's seek to 4.
  // Writes: FORM header, COMM, SSND header, the piece, the FORM ckSize.
  const FailureCase cases[] = {
      {"source open", HOSTSIM_OP_CREATE, 1, Result::SourceOpenFailed, After::Untouched, 0, false},
      {"destination create", HOSTSIM_OP_CREATE, 2, Result::WriteFailed, After::Missing, 0, false},
      {"destination delete, not consulted", HOSTSIM_OP_DELETE, 1, Result::NoError, After::Prefix,
       254, false},
      {"FORM header seek", HOSTSIM_OP_SEEK, 1, Result::SourceHeaderUnreadable, After::Prefix, 0,
       false},
      {"FORM header read", HOSTSIM_OP_READ, 1, Result::SourceHeaderUnreadable, After::Prefix, 0,
       false},
      {"short FORM header read, continued", -1, 1, Result::NoError, After::Prefix, 254, false},
      {"SSND search, first read", HOSTSIM_OP_READ, 2, Result::SourceHeaderUnreadable, After::Prefix,
       0, false},
      {"SSND search, second read", HOSTSIM_OP_READ, 3, Result::SourceHeaderUnreadable,
       After::Prefix, 0, false},
      {"COMM search read", HOSTSIM_OP_READ, 4, Result::SourceHeaderUnreadable, After::Prefix, 0,
       false},
      {"COMM chunk's last byte read", HOSTSIM_OP_READ, 5, Result::SourceHeaderUnreadable,
       After::Prefix, 0, false},
      {"COMM chunk read", HOSTSIM_OP_READ, 6, Result::SourceHeaderUnreadable, After::Prefix, 0,
       false},
      {"short COMM chunk read, continued", -1, 6, Result::NoError, After::Prefix, 254, false},
      {"FORM header write", HOSTSIM_OP_WRITE, 1, Result::WriteFailed, After::Prefix, 0, false},
      {"COMM write", HOSTSIM_OP_WRITE, 2, Result::WriteFailed, After::Prefix, 12, true},
      {"SSND header write", HOSTSIM_OP_WRITE, 3, Result::WriteFailed, After::Prefix, 38, true},
      {"copy seek", HOSTSIM_OP_SEEK, 7, Result::WriteFailed, After::Prefix, 54, false},
      {"copy read", HOSTSIM_OP_READ, 7, Result::WriteFailed, After::Prefix, 54, false},
      {"short copy read, continued", -1, 7, Result::NoError, After::Prefix, 254, false},
      {"copy write", HOSTSIM_OP_WRITE, 4, Result::WriteFailed, After::Prefix, 54, false},
      {"FORM ckSize seek", HOSTSIM_OP_SEEK, 8, Result::WriteFailed, After::Prefix, 254, true},
      {"FORM ckSize write", HOSTSIM_OP_WRITE, 5, Result::WriteFailed, After::Prefix, 254, true},
  };
  const Bytes source = SimpleAiff(2, 16, 44100.0, Pattern(400));
  const Bytes frames = Slice(source, 54 + 10 * 4, 50 * 4);
  const Bytes trimmed = Trimmed(source, 12, 50, frames);
  const Bytes existing = Pattern(300, 42);
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(source, existing);
    if (c.op < 0) {
      // The read delivers 3 bytes; the reads that continue it deliver the rest.
      hostsim_fault_short_read(c.nth, 3);
    } else {
      hostsim_fault_fail(c.op, c.nth, -5);
    }
    EXPECT_EQ(Run(10, 50), c.result);
    if (c.after == After::Missing) {
      EXPECT_FALSE(std::filesystem::exists(destinationPath_));
      continue;
    }
    const Bytes written = Destination();
    switch (c.after) {
      case After::Untouched:
        EXPECT_EQ(written, existing);
        break;
      case After::Prefix: {
        Bytes expected(trimmed.begin(), trimmed.begin() + static_cast<ptrdiff_t>(c.bytes));
        if (c.sourceCkSize) std::copy(source.begin() + 4, source.begin() + 8, expected.begin() + 4);
        EXPECT_EQ(written, expected);
        break;
      }
      case After::Missing:
        break;
    }
  }
}

struct RefusalCase {
  const char* name;
  Bytes source;
  uint32_t start;
  uint32_t count;
  Result result;
};

Bytes WithComm(const Bytes& comm) {
  return AiffBuilder().Chunk("COMM", comm).Chunk("SSND", SsndData(Pattern(40))).Build();
}

TEST_F(TrimFileTest, RefusesWhatCannotBeCopiedAndWritesNothing) {
  const Bytes plain = CommData(2, 10, 16, 44100.0);
  const RefusalCase cases[] = {
      {"no channels", WithComm(CommData(0, 10, 16, 44100.0)), 0, 5, Result::SourceHeaderUnreadable},
      {"no channels, no frames asked", WithComm(CommData(0, 10, 16, 44100.0)), 0, 0,
       Result::SourceHeaderUnreadable},
      {"negative channels", WithComm(CommData(-1, 10, 16, 44100.0)), 0, 5,
       Result::SourceHeaderUnreadable},
      {"sample size 0", WithComm(CommData(2, 10, 0, 44100.0)), 0, 5,
       Result::SourceHeaderUnreadable},
      {"negative sample size", WithComm(CommData(2, 10, -16, 44100.0)), 0, 5,
       Result::SourceHeaderUnreadable},
      {"fl32 with a negative sample size",
       AiffBuilder("AIFC")
           .Chunk("COMM", CommData(2, 10, -32, 44100.0, "fl32", "x"))
           .Chunk("SSND", SsndData(Pattern(40)))
           .Build(),
       0, 5, Result::SourceHeaderUnreadable},
      {"no COMM chunk", AiffBuilder().Chunk("SSND", SsndData(Pattern(40))).Build(), 0, 5,
       Result::SourceHeaderUnreadable},
      {"COMM chunk cut short by the end of the file",
       AiffBuilder()
           .Chunk("SSND", SsndData(Pattern(40)))
           .RawChunk("COMM", 18, Bytes(plain.begin(), plain.begin() + 10))
           .Build(),
       0, 5, Result::SourceHeaderUnreadable},
      {"COMM chunk too small for its fields",
       AiffBuilder()
           .Chunk("COMM", Bytes(plain.begin(), plain.begin() + 10))
           .Chunk("SSND", SsndData(Pattern(40)))
           .Build(),
       0, 5, Result::SourceHeaderUnreadable},
      {"COMM ckSize near 2^32", AiffBuilder().RawChunk("COMM", 0xFFFFFFF0u, plain).Build(), 0, 5,
       Result::WriteFailed},
      {"data bytes beyond a 32-bit SSND ckSize", WithComm(plain), 0, 0xFFFFFFFFu,
       Result::WriteFailed},
      {"FORM ckSize one past 32 bits", WithComm(CommData(1, 10, 8, 8000.0)), 0, 0xFFFFFFFFu - 45,
       Result::WriteFailed},
      {"frames of 128 KiB, 65536 of them", WithComm(CommData(32767, 1, 32, 8000.0)), 0, 65536,
       Result::WriteFailed},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.source, Pattern(100, 3));
    EXPECT_EQ(Run(c.start, c.count), c.result);
    EXPECT_TRUE(Destination().empty()) << "created and empty";
  }
}

TEST_F(TrimFileTest, NoTrimRequestedTouchesNoFile) {
  const Bytes existing = Pattern(100, 5);
  Prepare(SimpleAiff(2, 16, 44100.0, Pattern(400)), existing);
  EXPECT_EQ(Run(0, 10, 0), Result::NoError);
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_ANY), 0u);
  EXPECT_EQ(Destination(), existing);

  // Any nonzero value asks, the high half of the field too.
  EXPECT_EQ(Run(0, 10, uint64_t{1} << 32), Result::NoError);
  EXPECT_EQ(Destination().size(), 54u + 40u);
}

TEST_F(TrimFileTest, NeverLosesTheSourceToItsOwnDestination) {
  const Bytes source = SimpleAiff(2, 16, 44100.0, Pattern(400));
  Prepare(source);
  const auto link = dir_ / "link.aif";
  std::filesystem::create_hard_link(sourcePath_, link);
  const std::filesystem::path sameFile[] = {sourcePath_, dir_ / "." / "source.aif", link};
  for (const auto& destination : sameFile) {
    SCOPED_TRACE(destination.string());
    EXPECT_EQ(RunTo(destination, 10, 50), Result::WriteFailed);
    EXPECT_EQ(fixtures::ReadFile(destination), source);
  }

  // A destination another reader holds open is refused alike and kept.
  const Bytes existing = Pattern(100, 8);
  fixtures::WriteFile(destinationPath_, existing);
  ZUT::File reader;
  ASSERT_EQ(fixtures::OpenForReading(reader, destinationPath_), 0);
  baseline_ = hostsim_live_files();
  EXPECT_EQ(Run(10, 50), Result::WriteFailed);
  reader.Close();
  EXPECT_EQ(Destination(), existing);
}

TEST_F(TrimFileTest, MissingPathsAreRefused) {
  Prepare(SimpleAiff(2, 16, 44100.0, Pattern(400)));
  driver::TrimRequest request(sourcePath_, destinationPath_, 0, 10);
  TrimSourceRecord::sourcePath::Set(request.sourceRecord(), nullptr);
  EXPECT_EQ(TrimFile(nullptr, request.sourceRecord(), request.trimRecord()),
            Result::SourceOpenFailed);

  driver::TrimRequest noDestination(sourcePath_, destinationPath_, 0, 10);
  TrimRecord::destinationPath::Set(noDestination.trimRecord(), nullptr);
  EXPECT_EQ(TrimFile(nullptr, noDestination.sourceRecord(), noDestination.trimRecord()),
            Result::WriteFailed);
  EXPECT_FALSE(std::filesystem::exists(destinationPath_));
  EXPECT_EQ(hostsim_live_files(), baseline_);
}

TEST(CheckTrim, AnswersOnceTheFileHasAHandler) {
  std::array<uint8_t, TrimCheckRecord::minimumSize + 8> record{};
  record.fill(0xFF);
  TrimCheckRecord::privateData::Set(record.data(), nullptr);
  EXPECT_EQ(CheckTrim(nullptr, record.data()), Result::CannotTrim);

  ImporterPrivateData privateData;
  TrimCheckRecord::privateData::Set(record.data(), &privateData);
  EXPECT_EQ(CheckTrim(nullptr, record.data()), Result::CannotTrim) << "before file information";
  privateData.handler = std::make_unique<AudioHandler>(kMaxOutputChannels);
  EXPECT_EQ(CheckTrim(nullptr, record.data()), Result::NoError);
}

}  // namespace
