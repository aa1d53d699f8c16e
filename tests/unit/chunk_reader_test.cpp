/*
 * Drives the chunk walk, and the readers built on it, over files with a known layout, some of them
 * sparse files of gigabytes. File calls go through a simulated host that counts reads and seeks
 * and can make a chosen one fail or come short, so a test can check the answer along with the
 * calls it took. Counts and faults are shared state, and a reset keeps one search's calls out of
 * the next one's. FindChunk's signed answer is an offset, 0 for not found or an error below zero,
 * which is why offsets from 2^31 on need tests of their own. The last test runs the same walk over
 * plain bytes.
 */
#include "aiff/aiff_layout.h"
#include "aiff/chunk_reader.h"
#include "aiff/chunk_walk.h"
#include "hostsim/hostsim_control.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/host_file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using aiff::be32;
using aiff::CommonChunk;
using aiff::FindChunk;
using aiff::FindSoundDataOffset;
using aiff::FourCC;
using aiff::LocateCommonChunk;
using aiff::ReadCommonChunk;
using aiff::ReadFormType;
using fixtures::AiffBuilder;
using fixtures::Bytes;
using fixtures::CommData;
using fixtures::SsndData;

// 18 bytes of data, 26 with the chunk header. After the 12 bytes of the FORM header a chunk that
// follows this one starts at 38, an offset many cases below rely on.
const Bytes kComm = CommData(2, 100, 16, 44100.0);

Bytes Filler(size_t size, uint8_t value) { return Bytes(size, value); }

// The fault settings and counts outlive a test, so they are cleared on both sides: a fault armed
// but not reached must not strike in the next test.
class ChunkReader : public ::testing::Test {
 protected:
  void SetUp() override { hostsim_fault_reset(); }
  void TearDown() override { hostsim_fault_reset(); }
};

// One file and one search in it. An offset of 0 can stand for "not found" because no chunk starts
// before byte 12.
struct WalkCase {
  const char* name;
  Bytes file;
  uint32_t id;
  int32_t offset;  // FindChunk's answer
  uint32_t reads;  // reads the walk took: each reads many chunk headers, and
                   // the end of the file takes one more, that finds nothing
                   // after a read cut short
};

