// The survey of a header, shape by shape: what each walk finds and the
// warnings, each fact once; and what it reads of a large file.
#include "tools/hvxhost/file/header_survey.h"

#include "tests/fixtures/aiff_builder.h"
#include "tools/hvxhost/file/aiff_metadata.h"
#include "tools/hvxhost/file/file_header.h"
#include "tools/hvxhost/mend/mend_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using fixtures::AiffBuilder;
using fixtures::Bytes;
using fixtures::CommData;
using fixtures::SsndData;
using hvxhost::HeaderSurvey;
using hvxhost::WarningKind;

// The stream is a copy of the bytes and lives only for this call, so the survey is returned by
// value and used after the stream is gone.
HeaderSurvey Survey(const Bytes& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  return hvxhost::SurveyHeader(in, bytes.size());
}

std::vector<std::string> Ids(const std::vector<hvxhost::SurveyChunk>& chunks) {
  std::vector<std::string> ids;
  for (const auto& chunk : chunks) {
    std::string id;
    // The id is a number with its first character in the highest byte, so the shifts run from 24
    // down to 0 to give the characters in file order.
    for (int shift = 24; shift >= 0; shift -= 8) id += static_cast<char>(chunk.id >> shift);
    ids.push_back(id);
  }
  return ids;
}

std::vector<std::string> Kinds(const HeaderSurvey& survey) {
  std::vector<std::string> kinds;
  // Names, not enum values, so that a failed comparison prints something readable; the order is
  // that in which the survey warned.
  for (const auto& warning : survey.warnings) kinds.push_back(WarningKindName(warning.kind));
  return kinds;
}

// Four frames of one 16-bit channel are 8 bytes, just what Ssnd holds, so this pair adds no
// warning about frames to a case that is about something else.
Bytes Comm() { return CommData(1, 4, 16, 8000); }
Bytes Ssnd() { return SsndData(Bytes(8, 1)); }

// Every size of a file built big-endian, stored the other way round, as
// writers of little-endian "AIFF" files store them.
Bytes ByteSwapped(Bytes bytes) {
  // Reverses the four bytes of one size field in place.
  const auto swap = [&](size_t at) { std::reverse(&bytes[at], &bytes[at + 4]); };
  swap(4);
  for (size_t at = 12; at + 8 <= bytes.size();) {
    // The size is read while still big-endian, before the swap below, since the step to the next
    // chunk needs its real value.
    const uint32_t size = uint32_t{bytes[at + 4]} << 24 | uint32_t{bytes[at + 5]} << 16 |
                          uint32_t{bytes[at + 6]} << 8 | bytes[at + 7];
    swap(at + 4);
    // Chunks start at even offsets, so an odd size is followed by a pad byte that it doesn't
    // count.
    at += 8 + size + (size & 1u);
  }
  return bytes;
}

