#include "aiff/big_endian.h"
#include "plugin/handlers.h"
#include "hostsim/hostsim_control.h"
#include "plugin/importer_private_data.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/host_file.h"
#include "tests/fixtures/temp_files.h"
#include "tests/fixtures/trim_sources.h"
#include "trim/trim_source.h"
#include "driver/requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using aiff::be32;
using aiff::putBe32;
using fixtures::AiffBuilder;
using fixtures::Bytes;
using fixtures::CommData;
using fixtures::OddAifcComm;
using fixtures::Pattern;
using fixtures::SimpleAiff;
using fixtures::SsndData;

// `size` bytes of `file` from `offset`, zero where the file has ended.
Bytes Slice(const Bytes& file, uint64_t offset, size_t size) {
  // Starts as zeros, so bytes past the end of the file read as silence and the indexing below
  // stays within `file`.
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
  // The 12 bytes are the FORM id, its ckSize and the form type. The ckSize copied here is the
  // source's and is replaced at the end, once the full length is known.
  Bytes out(source.begin(), source.begin() + 12);
  const uint32_t ckSize = be32(&source[commAt + 4]);
  // The 8 bytes are the chunk's id and ckSize, which come before the data that ckSize counts.
  out.insert(out.end(), source.begin() + commAt, source.begin() + commAt + 8 + ckSize);
  // The COMM chunk now starts at 12 wherever it was in the source. Its frame count lies 10 bytes
  // in: 8 of chunk header and 2 of channel count.
  putBe32(&out[12 + 10], frameCount);
  if (ckSize % 2 != 0) out.push_back(0);
  fixtures::AppendId(out, "SSND");
  // The 8 extra bytes are the offset and block size fields, which belong to the chunk's data. A
  // pad byte after the frames is not counted.
  fixtures::AppendBe32(out, static_cast<uint32_t>(frames.size() + 8));
  fixtures::AppendBe32(out, 0);
  fixtures::AppendBe32(out, 0);
  out.insert(out.end(), frames.begin(), frames.end());
  if (frames.size() % 2 != 0) out.push_back(0);
  // Done last, because it depends on the total length. For 101 mono 8-bit frames the file is 12 +
  // 26 + 16 + 101 + 1 = 156 bytes, and the ckSize is 156 - 8 - 1 = 147.
  putBe32(&out[4], static_cast<uint32_t>(out.size() - 8 - frames.size() % 2));
  return out;
}

// Gives a test its own temporary directory with a source and a destination path, and holds what
// Run compares against afterwards: the source bytes and the count of live file objects. Both must
// be current when Run is called, so a test that changes the source file or opens a file itself has
// to update them.
class TrimFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hostsim_fault_reset();
    // Taken before the test opens anything, so that Run measures only what a trim leaves open.
    baseline_ = hostsim_live_files();
  }
  void TearDown() override { hostsim_fault_reset(); }

  // Writes the source and, unless empty, a file already at the destination;
  // restarts the stand-in's counters.
  void Prepare(const Bytes& source, const Bytes& existing = {}) {
    // Kept in memory so that Run can tell whether the trim changed the file on disk.
    source_ = source;
    fixtures::WriteFile(sourcePath_, source);
    // Clears the output of an earlier case in the same loop, which could otherwise pass for the
    // result of this one.
    std::filesystem::remove(destinationPath_);
    if (!existing.empty()) fixtures::WriteFile(destinationPath_, existing);
    // Comes last, so that the operation numbers used by the failure cases and the write counts
    // start from the trim itself.
    hostsim_fault_reset();
  }

  // Every trim leaves the source as it was and no file object behind.
  Result Run(uint32_t start, uint32_t count, uint64_t requested = 1) {
    return RunTo(destinationPath_, start, count, requested);
  }
  Result RunTo(const std::filesystem::path& destination, uint32_t start, uint32_t count,
               uint64_t requested = 1) {
    // Held in a local because the two records handed to TrimFile come from it and have to last
    // through the call.
    driver::TrimRequest request(sourcePath_, destination, start, count, requested);
    const Result result = TrimFile(nullptr, request.sourceRecord(), request.trimRecord());
    // Reads the whole source back, which suits small files only; the sparse file test calls
    // TrimFile directly for that reason.
    EXPECT_EQ(fixtures::ReadFile(sourcePath_), source_) << "the source is changed";
    EXPECT_EQ(hostsim_live_files(), baseline_) << "a file object is left behind";
    return result;
  }
  Bytes Destination() const { return fixtures::ReadFile(destinationPath_); }

  // Has to stay ahead of the two paths: members are initialised in the order of declaration, and
  // both paths are built from it.
  fixtures::TempDir dir_;
  std::filesystem::path sourcePath_ = dir_ / "source.aif";
  std::filesystem::path destinationPath_ = dir_ / "trimmed.aif";
  Bytes source_;
  int32_t baseline_ = 0;
};