// Each case opens its file, searches for one identifier, and checks the offset, the number of
// reads and the first bytes of the image.
TEST_F(ChunkReader, WalksChunkHeadersToTheFirstMatch) {
  // The next chunk is at start + 8 + size, plus 1 for an odd size, in 32 bits. Size 5 at 12 leads
  // to 26. The WRAP chunk at 30 with size 0xFFFFFFE6 leads back to 12, and the LOOP chunk at 12
  // with 0xFFFFFFF8 to 12 again; either would run for ever, so a step that does not go forward
  // ends the walk. 0xFFFFFFFA leads from 12 to 14 and 0xFFFFFFFF, with its pad byte, to 20:
  // forward, so the walk goes on.
  const WalkCase cases[] = {
      {"standard file, COMM first",
       AiffBuilder().Chunk("COMM", kComm).Chunk("SSND", SsndData(Filler(40, 1))).Build(),
       aiff::kComm, 12, 2},
      {"standard file, SSND after an 18-byte COMM",
       AiffBuilder().Chunk("COMM", kComm).Chunk("SSND", SsndData(Filler(40, 1))).Build(),
       aiff::kSsnd, 38, 2},
      {"odd ckSize 5 is followed by a pad byte",
       AiffBuilder().Chunk("ODD ", Filler(5, 7)).Chunk("COMM", kComm).Raw(Filler(8, 0)).Build(),
       aiff::kComm, 26, 2},
      {"COMM after SSND: the sound data is stepped over",
       AiffBuilder()
           .Chunk("SSND", SsndData(Filler(100, 3)))
           .Chunk("COMM", kComm)
           .Raw(Filler(8, 0))
           .Build(),
       aiff::kComm, 128, 2},
      {"of two COMM chunks the first is found",
       AiffBuilder().Chunk("COMM", kComm).Chunk("COMM", CommData(1, 5, 8, 8000.0)).Build(),
       aiff::kComm, 12, 2},
      {"an identifier in another letter case does not match",
       AiffBuilder().Chunk("comm", kComm).Chunk("COMM", kComm).Raw(Filler(8, 0)).Build(),
       aiff::kComm, 38, 2},
      {"a file not starting with FORM is walked alike",
       [] {
         Bytes file = AiffBuilder().Chunk("COMM", kComm).Raw(Filler(8, 0)).Build();
         // Just the identifier at the start changes; the walk begins at byte 12 and does not ask
         // what stands before it.
         file[0] = 'R', file[1] = 'I', file[2] = 'F', file[3] = 'F';
         return file;
       }(),
       aiff::kComm, 12, 2},
      {"a file shorter than 44 bytes ends the COMM search at its first chunk",
       AiffBuilder().Chunk("COMM", kComm).Build(), aiff::kComm, 0, 2},
      {"an empty SSND chunk that ends the file is found",
       AiffBuilder().Chunk("COMM", kComm).Chunk("SSND", SsndData({})).Build(), aiff::kSsnd, 38, 2},
      {"the walk goes on past the FORM's declared end",
       [] {
         Bytes file = AiffBuilder().Chunk("COMM", kComm).Chunk("SSND", SsndData({})).Build();
         // Byte 7 is the lowest of the big-endian size at 4 to 7. The file has 54 bytes, so the
         // three above it are zero already and the size becomes 4.
         file[7] = 4;  // FORM ckSize 4: only the form type
         return file;
       }(),
       aiff::kSsnd, 38, 2},
      {"a size that would wrap to the start ends the walk",
       AiffBuilder()
           .RawChunk("JUNK", 10, Filler(10, 0))
           .RawChunk("WRAP", 0xFFFFFFE6u, Filler(40, 0))
           .Build(),
       aiff::kComm, 0, 2},
      {"a size that would carry the walk back to the same chunk ends it",
       AiffBuilder().RawChunk("LOOP", 0xFFFFFFF8u, Filler(40, 0)).Build(), aiff::kComm, 0, 2},
      {"a size whose 32-bit sum lands 2 bytes on goes on there",
       AiffBuilder().RawChunk("WRAP", 0xFFFFFFFAu, Filler(40, 0)).Build(), aiff::kComm, 0, 2},
      {"an odd size of 2^32 - 1 with its pad byte steps 8 bytes on, onto a COMM chunk",
       AiffBuilder()
           .RawChunk("WRAP", 0xFFFFFFFFu, {})
           .Chunk("COMM", kComm)
           .Raw(Filler(8, 0))
           .Build(),
       aiff::kComm, 20, 2},
      {"a chunk past the end of the file ends the walk",
       AiffBuilder().RawChunk("JUNK", 1000, Filler(40, 0)).Build(), aiff::kComm, 0, 2},
      {"so does one far past it, beyond any bytes a read holds",
       AiffBuilder().RawChunk("JUNK", 0x6D00F0F0u, Filler(40, 0)).Build(), aiff::kComm, 0, 2},
      {"a run of empty chunks is walked in the bytes of one read",
       [] {
         // 40 empty chunks take 320 bytes, which puts COMM at 332 and SSND at 358, all within the
         // first read's 512 bytes.
         AiffBuilder file;
         for (int i = 0; i < 40; ++i) file.Chunk("NULL", {});
         return file.Chunk("COMM", kComm).Chunk("SSND", SsndData(Filler(40, 1))).Build();
       }(),
       aiff::kSsnd, 12 + 40 * 8 + 26, 2},
      {"a chunk beyond the bytes a read holds takes a read of its own",
       AiffBuilder().Chunk("JUNK", Filler(600, 0)).Chunk("COMM", kComm).Raw(Filler(700, 0)).Build(),
       aiff::kComm, 620, 3},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::HostFile host(c.file);
    ASSERT_EQ(host.openResult(), 0);
    // Calls made while the file was opened are dropped here, so that the count below is the walk's
    // alone.
    hostsim_fault_reset();
    uint8_t image[aiff::comm::kImageSize];
    // The image size asked for decides what counts as found. The COMM search wants 32 bytes, so a
    // COMM chunk of 26 bytes that ends the file gives 0, while an SSND chunk needs just its 16
    // bytes of header, offset and block size.
    const uint32_t byteCount =
        c.id == aiff::kSsnd ? aiff::ssnd::kImageSize : aiff::comm::kImageSize;
    EXPECT_EQ(FindChunk(host.file(), c.id, image, byteCount), c.offset);
    EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_READ), c.reads);
    // When nothing is found the image holds what was last read, or zeros, and there is no
    // identifier to expect.
    if (c.offset > 0) {
      EXPECT_EQ(be32(image), c.id) << "the image holds the found chunk's first bytes";
    }
  }
}