// The writer's walk looks for the chunks that were meant, the host's follows the sizes as they
// stand. With NAME's 5 bytes unpadded, the host still skips a pad byte and so loses the C of COMM.
// It reads "OMM" and the zero that begins the size as an id, then 00 00 12 00 as the size: 4608
// bytes, past the end of the file, where its walk ends.
TEST(HeaderSurvey, EachShapeOfHeaderAsBothWalksFindIt) {
  // Unprintable bytes where an id should be, then a size of 8 and 8 bytes of filler. The host can
  // step over them like any chunk and lands on COMM; the writer's walk must list no chunk there
  // and report a gap.
  Bytes gap = {1, 2, 3, 4, 0, 0, 0, 8};
  gap.resize(16, 9);
  // In the wrapping case the step is 8 + 0xFFFFFFFF + 1, which in 32 bits is 8 again: the next
  // chunk is found right after the APPL header, by both walks. The id "OMM" needs its length
  // given, as a plain literal would end before its zero byte.
  const struct {
    const char* name;
    Bytes file;
    std::vector<std::string> chunks;      // the writer's walk
    std::vector<std::string> hostChunks;  // the plug-in's walk
    std::vector<std::string> kinds;
  } cases[] = {
      {"well formed",
       AiffBuilder().Chunk("COMM", Comm()).Chunk("SSND", Ssnd()).Build(),
       {"COMM", "SSND"},
       {"COMM", "SSND"},
       {}},
      {"a missing pad byte",
       AiffBuilder()
           .RawChunk("NAME", 5, {'h', 'e', 'l', 'l', 'o'})
           .Chunk("COMM", Comm())
           .Chunk("SSND", Ssnd())
           .Build(),
       {"NAME", "COMM", "SSND"},
       {"NAME", std::string("OMM\0", 4)},
       {"pad-byte"}},
      {"zeros where chunk headers should be",
       AiffBuilder().Raw(Bytes(4096, 0)).Chunk("COMM", Comm()).Chunk("SSND", Ssnd()).Build(),
       {"COMM", "SSND"},
       {"COMM", "SSND"},
       {"zero-run"}},
      {"a size that wraps the offsets",
       AiffBuilder()
           .RawChunk("APPL", 0xFFFFFFFFu, {})
           .Chunk("COMM", Comm())
           .Chunk("SSND", Ssnd())
           .Build(),
       {"APPL", "COMM", "SSND"},
       {"APPL", "COMM", "SSND"},
       {"wraps"}},
      {"bytes that are no chunk, then a chunk the host finds",
       AiffBuilder().Raw(gap).Chunk("COMM", Comm()).Chunk("SSND", Ssnd()).Build(),
       {"COMM", "SSND"},
       {"\x01\x02\x03\x04", "COMM", "SSND"},
       {"gap"}},
      {"a sound chunk cut by the end of the file",
       AiffBuilder()
           .Chunk("COMM", CommData(1, 8, 16, 8000))
           .RawChunk("SSND", 24, SsndData(Bytes(8, 1)))
           .Build(),
       {"COMM", "SSND"},
       {"COMM", "SSND"},
       {"past-end", "frames"}},
      {"a file cut short inside its sound data",
       [] {
         Bytes whole = AiffBuilder()
                           .Chunk("COMM", CommData(1, 8, 16, 8000))
                           .Chunk("SSND", SsndData(Bytes(16, 1)))
                           .Build();
         // The last 8 bytes are half of the samples. The FORM size was written for the whole file,
         // so it now reaches past the end too; this sets the case apart from the one above, where
         // only SSND claims too much, and gives another kind of warning.
         whole.resize(whole.size() - 8);
         return whole;
       }(),
       {"COMM", "SSND"},
       {"COMM", "SSND"},
       {"cut-short", "frames"}},
      {"packets counted short, as libsndfile writes stereo IMA ADPCM",
       AiffBuilder("AIFC")
           .Chunk("COMM", CommData(2, 16, 16, 8000, "ima4", ""))
           .Chunk("SSND", SsndData(Bytes(32 * 2 * 34, 0)))
           .Build(),
       {"COMM", "SSND"},
       {"COMM", "SSND"},
       {"frames"}},
      {"packets counted right",
       AiffBuilder("AIFC")
           .Chunk("COMM", CommData(2, 32, 16, 8000, "ima4", ""))
           .Chunk("SSND", SsndData(Bytes(32 * 2 * 34, 0)))
           .Build(),
       {"COMM", "SSND"},
       {"COMM", "SSND"},
       {}},
      {"two COMM chunks",
       AiffBuilder().Chunk("COMM", Comm()).Chunk("COMM", Comm()).Chunk("SSND", Ssnd()).Build(),
       {"COMM", "COMM", "SSND"},
       {"COMM", "COMM", "SSND"},
       {"duplicate"}},
  };
  // Both lists of chunks and the warnings are compared in full and in order, so an extra warning
  // fails a case as much as a missing one.
  for (const auto& c : cases) {
    const HeaderSurvey survey = Survey(c.file);
    EXPECT_TRUE(survey.aiff) << c.name;
    EXPECT_EQ(Ids(survey.chunks), c.chunks) << c.name;
    EXPECT_EQ(Ids(survey.hostChunks), c.hostChunks) << c.name;
    EXPECT_EQ(Kinds(survey), c.kinds) << c.name;
    EXPECT_FALSE(survey.trailingAt) << c.name;
    // Whatever the shape, the writer's COMM chunk is found and decoded.
    EXPECT_TRUE(survey.comm) << c.name;
  }
}

// The data is 32 packets of 34 bytes for each of 2 channels, and a packet holds 64 frames: 32 * 64
// is 2048. COMM stores 16, which gives 1024, so the one warning must tell both numbers.
TEST(HeaderSurvey, APackedFormatsFramesAreItsPackets) {
  const HeaderSurvey survey = Survey(AiffBuilder("AIFC")
                                         .Chunk("COMM", CommData(2, 16, 16, 8000, "ima4", ""))
                                         .Chunk("SSND", SsndData(Bytes(32 * 2 * 34, 0)))
                                         .Build());
  // Stops the test if there is no warning, as the next check takes the first one.
  ASSERT_EQ(survey.warnings.size(), 1u);
  EXPECT_EQ(survey.warnings[0].text,
            "COMM says 16 packets of 64 frames (1024), the sound data holds 2048; libsndfile "
            "reads 2048 and a mend copies them");
}