// What an import of the range delivers, stored: the source's frames up to
// its frame count (COMM at `commAt`), then silent ones.
Bytes ExpectedFrames(const Bytes& source, uint32_t commAt, uint64_t dataAt, uint32_t frameBytes,
                     uint32_t start, uint32_t count) {
  // The frame count is 10 bytes into the chunk, after the 8-byte header and the 2-byte channel
  // count.
  const uint32_t total = be32(&source[commAt + 10]);
  // The comparison guards the unsigned subtraction, which would wrap for a start past the end.
  // With 10 frames in all, start 5 and count 12, 5 frames are copied and 7 are silent.
  const uint32_t copied = start < total ? std::min(count, total - start) : 0;
  // Bounded by the frame count and the end of the file, not by the SSND chunk. With 15 frames
  // counted but 40 data bytes at 4 a frame, the last 5 frames come from whatever follows the
  // chunk.
  Bytes frames = Slice(source, dataAt + uint64_t{start} * frameBytes, size_t{copied} * frameBytes);
  frames.resize(size_t{count} * frameBytes, 0);
  return frames;
}

// One source and range, with the offsets the expected file is computed from. They are written out
// by hand, so the test does not depend on the chunk search it is checking.
struct LayoutCase {
  const char* name;
  Bytes source;
  uint32_t commAt;      // the source's COMM chunk
  // For a plain AIFF this is 54: 12 bytes of FORM header, 26 of COMM chunk and 16 of SSND header.
  // It is 0 where there is no SSND chunk, and then goes unused in effect because the frame count
  // is 0 too.
  uint64_t dataAt;      // frame 0 in the source file
  uint32_t frameBytes;  // stored frame size
  uint32_t start;
  uint32_t count;
  // A literal guards against Trimmed and TrimFile sharing the same mistake, which a comparison of
  // the two would not show.
  uint32_t formCkSize;  // stated where a literal value is known, else 0
  // The whole file, with a trailing pad byte; checked only when `formCkSize` is not 0.
  size_t length;
};