// An SSND chunk at 38 whose offset field says `offset`, whatever the file holds.
Bytes WithSsndOffset(uint32_t offset) {
  Bytes file = AiffBuilder().Chunk("COMM", kComm).Chunk("SSND", SsndData(Filler(8, 1))).Build();
  // The chunk's own header takes 38 to 45, so its offset field is at 46 to 49, highest byte first:
  // 0x7FFFFFF0 is written as 7F FF FF F0.
  for (int i = 0; i < 4; ++i)
    file[46 + static_cast<size_t>(i)] = static_cast<uint8_t>(offset >> (24 - 8 * i));
  return file;
}

// The answer is the chunk's start + 16 + its offset field: 38 + 16 = 54, or 58 with an offset of
// 4. 0x7FFFFFF0 gives 0x80000026, negative as a signed number, which callers take for a failure.
// 0xFFFFFFFF would wrap to 53, in the middle of the headers, so the answer is the lowest negative
// number instead.
TEST_F(ChunkReader, SoundDataStartsAfterTheSsndHeaderAndItsOffset) {
  const struct {
    const char* name;
    Bytes file;
    int32_t dataOffset;
  } cases[] = {
      {"offset 0", AiffBuilder().Chunk("COMM", kComm).Chunk("SSND", SsndData(Filler(4, 1))).Build(),
       54},
      {"offset 4",
       AiffBuilder().Chunk("COMM", kComm).Chunk("SSND", SsndData(Filler(4, 1), 4)).Build(), 58},
      {"no SSND chunk", AiffBuilder().Chunk("COMM", kComm).Raw(Filler(20, 0)).Build(), 0},
      {"sample data past 2 GiB is out of reach", WithSsndOffset(0x7FFFFFF0u),
       static_cast<int32_t>(0x80000026u)},
      {"an offset past 4 GiB does not wrap back into the headers", WithSsndOffset(0xFFFFFFFFu),
       std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::HostFile host(c.file);
    EXPECT_EQ(FindSoundDataOffset(host.file()), c.dataOffset);
  }
}

TEST_F(ChunkReader, FailedReadAtAChunkStartIsAnsweredUnchanged) {
  const Bytes file =
      AiffBuilder().Chunk("COMM", kComm).Chunk("SSND", SsndData(Filler(40, 1))).Build();
  fixtures::HostFile host(file);
  uint8_t image[aiff::comm::kImageSize];

  hostsim_fault_reset();
  // The file ends after 94 bytes and cuts the first read short; the second is the one that looks
  // for more. Its error is the answer, even though the SSND header had already been delivered.
  hostsim_fault_fail(HOSTSIM_OP_READ, 2, -7);
  EXPECT_EQ(FindChunk(host.file(), aiff::kSsnd, image, aiff::ssnd::kImageSize), -7);

  // Calls are counted from the last reset, so without this one "the second read" would not be the
  // second of this search.
  hostsim_fault_reset();
  hostsim_fault_fail(HOSTSIM_OP_READ, 2, -7);
  EXPECT_EQ(FindSoundDataOffset(host.file()), -7);

  hostsim_fault_reset();
  hostsim_fault_fail(HOSTSIM_OP_READ, 1, -9);
  EXPECT_EQ(ReadCommonChunk(host.file(), image), -9);
  // The error ends the search at once, with no second try.
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_READ), 1u);
}