TEST(HeaderSurvey, TheSizesOfTheFormChunk) {
  const Bytes good = AiffBuilder().Chunk("COMM", Comm()).Chunk("SSND", Ssnd()).Build();
  // Bytes after a FORM chunk whose size is right: that fact, once.
  Bytes after = good;
  // The FORM size is not changed, so the 10 added bytes lie outside it.
  after.resize(good.size() + 10, 0);
  HeaderSurvey survey = Survey(after);
  EXPECT_EQ(Kinds(survey), std::vector<std::string>{"after-form"});
  EXPECT_EQ(survey.afterForm, 10u);
  EXPECT_EQ(survey.warnings[0].text.find("10 bytes after the FORM chunk"), 0u)
      << survey.warnings[0].text;

  // A FORM size that is wrong, no chunk ending where it says.
  Bytes wrong = good;
  // The lowest byte of the big-endian FORM size. It goes from 54 to 57, which points 3 bytes past
  // the end although the last chunk is whole, so the kind is a wrong size and not a file cut
  // short.
  wrong[7] = static_cast<uint8_t>(wrong[7] + 3);
  survey = Survey(wrong);
  EXPECT_EQ(Kinds(survey), std::vector<std::string>{"form-size"});
  EXPECT_TRUE(survey.warnings[0].text.ends_with(
      "; the host ignores it and walks the chunks to the end of the file"))
      << survey.warnings[0].text;

  // Sizes stored little-endian: recognised as such; no chunk's data is
  // taken for text, and the host's reading of the sizes leads nowhere.
  const Bytes swapped = ByteSwapped(AiffBuilder()
                                        .Chunk("NAME", {'t', 'a', 'k', 'e'})
                                        .Chunk("COMM", Comm())
                                        .Chunk("SSND", Ssnd())
                                        .Build());
  survey = Survey(swapped);
  EXPECT_TRUE(survey.byteSwapped);
  ASSERT_FALSE(survey.warnings.empty());
  EXPECT_EQ(survey.warnings[0].kind, WarningKind::ByteSwapped);
  std::istringstream in(std::string(swapped.begin(), swapped.end()));
  // The metadata is read with the survey already made, so that it can see the sizes are swapped
  // before it takes any chunk's data.
  hvxhost::ByteSource source(in, swapped.size());
  EXPECT_TRUE(hvxhost::ReadAiffMetadata(source, survey).texts.empty());
}