// Runs a table of sources through TrimFile and compares the complete file, so that a stray chunk,
// a missing pad byte or a wrong frame offset shows up wherever it occurs.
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
      {"no SSND chunk and no frames: the range is silence",
       AiffBuilder().Chunk("COMM", CommData(1, 0, 16, 8000.0)).Chunk("APPL", Pattern(40)).Build(),
       12, 0, 2, 0, 10, 0, 0},
      {"a range past the frame count ends in silence, not in the chunk after the frames",
       AiffBuilder()
           .Chunk("COMM", CommData(2, 10, 16, 44100.0))
           .Chunk("SSND", SsndData(Pattern(40)))
           .Chunk("ANNO", Pattern(30, 7))
           .Build(),
       12, 54, 4, 5, 12, 0, 0},
      {"frames the COMM counts past a short SSND chunk are copied, as an import reads them",
       AiffBuilder()
           .Chunk("COMM", CommData(2, 15, 16, 44100.0))
           .Chunk("SSND", SsndData(Pattern(40)))
           .Chunk("ANNO", Pattern(30, 7))
           .Build(),
       12, 54, 4, 5, 10, 0, 0},
      {"a range from the frame count on is all silence", SimpleAiff(2, 16, 44100.0, Pattern(40)),
       12, 54, 4, 10, 3, 0, 0},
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
      {"fl32 with a size field of 0", SimpleAiff(2, 0, 44100.0, Pattern(40), "fl32"), 12, 80, 8, 1,
       3, 0, 0},
      {"fl32 with a negative size field", SimpleAiff(1, -32, 44100.0, Pattern(40), "fl32"), 12, 80,
       4, 2, 6, 0, 0},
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
  // Longer than any output in the table, the largest being 454 bytes, so old bytes left behind the
  // new data would make the comparison fail.
  const Bytes existing = Pattern(1000, 99);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.source, existing);
    ASSERT_EQ(Run(c.start, c.count), Result::NoError);
    const Bytes frames =
        ExpectedFrames(c.source, c.commAt, c.dataAt, c.frameBytes, c.start, c.count);
    const Bytes written = Destination();
    EXPECT_EQ(written, Trimmed(c.source, c.commAt, c.count, frames));
    if (c.formCkSize != 0) {
      // Stops the test before the ckSize is read from a file too short to hold it.
      ASSERT_GE(written.size(), 8u);
      EXPECT_EQ(be32(&written[4]), c.formCkSize);
      EXPECT_EQ(written.size(), c.length);
    }
  }
}

// Counts writes to see how a copy is divided. The pieces are the frame count divided by 65536 and
// rounded up: 200000 frames make three full pieces and one of 3392.
TEST_F(TrimFileTest, CopiesInPiecesOf65536Frames) {
  const struct {
    uint32_t frames;
    uint32_t pieces;
  } cases[] = {{65536, 1}, {65537, 2}, {200000, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    const Bytes source = SimpleAiff(2, 16, 44100.0, Pattern(size_t{c.frames} * 4));
    Prepare(source);
    ASSERT_EQ(Run(0, c.frames), Result::NoError);
    EXPECT_EQ(Destination(),
              Trimmed(source, 12, c.frames, Slice(source, 54, size_t{c.frames} * 4)));
    // The count runs from the reset in Prepare, and a trim that split or merged its header writes
    // would change it as well.
    EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_WRITE), 3u + c.pieces + 1u)
        << "three headers, the pieces, the FORM ckSize";
  }
}

// One fault to inject and the result expected of the trim that meets it.
struct FailureCase {
  const char* name;
  int op;  // a HOSTSIM_OP_ kind that fails, or -1 for a read cut to 3 bytes, -2 for a write
  // Counted from 1 for its own kind of operation, from the reset in Prepare. The source is the
  // first create, so the destination is the second.
  uint32_t nth;
  Result result;
};