TEST_F(ChunkReader, FailedSeekFailsTheWalkLikeAFailedRead) {
  const Bytes file = AiffBuilder().Chunk("COMM", kComm).Raw(Filler(20, 0)).Build();
  fixtures::HostFile host(file);
  uint8_t image[aiff::comm::kImageSize];
  // The position would still be where the open left it, at 0: read there, the
  // FORM header would pass for a chunk.
  hostsim_fault_fail(HOSTSIM_OP_SEEK, 1, -3);
  EXPECT_EQ(FindChunk(host.file(), aiff::kComm, image, sizeof image), -3);
  // No read at all shows that the walk stopped at the seek itself, and did not read from the wrong
  // place first.
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_READ), 0u);
}

TEST_F(ChunkReader, ReadCutShortIsContinuedAndAnEmptyOneTriedAgain) {
  // The SSND chunk lies beyond the first read's 512 bytes: the second read
  // starts at its header.
  const Bytes file = AiffBuilder()
                         .Chunk("COMM", kComm)
                         .Chunk("JUNK", Filler(600, 0))
                         .Chunk("SSND", SsndData(Filler(40, 1), 4))
                         .Build();
  fixtures::HostFile host(file);
  // No bytes at all could pass for the end of the file, and 5 end inside the 8-byte chunk header.
  // In both cases the walk has to ask again before it believes the file is over.
  for (uint32_t bytes : {0u, 5u}) {
    SCOPED_TRACE(bytes);
    // Cut short at the SSND chunk's header, the walk would end without it and
    // the frames would be read from the start of the file.
    hostsim_fault_reset();
    hostsim_fault_short_read(2, bytes);
    // JUNK starts at 38 and takes 8 + 600 bytes, so SSND is at 646; its 16 bytes and an offset of
    // 4 put the sound data at 666.
    EXPECT_EQ(FindSoundDataOffset(host.file()), 38 + 608 + 20);
  }
}

// A sparse file: `head` at its start and `chunk` (a chunk header and its
// first bytes) at `at`, zeros between.
void WriteSparse(const std::filesystem::path& path, const Bytes& head, uint32_t at,
                 const Bytes& chunk) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // Moving past the end and writing there leaves a gap that reads as zeros and, where the file
  // system has sparse files, takes no space.
  out.seekp(std::streamoff{at});
  out.write(reinterpret_cast<const char*>(chunk.data()),
            static_cast<std::streamsize>(chunk.size()));
  // A fatal assertion in a helper leaves the helper and not the test, which then goes on with the
  // file as it is.
  ASSERT_TRUE(out.good());
}

// The size field is written as given, whether or not it matches the data, so a header can claim
// gigabytes over a few bytes.
Bytes ChunkBytes(const std::string& id, uint32_t ckSize, const Bytes& data) {
  Bytes chunk;
  fixtures::AppendId(chunk, id);
  fixtures::AppendBe32(chunk, ckSize);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // 64 bytes are more than the largest image, 32, so a chunk put at the very end of a file can
  // still be read whole. Longer data would be cut.
  chunk.resize(64, 0);
  return chunk;
}

// Large chunk sizes put the second chunk at 2^31.
constexpr uint32_t kSecondAt = 0x80000000u;
// The size is chosen so that 12 + 8 + size is 2^31 exactly. Only the 20 bytes of the two headers
// are stored; the chunk's data is the gap in the sparse file.
const Bytes kHeadBeforeSecond = AiffBuilder().RawChunk("JUNK", kSecondAt - 20, {}).Build();

TEST_F(ChunkReader, AReadCutShortByTheEndLeavesZerosAfterWhatItDelivered) {
  // The SSND search reads 16 bytes of COMM, then 5 of a header the file cuts.
  const Bytes cut = {'A', 'P', 'P', 'L', 0};
  fixtures::HostFile host(AiffBuilder().Chunk("COMM", kComm).Raw(cut).Build());
  std::array<uint8_t, aiff::ssnd::kImageSize> image;
  // A value that is in neither the file nor the answer expected, so bytes the search left alone
  // would show.
  image.fill(0xCC);
  EXPECT_EQ(FindChunk(host.file(), aiff::kSsnd, image.data(), aiff::ssnd::kImageSize), 0);
  Bytes expected = cut;
  // The 5 bytes delivered, then 11 zeros. Without the zeros, the tail of the COMM chunk read
  // before could pass for part of this header.
  expected.resize(image.size(), 0);
  EXPECT_EQ(Bytes(image.begin(), image.end()), expected) << "not the COMM chunk's bytes";
}

