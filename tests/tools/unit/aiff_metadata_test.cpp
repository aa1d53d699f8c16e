/*
 * Feeds AIFF files built in memory to the metadata reader and checks what it decodes: the chunk
 * list, texts, comments, markers, instrument settings and ID3 position. One test takes a file with
 * a chunk of each supported sort, another takes damaged chunks and checks that the usable part is
 * kept and the loss is noted. A last test checks the conversion of AIFF time stamps to text.
 */
#include "tools/hvxhost/file/aiff_metadata.h"

#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/fixtures/tagged_aiff.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using fixtures::AiffBuilder;
using fixtures::Bytes;
using hvxhost::AiffMetadata;

AiffMetadata Read(const Bytes& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  return hvxhost::ReadAiffMetadata(in, bytes.size());
}

TEST(AiffMetadata, ReadsEveryChunkOfATaggedFile) {
  const AiffMetadata m = Read(fixtures::TaggedAiff());
  EXPECT_EQ(m.formType, "AIFF");
  // Offsets are those of the chunk headers, the first after the 12 bytes of FORM header. COMM
  // takes 8 + 18 bytes, so NAME stands at 38; NAME takes 8 + 11 and a pad byte, so AUTH stands at
  // 58.
  const std::vector<std::pair<std::string, uint64_t>> expected = {
      {"COMM", 12},  {"NAME", 38},  {"AUTH", 58},  {"(c) ", 76},  {"ANNO", 96}, {"ANNO", 114},
      {"COMT", 128}, {"MARK", 190}, {"INST", 228}, {"ID3 ", 256}, {"SSND", 274}};
  // An ASSERT and not an EXPECT, since the loop below indexes both lists by the same number.
  ASSERT_EQ(m.chunks.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(m.chunks[i].id, expected[i].first) << i;
    EXPECT_EQ(m.chunks[i].offset, expected[i].second) << i;
  }
  EXPECT_EQ(m.chunks[1].size, 11u);  // odd: the pad byte is not counted
  // The SSND size counts its 8 bytes of offset and block size before the 400 bytes of samples.
  EXPECT_EQ(m.chunks.back().size, 8u + 400u);

  // Every text chunk gives an entry in file order, so the two ANNO chunks are entries 3 and 4.
  ASSERT_EQ(m.texts.size(), 5u);
  EXPECT_EQ(m.texts[0].id, "NAME");
  EXPECT_EQ(m.texts[0].text, "Tagged tone");
  EXPECT_EQ(m.texts[2].id, "(c) ");
  EXPECT_EQ(m.texts[2].text, "2026 Example");
  EXPECT_EQ(m.texts[4].text, "second");

  ASSERT_EQ(m.comments.size(), 2u);
  EXPECT_EQ(m.comments[0].timeStamp, fixtures::kTaggedCommentTime);
  EXPECT_EQ(m.comments[0].marker, 0);
  EXPECT_EQ(m.comments[0].text, "recorded on a Tuesday");
  EXPECT_EQ(m.comments[1].marker, 2);
  EXPECT_EQ(m.comments[1].text, "loop ends here");

  ASSERT_EQ(m.markers.size(), 2u);
  EXPECT_EQ(m.markers[0].id, 1);
  EXPECT_EQ(m.markers[0].position, 10u);
  EXPECT_EQ(m.markers[0].name, "Start");
  EXPECT_EQ(m.markers[1].id, 2);
  EXPECT_EQ(m.markers[1].position, 90u);
  EXPECT_EQ(m.markers[1].name, "Loop end");

  ASSERT_TRUE(m.instrument);
  EXPECT_EQ(m.instrument->baseNote, 60);
  EXPECT_EQ(m.instrument->detune, -5);
  EXPECT_EQ(m.instrument->highNote, 127);
  EXPECT_EQ(m.instrument->lowVelocity, 1);
  EXPECT_EQ(m.instrument->gain, -3);
  EXPECT_EQ(m.instrument->sustainLoop.playMode, 1);
  EXPECT_EQ(m.instrument->sustainLoop.beginMarker, 1);
  EXPECT_EQ(m.instrument->sustainLoop.endMarker, 2);
  EXPECT_EQ(m.instrument->releaseLoop.playMode, 0);

  ASSERT_TRUE(m.id3);
  EXPECT_EQ(m.id3->offset, 256u);
  EXPECT_EQ(m.id3->size, 10u);
  EXPECT_TRUE(m.notes.empty());
}