// Fails or shortens one host operation at a time. The numbers in the table follow the exact order
// of operations listed below, so one more read, seek or write in the trim moves the faults after
// it to other steps. The fifth seek, for example, is the copy's, after the FORM header, the two
// searches and the COMM chunk.
TEST_F(TrimFileTest, AFailedTrimLeavesNoDestination) {
  // Reads: FORM header; SSND search, one read from 12 that holds both
  // chunk headers and the one that finds the end of this small file after
  // it; COMM search alike; COMM chunk; the one piece. Seeks: one for each
  // but the reads that find the end, then the destination's seek to 4.
  // Writes: FORM header, COMM, SSND header, the piece, the FORM ckSize.
  // Closes: the destination, then the source.
  const FailureCase cases[] = {
      {"destination create", HOSTSIM_OP_CREATE, 2, Result::WriteFailed},
      {"destination delete, not consulted", HOSTSIM_OP_DELETE, 1, Result::NoError},
      {"FORM header seek", HOSTSIM_OP_SEEK, 1, Result::SourceHeaderUnreadable},
      {"FORM header read", HOSTSIM_OP_READ, 1, Result::SourceHeaderUnreadable},
      {"short FORM header read, continued", -1, 1, Result::NoError},
      {"SSND search seek", HOSTSIM_OP_SEEK, 2, Result::SourceHeaderUnreadable},
      {"SSND search read", HOSTSIM_OP_READ, 2, Result::SourceHeaderUnreadable},
      {"short SSND search read, continued", -1, 2, Result::NoError},
      {"SSND search, the read after the end", HOSTSIM_OP_READ, 3, Result::SourceHeaderUnreadable},
      {"COMM search read", HOSTSIM_OP_READ, 4, Result::SourceHeaderUnreadable},
      {"COMM chunk read", HOSTSIM_OP_READ, 6, Result::SourceHeaderUnreadable},
      {"short COMM chunk read, continued", -1, 6, Result::NoError},
      {"FORM header write", HOSTSIM_OP_WRITE, 1, Result::WriteFailed},
      {"COMM write", HOSTSIM_OP_WRITE, 2, Result::WriteFailed},
      {"SSND header write", HOSTSIM_OP_WRITE, 3, Result::WriteFailed},
      {"copy seek", HOSTSIM_OP_SEEK, 5, Result::WriteFailed},
      {"copy read", HOSTSIM_OP_READ, 7, Result::WriteFailed},
      {"short copy read, continued", -1, 7, Result::NoError},
      {"copy write", HOSTSIM_OP_WRITE, 4, Result::WriteFailed},
      {"FORM ckSize seek", HOSTSIM_OP_SEEK, 6, Result::WriteFailed},
      {"FORM ckSize write", HOSTSIM_OP_WRITE, 5, Result::WriteFailed},
      {"FORM header written short", -2, 1, Result::WriteFailed},
      {"COMM written short", -2, 2, Result::WriteFailed},
      {"SSND header written short", -2, 3, Result::WriteFailed},
      {"piece written short", -2, 4, Result::WriteFailed},
      {"FORM ckSize written short", -2, 5, Result::WriteFailed},
      {"destination close", HOSTSIM_OP_CLOSE, 1, Result::WriteFailed},
      {"source close, not consulted", HOSTSIM_OP_CLOSE, 2, Result::NoError},
  };
  // 400 bytes are 100 stereo 16-bit frames; the 50 frames from frame 10 start at byte 54 + 40 = 94
  // and fit in one piece.
  const Bytes source = SimpleAiff(2, 16, 44100.0, Pattern(400));
  const Bytes trimmed = Trimmed(source, 12, 50, Slice(source, 54 + 10 * 4, 50 * 4));
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The file already at the destination makes the check below stronger: after a failure neither
    // a partial copy nor the old file may be there.
    Prepare(source, Pattern(300, 42));
    if (c.op == -1) {
      // The read delivers 3 bytes; the reads that continue it deliver the rest.
      hostsim_fault_short_read(c.nth, 3);
    } else if (c.op == -2) {
      hostsim_fault_short_run(HOSTSIM_OP_WRITE, c.nth, 1, 3);
    } else {
      hostsim_fault_fail(c.op, c.nth, -5);
    }
    // Run also checks that the source is intact and that no file object stays open, so the
    // clean-up on each failing path is covered too.
    EXPECT_EQ(Run(10, 50), c.result);
    if (c.result == Result::NoError) {
      EXPECT_EQ(Destination(), trimmed);
    } else {
      EXPECT_FALSE(std::filesystem::exists(destinationPath_)) << "a partial file is left";
    }
  }

  // A source that cannot be opened leaves a file at the destination as it was.
  const Bytes existing = Pattern(300, 42);
  // The opposite of the cases above: the source is opened before the destination is touched, so a
  // failure there must not cost the user the old file.
  Prepare(source, existing);
  hostsim_fault_fail(HOSTSIM_OP_CREATE, 1, -5);
  EXPECT_EQ(Run(10, 50), Result::SourceOpenFailed);
  EXPECT_EQ(Destination(), existing);
}