TEST_F(ChunkReader, ChunkAtTwoGibibytesReadsAsAFailure) {
  fixtures::TempDir dir;
  const auto path = dir / "large.aif";
  WriteSparse(path, kHeadBeforeSecond, kSecondAt,
              ChunkBytes("COMM", static_cast<uint32_t>(kComm.size()), kComm));
  ZUT::File file;
  ASSERT_EQ(fixtures::OpenForReading(file, path), 0);
  uint8_t image[aiff::comm::kImageSize];
  // The chunk is found, but 2^31 as a signed number is the lowest negative one, which a caller
  // cannot tell from an error. The two calls below must therefore treat it as one, and not read at
  // a wrong offset.
  EXPECT_EQ(FindChunk(file, aiff::kComm, image, sizeof image), static_cast<int32_t>(kSecondAt));
  EXPECT_LT(ReadCommonChunk(file, image), 0);
  EXPECT_FALSE(LocateCommonChunk(file, image).found);
}

TEST_F(ChunkReader, SizesSummingPastFourGibibytesEndTheWalk) {
  // The second chunk's size carries the 32-bit offset round to 8, before
  // the first chunk: the walk ends there, after a read at 12 and one at
  // 2^31, which the file ends, and one that finds that end.
  fixtures::TempDir dir;
  const auto path = dir / "large.aif";
  WriteSparse(path, kHeadBeforeSecond, kSecondAt, ChunkBytes("BIG ", 0x80000000u, {}));
  ZUT::File file;
  ASSERT_EQ(fixtures::OpenForReading(file, path), 0);
  hostsim_fault_reset();
  uint8_t image[aiff::comm::kImageSize];
  // 2^31 + 8 + 2^31 is 2^32 + 8, which leaves 8 in 32 bits.
  EXPECT_EQ(FindChunk(file, aiff::kComm, image, sizeof image), 0);
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_READ), 3u);
}

// Zero bytes read as empty chunks, 8 bytes each: a sparse file holds
// hundreds of millions of them on no disk. Each read takes many at a time,
// so the walk makes a file call for every few thousand of them, not two for
// each.
TEST_F(ChunkReader, ARegionOfEmptyChunksCostsFewReads) {
  fixtures::TempDir dir;
  // The file is written twice, first with an SSND chunk behind the zeros and then without one, so
  // the cost is measured for a search that succeeds and for one that runs to the end.
  const auto path = dir / "sparse.aif";
  const Bytes head = AiffBuilder().Chunk("COMM", kComm).Build();
  // The SSND chunk found after 64 MiB of them.
  constexpr uint32_t kSsndAt = 38 + (64u << 20);
  // 64 MiB divide evenly into 8388608 empty chunks, so the walk's steps of 8 bytes from 38 land
  // exactly on this header. Its offset field is zero, and the sound data follows 16 bytes on.
  WriteSparse(path, head, kSsndAt, ChunkBytes("SSND", 24, Bytes(16, 0)));
  // One for every 8 KiB of the file.
  const auto fewReads = [](uint64_t bytes) { return static_cast<uint32_t>(bytes >> 13); };
  {
    ZUT::File file;
    ASSERT_EQ(fixtures::OpenForReading(file, path), 0);
    hostsim_fault_reset();
    EXPECT_EQ(FindSoundDataOffset(file), static_cast<int32_t>(kSsndAt + aiff::ssnd::kImageSize));
    EXPECT_LT(hostsim_fault_count(HOSTSIM_OP_READ), fewReads(kSsndAt));
    EXPECT_LT(hostsim_fault_count(HOSTSIM_OP_SEEK), fewReads(kSsndAt));
  }
  // A file of 4 GiB, zeros after its COMM chunk: walked to the 32-bit end,
  // where the next offset wraps, and not found.
  std::filesystem::resize_file(path, 0);
  // With no chunk bytes to add at 0, just the head is written; the resize below makes the rest of
  // the file a hole.
  WriteSparse(path, head, 0, {});
  std::filesystem::resize_file(path, uint64_t{1} << 32);
  ZUT::File file;
  ASSERT_EQ(fixtures::OpenForReading(file, path), 0);
  hostsim_fault_reset();
  // Not finding the chunk is no failure, however long the walk was.
  EXPECT_EQ(FindSoundDataOffset(file), 0);
  EXPECT_LT(hostsim_fault_count(HOSTSIM_OP_READ), fewReads(uint64_t{1} << 32));
  EXPECT_LT(hostsim_fault_count(HOSTSIM_OP_SEEK), fewReads(uint64_t{1} << 32));
}