// Sizes stored little-endian, in a file of each form: the one fact told, and
// the reason of the plug-in's refusal and of mend's says it first.
TEST(HeaderSurvey, SizesStoredLittleEndianAreTheReason) {
  // The host reads a swapped size of 4 as 0x04000000, so after FVER its walk is past the end and
  // never sees COMM. Where COMM comes first it is found, but its 18 bytes (0x12) are read as
  // 0x12000000, or 301989888. The order of the chunks therefore decides which reason follows the
  // common beginning.
  const struct {
    const char* name;
    Bytes file;
    std::string problem;
  } cases[] = {
      {"AIFF-C, FVER first",
       ByteSwapped(AiffBuilder("AIFC")
                       .Chunk("FVER", {0xA2, 0x80, 0x51, 0x40})
                       .Chunk("COMM", CommData(1, 4, 16, 8000, "NONE", ""))
                       .Chunk("ANNO", Bytes(300, 'x'))
                       .Chunk("COMT", {0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 'a', 'b', 'c', 'd'})
                       .Chunk("SSND", Ssnd())
                       .Build()),
       "the plug-in reads them as big-endian and finds no COMM chunk"},
      {"AIFF, COMM first",
       ByteSwapped(AiffBuilder().Chunk("COMM", Comm()).Chunk("SSND", Ssnd()).Build()),
       "the plug-in reads them as big-endian: COMM chunk larger than any real one (301989888 "
       "bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(std::string(c.file.begin(), c.file.end()));
    // One source serves the survey, the host's view of the header and the metadata, each working
    // from the same survey.
    hvxhost::ByteSource source(in, c.file.size());
    const HeaderSurvey survey = hvxhost::SurveyHeader(source);
    EXPECT_EQ(Kinds(survey), std::vector<std::string>{"byte-swapped"});
    EXPECT_EQ(hvxhost::HeaderAsHostSees(source, survey).problem,
              std::string(hvxhost::kByteSwappedSizes) + ": " + c.problem);
    // The first file has an ANNO text and a well-formed comment, so the empty lists show that they
    // were left alone and not that there was nothing to find.
    const hvxhost::AiffMetadata metadata = hvxhost::ReadAiffMetadata(source, survey);
    EXPECT_TRUE(metadata.texts.empty());
    EXPECT_TRUE(metadata.comments.empty());
    // The plan's reason for refusing must begin with the same words as the host's problem.
    EXPECT_EQ(hvxhost::PlanMend(survey, in, hvxhost::MendOptions{}).cannot,
              std::string(hvxhost::kByteSwappedSizes) + ": a mend does not rewrite them");
  }
}

// NAME and ANNO both have odd sizes and no pad byte, which gives two warnings. The host loses its
// way at the first, so the chunks it misses are listed there, and the second must not repeat them.
TEST(HeaderSurvey, MissedChunksAreNamedOncePerFile) {
  const HeaderSurvey survey = Survey(AiffBuilder()
                                         .RawChunk("NAME", 5, {'h', 'e', 'l', 'l', 'o'})
                                         .Chunk("COMM", Comm())
                                         .RawChunk("ANNO", 3, {'a', 'b', 'c'})
                                         .Chunk("SSND", Ssnd())
                                         .Build());
  ASSERT_EQ(Kinds(survey), (std::vector<std::string>{"pad-byte", "pad-byte"}));
  EXPECT_NE(survey.warnings[0].text.find("misses 'COMM' 'ANNO' 'SSND'"), std::string::npos)
      << survey.warnings[0].text;
  EXPECT_EQ(survey.warnings[1].text.find("misses"), std::string::npos) << survey.warnings[1].text;
}

TEST(HeaderSurvey, WarningKindsHaveOneNameEach) {
  for (int k = 0; k < hvxhost::kWarningKinds; ++k) {
    // This relies on the kinds being numbered from 0 without a gap. Going to the name and back
    // also fails if two kinds share a name, as a name leads back to one kind only.
    const auto kind = static_cast<WarningKind>(k);
    EXPECT_EQ(hvxhost::WarningKindNamed(hvxhost::WarningKindName(kind)), kind) << k;
  }
  // An unknown name gives no kind, and not some default.
  EXPECT_FALSE(hvxhost::WarningKindNamed("no such kind"));
}

// Reads counted, and the bytes they deliver.
class CountingBuffer : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;
  int reads = 0;
  std::streamsize bytes = 0;

 protected:
  // Block reads of an istream come through here, so each call counts as one read. The bytes added
  // are those delivered, which at the end of the data can be fewer than asked for.
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    ++reads;
    const std::streamsize got = std::stringbuf::xsgetn(s, n);
    bytes += got;
    return got;
  }
};

TEST(HeaderSurvey, ALargeFileIsReadInFewBoundedReads) {
  // A megabyte of zeros before COMM, and a MARK chunk of a megabyte: the
  // zeros are read a block at a time, of MARK no more than a text's bound.
  Bytes marks = {0, 1, 0, 1, 0, 0, 0, 9, 1, 'm'};
  // One valid marker named "m", then zeros to fill the megabyte, so nearly all of the chunk is of
  // no use to a reader.
  marks.resize(1 << 20, 0);
  const Bytes file = AiffBuilder()
                         .Raw(Bytes(1 << 20, 0))
                         .Chunk("COMM", Comm())
                         .Chunk("MARK", marks)
                         .Chunk("SSND", Ssnd())
                         .Build();
  CountingBuffer buffer(std::string(file.begin(), file.end()));
  std::istream in(&buffer);
  const HeaderSurvey survey = hvxhost::SurveyHeader(in, file.size());
  EXPECT_EQ(Ids(survey.chunks), (std::vector<std::string>{"COMM", "MARK", "SSND"}));
  EXPECT_EQ(Kinds(survey), (std::vector<std::string>{"zero-run", "markers"}));
  // Two walks over the blocks of zeros, a few headers and 64 KiB of MARK.
  EXPECT_LT(buffer.reads, 100);
  // Allows the megabyte of zeros twice and 256 KiB for everything else. Reading the whole MARK
  // chunk even once would add a third megabyte and go over.
  EXPECT_LT(buffer.bytes, 2 * (1 << 20) + 4 * 65536);
}

}  // namespace