// A source or range that a trim has to turn down, and the result that tells an unusable header
// from a copy that cannot be made.
struct RefusalCase {
  const char* name;
  Bytes source;
  uint32_t start;
  uint32_t count;
  Result result;
};

// The 40 data bytes are 10 frames of stereo 16-bit. A COMM chunk that counts more frames than that
// describes a file that ends too early.
Bytes WithComm(const Bytes& comm) {
  return AiffBuilder().Chunk("COMM", comm).Chunk("SSND", SsndData(Pattern(40))).Build();
}

// Covers headers that cannot be used, then ranges that cannot be read or stored. In the 4 GiB case
// the start 0x40000000 times 4 bytes is exactly 2^32, which 32-bit arithmetic would turn into 0,
// the first frame. In the last case, 65536 frames of 32767 * 4 bytes come to more than a 32-bit
// ckSize can state.
TEST_F(TrimFileTest, RefusesWhatCannotBeCopiedAndLeavesNoDestination) {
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
      {"AIFC NONE with a negative sample size",
       AiffBuilder("AIFC")
           .Chunk("COMM", CommData(2, 10, -32, 44100.0, "NONE", "x"))
           .Chunk("SSND", SsndData(Pattern(40)))
           .Build(),
       0, 5, Result::SourceHeaderUnreadable},
      {"frames but no SSND chunk: the frames would be the headers",
       AiffBuilder().Chunk("COMM", CommData(1, 32, 16, 8000.0)).Chunk("APPL", Pattern(40)).Build(),
       0, 5, Result::SourceHeaderUnreadable},
      {"frames but no SSND chunk, no frames asked",
       AiffBuilder().Chunk("COMM", CommData(1, 32, 16, 8000.0)).Chunk("APPL", Pattern(40)).Build(),
       0, 0, Result::SourceHeaderUnreadable},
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
       Result::SourceHeaderUnreadable},
      {"COMM ckSize above 64 KiB, all its bytes there",
       [&] {
         Bytes data = plain;
         // One byte above 64 KiB. The first 18 bytes remain a valid COMM, so the size is the only
         // ground for refusal.
         data.resize(65537, 0);
         return WithComm(data);
       }(),
       0, 5, Result::SourceHeaderUnreadable},
      {"a start past the frame count, which an import rejects", WithComm(plain), 11, 1,
       Result::WriteFailed},
      {"a source that ends before its frame count", WithComm(CommData(2, 11, 16, 44100.0)), 5, 6,
       Result::WriteFailed},
      {"a start 4 GiB in, in a file claiming more frames than it holds: not frame 0 copied",
       WithComm(CommData(2, 0xFFFFFFFFu, 16, 44100.0)), 0x40000000u, 5, Result::WriteFailed},
      {"data bytes beyond a 32-bit SSND ckSize", WithComm(plain), 0, 0xFFFFFFFFu,
       Result::WriteFailed},
      {"FORM ckSize one past 32 bits", WithComm(CommData(1, 10, 8, 8000.0)), 0, 0xFFFFFFFFu - 45,
       Result::WriteFailed},
      {"frames of 128 KiB, 65536 of them", WithComm(CommData(32767, 1, 32, 8000.0)), 0, 65536,
       Result::WriteFailed},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A file is put at the destination here as well, and the refusal is expected to remove it,
    // even when the source's header is what is wrong.
    Prepare(c.source, Pattern(100, 3));
    EXPECT_EQ(Run(c.start, c.count), c.result);
    EXPECT_FALSE(std::filesystem::exists(destinationPath_)) << "a destination is left";
  }
}