TEST_F(ChunkReader, FormTypeOfAShortOrUnreadableFileHasZeroBytes) {
  const Bytes aiff = AiffBuilder().Chunk("COMM", kComm).Build();
  {
    fixtures::HostFile host(aiff);
    EXPECT_EQ(ReadFormType(host.file()), aiff::kAiff);
  }
  {
    // The form type is at bytes 8 to 11, so a file of 10 bytes holds its first two letters and the
    // rest reads as zero.
    fixtures::HostFile host(Bytes(aiff.begin(), aiff.begin() + 10));
    EXPECT_EQ(ReadFormType(host.file()), FourCC("AI\0\0"));
  }
  {
    fixtures::HostFile host(aiff);
    hostsim_fault_reset();
    hostsim_fault_fail(HOSTSIM_OP_READ, 1, -5);
    // A failed read is not reported as such: the zero matches no form type, and that is all a
    // caller learns.
    EXPECT_EQ(ReadFormType(host.file()), 0u);
  }
}

// What LocateCommonChunk must report for one file. imageBytes says how much of the image belongs
// to the chunk, which can be less than the image holds.
struct CommonCase {
  const char* name;
  Bytes file;
  bool found;
  uint32_t offset;
  uint32_t imageBytes;
  uint32_t compressionType;  // image bytes 26-29 afterwards
};

// The 32-byte image can be longer than the chunk, and a COMM chunk at the end of the file can be
// shorter than the image. In the first case the bytes behind the chunk must be cleared; in the
// second FindChunk's search comes up empty, and the chunk has to be taken from what the short read
// left in the image, as for the one at 44.
TEST_F(ChunkReader, CommonChunkIsFoundOrDeliveredWholeAtTheEnd) {
  // With its compression type and name this chunk is longer than the image, so imageBytes stops at
  // 32.
  const Bytes aifcComm = CommData(1, 10, 32, 48000.0, "fl32", "float");
  const CommonCase cases[] = {
      {"AIFF-C COMM keeps its compression type",
       AiffBuilder("AIFC").Chunk("COMM", aifcComm).Raw(Filler(8, 0)).Build(), true, 12, 32,
       aiff::kFl32},
      {"an 18-byte COMM does not take the next chunk's identifier as its compression",
       AiffBuilder("AIFC").Chunk("COMM", kComm).Chunk("fl32", Filler(8, 0)).Build(), true, 12, 26,
       0},
      {"a 20-byte COMM holds half a compression type: the other half reads as zero",
       [] {
         Bytes data = CommData(1, 8, 64, 44100.0);
         // Two letters more make 20 bytes of data, and the chunk ends at 40. The "32" that follows
         // in the file would complete the type to fl32, but belongs to the next chunk, so
         // 0x666C0000 is expected.
         data.push_back('f');
         data.push_back('l');
         return AiffBuilder("AIFC")
             .Chunk("COMM", data)
             .Raw({'3', '2', 0, 0})
             .Raw(Filler(8, 0))
             .Build();
       }(),
       true, 12, 28, 0x666C0000u},
      {"a 26-byte COMM that ends the file is delivered by the short read",
       AiffBuilder().Chunk("JUNK", Filler(24, 0xEE)).Chunk("COMM", kComm).Build(), true, 44, 26, 0},
      {"a short read of another chunk finds nothing",
       AiffBuilder().Chunk("SSND", SsndData(Filler(4, 1))).Build(), false, 0, 0, 0},
      {"a COMM header cut inside its size finds nothing",
       AiffBuilder().Chunk("JUNK", Filler(24, 0xEE)).Raw({'C', 'O', 'M', 'M', 0, 0}).Build(), false,
       0, 0, 0},
      {"no COMM in a long file",
       AiffBuilder().Chunk("SSND", SsndData(Filler(64, 1))).Raw(Filler(8, 0)).Build(), false, 0, 0,
       0},
  };
  for (const CommonCase& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::HostFile host(c.file);
    std::array<uint8_t, aiff::comm::kImageSize> image;
    // Filled so that bytes past the chunk can be zero only if the call cleared them.
    image.fill(0xCC);
    const CommonChunk common = LocateCommonChunk(host.file(), image.data());
    // A file without a COMM chunk is still a result of 0; found alone tells the two outcomes
    // apart.
    EXPECT_EQ(common.result, 0);
    EXPECT_EQ(common.found, c.found);
    if (!c.found) continue;
    EXPECT_EQ(common.offset, c.offset);
    EXPECT_EQ(common.imageBytes, c.imageBytes);
    EXPECT_EQ(be32(image.data()), aiff::kComm);
    EXPECT_EQ(be32(image.data() + aiff::comm::kCompressionType), c.compressionType);
    for (size_t i = c.imageBytes; i < image.size(); ++i) {
      EXPECT_EQ(image[i], 0) << "image byte " << i << " is no byte of the chunk";
    }
  }
}