TEST(AiffMetadata, BadInputIsNotedAndBounded) {
  Bytes shortMarks;
  fixtures::AppendBe16(shortMarks, 3);  // three announced, one present
  fixtures::AppendBe16(shortMarks, 7);
  fixtures::AppendBe32(shortMarks, 5);
  // The length byte says 9 but only 4 characters follow, so the marker is kept with the name
  // "Long".
  shortMarks.insert(shortMarks.end(), {9, 'L', 'o', 'n', 'g'});  // name runs past the chunk
  Bytes comments;
  fixtures::AppendBe16(comments, 1);
  fixtures::AppendBe32(comments, 0);
  fixtures::AppendBe16(comments, 0);
  // The comment announces 500 characters and 2 follow; the text is cut to "hi" and, as the count
  // of notes below shows, this gets no note of its own.
  fixtures::AppendBe16(comments, 500);  // longer than what follows
  comments.insert(comments.end(), {'h', 'i'});
  const Bytes bytes = AiffBuilder("AIFC")
                          .Chunk("MARK", shortMarks)
                          .Chunk("COMT", comments)
                          .Chunk("INST", Bytes(6, 0))
                          .RawChunk("SSND", 4000, Bytes(16, 0))
                          .Build();
  const AiffMetadata m = Read(bytes);
  EXPECT_EQ(m.formType, "AIFC");
  ASSERT_EQ(m.markers.size(), 1u);
  EXPECT_EQ(m.markers[0].name, "Long");
  ASSERT_EQ(m.comments.size(), 1u);
  EXPECT_EQ(m.comments[0].text, "hi");
  EXPECT_FALSE(m.instrument);
  ASSERT_EQ(m.chunks.size(), 4u);
  // The listed size is the one the chunk claims, not the 16 bytes that are there.
  EXPECT_EQ(m.chunks[3].size, 4000u);
  // One note for the two markers that are missing and one for the INST chunk, which at 6 bytes is
  // too short for the 20 an instrument takes and so leaves the instrument unset.
  ASSERT_EQ(m.notes.size(), 2u);
  EXPECT_NE(m.notes[0].find("1 of the 3 markers"), std::string::npos) << m.notes[0];
  EXPECT_NE(m.notes[1].find("INST is 6 bytes"), std::string::npos) << m.notes[1];
  // The SSND chunk that claims more than the file holds is the survey's
  // warning, told once, and no note of the metadata.
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  const hvxhost::HeaderSurvey survey = hvxhost::SurveyHeader(in, bytes.size());
  ASSERT_EQ(survey.warnings.size(), 1u);
  EXPECT_EQ(survey.warnings[0].kind, hvxhost::WarningKind::PastEnd);
  EXPECT_NE(survey.warnings[0].text.find("claims 4000 bytes, the file ends 16 bytes after"),
            std::string::npos)
      << survey.warnings[0].text;

  // Not a FORM file: nothing read.
  EXPECT_TRUE(Read(Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}).formType.empty());

  // Thousands of empty chunks: the list stops at its bound.
  AiffBuilder many("AIFF");
  // Ten chunks more than the bound. The list then holds the bound's number of chunks and one last
  // entry, "...", which tells that it was cut.
  for (size_t i = 0; i < hvxhost::kMaxListedChunks + 10; ++i) many.Chunk("FILL", {});
  const AiffMetadata crowded = Read(many.Build());
  EXPECT_EQ(crowded.chunks.size(), hvxhost::kMaxListedChunks + 1);
  EXPECT_EQ(crowded.chunks.back().id, "...");
}

// Seconds are counted from the start of 1904 in an unsigned 32-bit number. 2082844800 is 24107
// days of 86400 seconds, which leads to 1970; the largest value must still come out as a date in
// 2040 and not turn negative.
TEST(AiffMetadata, MacTimeStamps) {
  EXPECT_EQ(hvxhost::MacTimeStamp(0), "1904-01-01 00:00:00");
  EXPECT_EQ(hvxhost::MacTimeStamp(fixtures::kTaggedCommentTime), "2001-02-03 04:05:06");
  EXPECT_EQ(hvxhost::MacTimeStamp(2082844800u), "1970-01-01 00:00:00");
  EXPECT_EQ(hvxhost::MacTimeStamp(UINT32_MAX), "2040-02-06 06:28:15");
  EXPECT_EQ(hvxhost::MacTimeStamp(3029529600u - 86400u), "1999-12-31 00:00:00");
}

}  // namespace