// Checks that the stated chunk size is refused although the file really is that long, so a
// comparison with the file's length alone would not catch it.
TEST_F(TrimFileTest, RefusesASparseFileWhoseCommSizeClaimsFourGibibytes) {
  // 4 KiB on disk: FORM, a COMM header claiming 0xFFFFFF00 bytes with its
  // fields, and the chunk's last byte. Taken at its word, the trim would
  // allocate 4 GiB and write as much.
  constexpr uint32_t kCkSize = 0xFFFFFF00u;
  Bytes head = AiffBuilder().RawChunk("COMM", kCkSize, CommData(2, 10, 16, 44100.0)).Build();
  Prepare(head);
  {
    // Opening for both reading and writing keeps the header already there; output alone would
    // truncate the file.
    std::fstream out(sourcePath_, std::ios::binary | std::ios::in | std::ios::out);
    // The last byte of the chunk, after 12 bytes of FORM header and 8 of chunk header. The sum is
    // made in 32 bits and just fits, at 0xFFFFFF13; a larger ckSize could wrap it.
    out.seekp(std::streamoff{12 + 8 + kCkSize - 1});
    out.put('\0');
    // The block ends after this, which closes the stream and puts the byte in the file before the
    // trim opens it.
    ASSERT_TRUE(out.good());
  }
  const auto size = std::filesystem::file_size(sourcePath_);
  // Not Run: the source is not read back whole.
  driver::TrimRequest request(sourcePath_, destinationPath_, 0, 5);
  EXPECT_EQ(TrimFile(nullptr, request.sourceRecord(), request.trimRecord()),
            Result::SourceHeaderUnreadable);
  EXPECT_FALSE(std::filesystem::exists(destinationPath_));
  // Stands in for the comparison of contents that Run would make.
  EXPECT_EQ(std::filesystem::file_size(sourcePath_), size);
  EXPECT_EQ(hostsim_live_files(), baseline_);
}

// A source as ReadTrimSource leaves it: a COMM chunk of `ckSize`, frames of
// `frameBytes`, the first of them at 54.
TrimSource PlannedSource(uint32_t frames, uint32_t frameBytes, uint32_t ckSize = 18) {
  // Sets just the fields these cases vary, with the rest left as TrimSource sets them up. No file
  // is needed, so frame counts near 2^32 cost nothing.
  TrimSource source;
  source.fields.ckSize = ckSize;
  source.fields.numSampleFrames = frames;
  source.fields.frameBytes = frameBytes;
  source.dataOffset = 54;
  return source;
}

// Checks the sizes worked out before any byte is copied, at the edges where 32 bits run out.
TEST(PlanTrim, SizesTheNewFileAndItsCopy) {
  // The constant 46 is 4 bytes of form type, 26 of COMM chunk and 16 of SSND header. In the first
  // case the data has an odd length, and the FORM ckSize reaches 2^32 - 1 only because the final
  // pad byte is left out of it. `sourceBytes` covers the frames the source has, while
  // `bufferBytes` covers silence too: from frame 4 of 10, a count of 10 gives 6 * 4 = 24 and 10 *
  // 4 = 40.
  const struct {
    const char* name;
    TrimSource source;
    uint32_t start;
    uint32_t count;
    Result result;
    uint32_t formCkSize;
    uint32_t sourceBytes;
    uint32_t bufferBytes;
  } cases[] = {
      {"a FORM ckSize of exactly 2^32 - 1", PlannedSource(0xFFFFFFFFu, 1), 0, 0xFFFFFFFFu - 46,
       Result::NoError, 0xFFFFFFFFu, 0xFFFFFFFFu - 46, 65536},
      {"a FORM ckSize of 2^32", PlannedSource(0xFFFFFFFFu, 1), 0, 0xFFFFFFFFu - 45,
       Result::WriteFailed, 0, 0, 0},
      {"an odd COMM chunk counts its pad byte", PlannedSource(100, 4, 23), 10, 20, Result::NoError,
       4 + 24 + 8 + 16 + 80, 80, 80},
      {"a range past the frame count: the rest is silence", PlannedSource(10, 4), 4, 10,
       Result::NoError, 46 + 40, 24, 40},
      {"a range from the frame count on: all silence", PlannedSource(10, 4), 10, 3, Result::NoError,
       46 + 12, 0, 12},
      {"a start past the frame count", PlannedSource(10, 4), 11, 0, Result::WriteFailed, 0, 0, 0},
      {"frames of 128 KiB: the buffer stops at 4 MiB, not at 65536 of them",
       PlannedSource(100, 131068), 0, 40, Result::NoError, 46 + 40 * 131068, 40 * 131068, 4u << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrimPlan plan;
    ASSERT_EQ(PlanTrim(c.source, c.start, c.count, plan), c.result);
    // A refused plan has no sizes to check; the zeros in those rows are fillers.
    if (c.result != Result::NoError) continue;
    EXPECT_EQ(plan.formCkSize, c.formCkSize);
    // Multiplied in 64 bits, so that the expected value cannot wrap along with a faulty plan.
    EXPECT_EQ(plan.dataBytes, uint64_t{c.count} * c.source.fields.frameBytes);
    EXPECT_EQ(plan.sourceBytes, c.sourceBytes);
    EXPECT_EQ(plan.bufferBytes, c.bufferBytes);
    EXPECT_EQ(plan.copyStart, 54 + int64_t{c.start} * c.source.fields.frameBytes);
  }
}

TEST_F(TrimFileTest, NoTrimRequestedTouchesNoFile) {
  const Bytes existing = Pattern(100, 5);
  Prepare(SimpleAiff(2, 16, 44100.0, Pattern(400)), existing);
  EXPECT_EQ(Run(0, 10, 0), Result::NoError);
  // Not even the source is opened: the count covers all kinds of operation since Prepare.
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_ANY), 0u);
  EXPECT_EQ(Destination(), existing);

  // Any nonzero value asks, the high half of the field too.
  EXPECT_EQ(Run(0, 10, uint64_t{1} << 32), Result::NoError);
  // 10 frames of 4 bytes after 54 bytes of headers. The 94 bytes differ from the 100 of the old
  // file, so the trim did run; a test of the low 32 bits alone would have seen 0.
  EXPECT_EQ(Destination().size(), 54u + 40u);
}