// The walk over bytes in memory, as hvxhost's readers use it: every chunk
// with its extent, identifier and the bytes its read delivered, in order.
TEST(ChunkWalk, VisitsEveryChunkOfAnyByteSourceUntilTold) {
  // ODD is at 12, COMM at 12 + 8 + 5 + 1 = 26 and SSND at 52, and the file ends at 68.
  const Bytes file = AiffBuilder()
                         .Chunk("ODD ", Filler(5, 7))
                         .Chunk("COMM", kComm)
                         .Chunk("SSND", SsndData({}))
                         .Build();
  int32_t failure = 0;
  // This is what the walk asks of a source: fill up to count bytes, say how many came, and return
  // 0 or an error. Past the end it delivers none and still succeeds.
  const auto readAt = [&](uint32_t offset, uint8_t* bytes, uint32_t count, uint32_t& delivered) {
    delivered = offset < file.size()
                    ? std::min<uint32_t>(count, static_cast<uint32_t>(file.size() - offset))
                    : 0;
    // The start is held to the file's size, since an iterator beyond the end may not even be
    // formed, let alone read.
    std::copy_n(file.begin() + std::min<size_t>(offset, file.size()), delivered, bytes);
    // Captured by reference, so setting failure later makes the same source fail.
    return failure;
  };
  struct Seen {
    // ckSize is the field as stored, 5 for the odd chunk, without its pad byte.
    uint32_t start, ckSize, id, delivered;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  // The walk reads as many bytes at each chunk as this buffer holds, so 20 are delivered where the
  // file has them.
  uint8_t bytes[20];
  const auto record = [&](const aiff::ChunkSeen& chunk) {
    seen.push_back({chunk.extent.start, chunk.extent.ckSize, chunk.id, chunk.delivered});
    return true;
  };
  EXPECT_EQ(aiff::WalkChunks(readAt, bytes, sizeof bytes, record), 0);
  // The SSND chunk ends the file 16 bytes after its start: read short, seen,
  // and the end of the walk.
  const std::vector<Seen> all = {
      {12, 5, FourCC("ODD "), 20}, {26, 18, aiff::kComm, 20}, {52, 8, aiff::kSsnd, 16}};
  EXPECT_EQ(seen, all);

  seen.clear();
  EXPECT_EQ(aiff::WalkChunks(readAt, bytes, sizeof bytes,
                             [&](const aiff::ChunkSeen& chunk) {
                               record(chunk);
                               // Returning false ends the walk, after this chunk was recorded.
                               // Being told to stop is no error, and the answer stays 0.
                               return chunk.id != aiff::kComm;
                             }),
            0);
  EXPECT_EQ(seen, std::vector<Seen>(all.begin(), all.begin() + 2)) << "stopped at COMM";

  seen.clear();
  failure = -6;
  // The source's error comes back unchanged, and the bytes it filled in are not shown to the
  // callback.
  EXPECT_EQ(aiff::WalkChunks(readAt, bytes, sizeof bytes, record), -6);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