// Creating the destination would empty the source if both were the same file, so the trim must
// find that out first and refuse.
TEST_F(TrimFileTest, NeverLosesTheSourceToItsOwnDestination) {
  const Bytes source = SimpleAiff(2, 16, 44100.0, Pattern(400));
  Prepare(source);
  const auto link = dir_ / "link.aif";
  // A hard link is the same file under an unrelated name, which a comparison of paths would miss,
  // even after the dot in the second path is resolved.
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
  // Taken again because the reader is itself a live file object, which Run would otherwise report
  // as left behind.
  baseline_ = hostsim_live_files();
  EXPECT_EQ(Run(10, 50), Result::WriteFailed);
  reader.Close();
  EXPECT_EQ(Destination(), existing);
}

// A null path gives the same result as a file that cannot be opened or created, for the source and
// the destination in turn. TrimFile is called directly because Run builds its own request and
// leaves no chance to clear a path.
TEST_F(TrimFileTest, MissingPathsAreRefused) {
  // No file is put at the destination, so the check at the end shows that neither call created
  // one.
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

// Walks one record through three states: no private data, private data without a handler, and
// private data with one. Only the last may be trimmed.
TEST(CheckTrim, AnswersOnceTheFileHasAHandler) {
  std::array<uint8_t, TrimCheckRecord::minimumSize + 8> record{};
  // Fills the fields the test does not set with something other than zero, so that an answer
  // resting on them would not come out right by luck.
  record.fill(0xFF);
  TrimCheckRecord::privateData::Set(record.data(), nullptr);
  EXPECT_EQ(CheckTrim(nullptr, record.data()), Result::CannotTrim);

  ImporterPrivateData privateData;
  TrimCheckRecord::privateData::Set(record.data(), &privateData);
  EXPECT_EQ(CheckTrim(nullptr, record.data()), Result::CannotTrim) << "before file information";
  // The record already points to this private data, so the handler set here is seen without
  // setting the field again.
  privateData.handler = std::make_unique<AudioHandler>(kMaxOutputChannels);
  EXPECT_EQ(CheckTrim(nullptr, record.data()), Result::NoError);
}

}  // namespace
