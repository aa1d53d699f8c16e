// A mend's plan, copy and chunk check from a survey, in process: one small
// file for each rule of the plan (each refusal, each step, each flaw that
// needs nothing), survey shapes no file on disk would hold, copies tampered
// with after writing that the check must reject, and chunks far larger than
// any real one read no further than a mend needs.
#include "tools/hvxhost/mend/mend_plan.h"

#include "tests/fixtures/aiff_builder.h"
#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "tools/hvxhost/cli/errors.h"
#include "tools/hvxhost/file/header_survey.h"
#include "tools/hvxhost/mend/mend_check.h"
#include "tools/hvxhost/mend/mend_write.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using fixtures::AiffBuilder;
using fixtures::Bytes;
using fixtures::CommData;
using fixtures::SsndData;

struct Planned {
  hvxhost::MendPlan plan;
  std::vector<std::string> kinds;  // of its steps, in order
};

Planned Plan(const Bytes& file, const hvxhost::MendOptions& options = {}) {
  std::istringstream in(std::string(file.begin(), file.end()));
  Planned planned{hvxhost::PlanMend(hvxhost::SurveyHeader(in, file.size()), in, options), {}};
  for (const auto& step : planned.plan.steps) planned.kinds.push_back(step.kind);
  return planned;
}

Bytes Frames(size_t count) { return Bytes(count * 2, 0x21); }  // 16-bit mono

Bytes Plain(uint32_t commFrames, const Bytes& samples) {
  return AiffBuilder()
      .Chunk("COMM", CommData(1, commFrames, 16, 8000))
      .Chunk("SSND", SsndData(samples))
      .Build();
}

Bytes Sowt(uint32_t commFrames, const Bytes& samples) {
  return AiffBuilder("AIFC")
      .Chunk("COMM", CommData(1, commFrames, 16, 8000, "sowt", ""))
      .Chunk("SSND", SsndData(samples))
      .Build();
}

Bytes Appended(Bytes bytes, const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

Bytes WithFormSize(Bytes bytes, uint32_t size) {
  for (size_t i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  return bytes;
}

const std::string kSowt = "'sowt' little-endian to big-endian";

// Each rule of the plan, on the smallest file that shows it: why it cannot
// be mended, or the steps and the copy's frame count.
TEST(MendPlan, EachRuleOnItsOwnFile) {
  const Bytes comm4 = CommData(1, 4, 16, 8000);
  const Bytes sowt4 = CommData(1, 4, 16, 8000, "sowt", "");
  const Bytes mark = {0, 1, 0, 1, 0, 0, 0, 9, 1, 'm'};  // one marker at frame 9
  const Bytes ima = CommData(1, 2, 16, 8000, "ima4", "");
  struct Case {
    const char* name;
    Bytes file;
    const char* cannot;  // a part of the reason; empty where it can be mended
    std::vector<std::string> kinds;
    uint64_t frames;
  };
  const std::vector<Case> cases = {
      // Refusals.
      {"no FORM",
       Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'},
       "not an AIFF file",
       {},
       0},
      {"no COMM", AiffBuilder().Chunk("SSND", SsndData(Frames(4))).Build(), "no COMM chunk", {}, 0},
      {"no SSND", AiffBuilder().Chunk("COMM", comm4).Build(), "no sound data", {}, 0},
      {"no SSND, no frames",
       AiffBuilder("AIFC").Chunk("COMM", CommData(1, 0, 16, 8000, "ULAW", "")).Build(),
       "no sound data",
       {},
       0},
      {"a COMM too short",
       AiffBuilder().Chunk("COMM", Bytes(10, 0)).Chunk("SSND", SsndData(Frames(4))).Build(),
       "COMM",
       {},
       0},
      {"bytes that are no chunk",
       AiffBuilder()
           .Chunk("COMM", comm4)
           .Chunk("SSND", SsndData(Frames(4)))
           .Raw({1, 2, 3, 4, 5, 6, 7, 8, 9})
           .Build(),
       "9 bytes at",
       {},
       0},
      {"MACE",
       AiffBuilder("AIFC")
           .Chunk("COMM", CommData(1, 6, 8, 8000, "MAC3", ""))
           .Chunk("SSND", SsndData(Bytes(2, 0)))
           .Build(),
       "nothing here decodes it",
       {},
       0},
      {"fl64, not narrowed",
       AiffBuilder("AIFC")
           .Chunk("COMM", CommData(1, 1, 64, 8000, "fl64", ""))
           .Chunk("SSND", SsndData(Bytes(8, 0)))
           .Build(),
       "--lossy-fl64-to-fl32",
       {},
       0},
      {"no whole frame", Sowt(4, {1}), "no whole frame of the 4", {}, 0},
      {"a second COMM that differs",
       AiffBuilder("AIFC")
           .Chunk("COMM", sowt4)
           .Chunk("SSND", SsndData(Frames(4)))
           .Chunk("COMM", CommData(1, 5, 16, 8000, "sowt", ""))
           .Build(),
       "two 'COMM' chunks that disagree",
       {},
       0},
      {"a second COMM, a shorter prefix of the first",
       AiffBuilder("AIFC")
           .Chunk("COMM", sowt4)
           .Chunk("SSND", SsndData(Frames(4)))
           .Chunk("COMM", Bytes(sowt4.begin(), sowt4.begin() + 22))
           .Build(),
       "two 'COMM' chunks that disagree",
       {},
       0},
      {"a second SSND, a shorter prefix of the first",
       AiffBuilder("AIFC")
           .Chunk("COMM", sowt4)
           .Chunk("SSND", SsndData(Frames(4)))
           .Chunk("SSND", SsndData(Frames(3)))
           .Build(),
       "two 'SSND' chunks that disagree",
       {},
       0},
      // The steps, each on its own but for what it comes with.
      {"sowt", Sowt(4, Frames(4)), "", {kSowt}, 4},
      {"fewer frames than COMM says", Sowt(4, Frames(3)), "", {kSowt, "frame count"}, 3},
      // Bytes after the COMM's frames are filler: never frames of the copy.
      {"more frames than COMM says", Sowt(3, Frames(4)), "", {kSowt, "chunk sizes"}, 3},
      {"a missing pad byte",
       AiffBuilder()
           .RawChunk("NAME", 3, {'o', 'd', 'd'})
           .Chunk("COMM", comm4)
           .Chunk("SSND", SsndData(Frames(4)))
           .Build(),
       "",
       {"pad bytes"},
       4},
      {"a chunk past the end",
       AiffBuilder()
           .Chunk("COMM", comm4)
           .Chunk("SSND", SsndData(Frames(4)))
           .RawChunk("ID3 ", 100, {'I', 'D', '3'})
           .Build(),
       "",
       {"chunk sizes"},
       4},
      {"markers past the end",
       AiffBuilder()
           .Chunk("COMM", comm4)
           .Chunk("MARK", mark)
           .Chunk("SSND", SsndData(Frames(4)))
           .Build(),
       "",
       {"markers"},
       4},
      {"FORM size", WithFormSize(Plain(4, Frames(4)), 1000), "", {"FORM size"}, 4},
      // A FORM size that ends the FORM where the COMM does: the SSND after it
      // is the FORM's, not bytes after it.
      {"FORM size ending before the SSND",
       WithFormSize(Plain(4, Frames(4)), 4 + 8 + 18),
       "",
       {"FORM size"},
       4},
      {"SSND offset with a step",
       AiffBuilder("AIFC").Chunk("COMM", sowt4).Chunk("SSND", SsndData(Frames(4), 2)).Build(),
       "",
       {kSowt, "SSND offset"},
       4},
      {"a second COMM, the same",
       AiffBuilder()
           .Chunk("COMM", comm4)
           .Chunk("SSND", SsndData(Frames(4)))
           .Chunk("COMM", comm4)
           .Build(),
       "",
       {"second chunk left out"},
       4},
      {"bytes after the FORM with a step",
       Appended(Sowt(4, Frames(4)), Bytes(10, 'z')),
       "",
       {kSowt, "bytes after the FORM"},
       4},
      // IMA ADPCM: the frame count counts packets; a cut last one is left out.
      {"ima4",
       AiffBuilder("AIFC").Chunk("COMM", ima).Chunk("SSND", SsndData(Bytes(68, 0))).Build(),
       "",
       {"'ima4' IMA ADPCM to 16-bit"},
       128},
      {"ima4 cut",
       AiffBuilder("AIFC").Chunk("COMM", ima).Chunk("SSND", SsndData(Bytes(50, 0))).Build(),
       "",
       {"'ima4' IMA ADPCM to 16-bit", "cut packet", "chunk sizes"},
       64},
      // Flaws that need nothing: the host imports the file as it is.
      {"clean", Plain(4, Frames(4)), "", {}, 4},
      {"filler after the frames (9 frames, 6 bytes more)", Plain(9, Frames(12)), "", {}, 9},
      {"an SSND offset alone",
       AiffBuilder().Chunk("COMM", comm4).Chunk("SSND", SsndData(Frames(4), 2)).Build(),
       "",
       {},
       4},
      {"the last chunk's missing pad byte",
       AiffBuilder()
           .Chunk("COMM", comm4)
           .Chunk("SSND", SsndData(Frames(4)))
           .RawChunk("NAME", 3, {'o', 'd', 'd'})
           .Build(),
       "",
       {},
       4},
      {"bytes after the FORM alone", Appended(Plain(4, Frames(4)), Bytes(10, 'z')), "", {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Planned planned = Plan(c.file);
    if (*c.cannot != '\0') {
      EXPECT_NE(planned.plan.cannot.find(c.cannot), std::string::npos) << planned.plan.cannot;
      EXPECT_TRUE(planned.kinds.empty());
      continue;
    }
    EXPECT_EQ(planned.plan.cannot, "");
    EXPECT_EQ(planned.kinds, c.kinds);
    EXPECT_EQ(planned.plan.frames, c.frames);
  }
}

// Shapes no small file holds, built in memory: a copy that would pass the
// 4 GiB of an AIFF file.
TEST(MendPlan, ACopyPastFourGibibytesIsRefused) {
  hvxhost::HeaderSurvey survey;
  survey.aiff = true;
  survey.formType = aiff::kAifc;
  const auto chunk = [](uint32_t id, uint64_t offset, uint32_t size) {
    hvxhost::SurveyChunk made;
    made.id = id;
    made.offset = offset;
    made.ckSize = size;
    made.held = size;
    return made;
  };
  survey.chunks = {chunk(aiff::kComm, 12, 24), chunk(aiff::kSsnd, 44, 0xFFFFFF00u)};
  survey.comm = 0;
  survey.ssnd = 1;
  survey.common.numChannels = 1;
  survey.common.sampleSize = 8;
  survey.common.compression = aiff::Compression::Unsupported;
  survey.common.compressionType = aiff::FourCC("ulaw");
  survey.common.numSampleFrames = 0xFFFFFF00u - 8;
  survey.soundStart = 60;
  survey.soundBytes = survey.common.numSampleFrames;
  survey.fileSize = survey.soundStart + survey.soundBytes;
  survey.formSize = static_cast<uint32_t>(survey.fileSize - 8);
  std::istringstream none;
  const hvxhost::MendPlan wide = hvxhost::PlanMend(survey, none, {});
  EXPECT_NE(wide.cannot.find("4 GiB"), std::string::npos) << wide.cannot;
  // The same at a size that fits.
  survey.common.numSampleFrames = 1000;
  survey.soundBytes = 1000;
  survey.chunks[1].ckSize = 1008;
  survey.chunks[1].held = 1008;
  survey.fileSize = survey.soundStart + survey.soundBytes;
  survey.formSize = static_cast<uint32_t>(survey.fileSize - 8);
  EXPECT_EQ(hvxhost::PlanMend(survey, none, {}).cannot, "");
  // A source past 4 GiB itself: 5 GiB after its FORM chunk, kept in the copy.
  survey.afterForm = uint64_t{5} << 30;
  survey.fileSize += survey.afterForm;
  EXPECT_NE(hvxhost::PlanMend(survey, none, {}).cannot.find("4 GiB"), std::string::npos);
}

// A marker after one whose name has an even length is found where it is.
TEST(MendPlan, MarkersAfterAnEvenNameAreMoved) {
  // Two markers: "ab" at frame 1 (count byte, 2 letters, a pad byte), then
  // "c" at frame 9, past the end of 4 frames.
  Bytes marks = {0, 2, 0, 1, 0, 0, 0, 1, 2, 'a', 'b', 0, 0, 2, 0, 0, 0, 9, 1, 'c'};
  EXPECT_EQ(hvxhost::ClampMarkers(marks, 4), 1);
  EXPECT_EQ(marks[7], 1);
  EXPECT_EQ(marks[17], 4);
}

// A good copy passes the chunk check; each way of tampering with it after
// writing does not.
TEST(MendPlan, TamperedCopiesFailTheChunkCheck) {
  const Bytes mark = {0, 1, 0, 1, 0, 0, 0, 9, 2, 'm', 'k', 0};
  const Bytes file = AiffBuilder("AIFC")
                         .Chunk("NAME", {'k', 'i', 'c', 'k'})
                         .Chunk("COMM", CommData(1, 4, 16, 8000, "sowt", ""))
                         .Chunk("MARK", mark)
                         .Chunk("SSND", SsndData(Frames(4)))
                         .Chunk("APPL", {'a', 'p', 'p', 'l', 7})
                         .Build();
  std::istringstream source(std::string(file.begin(), file.end()));
  const hvxhost::MendPlan plan =
      hvxhost::PlanMend(hvxhost::SurveyHeader(source, file.size()), source, {});
  ASSERT_EQ(plan.cannot, "");
  ASSERT_TRUE(plan.clampMarkers);
  std::stringstream written;
  hvxhost::WriteMend(source, plan, written);
  const std::string good = written.str();
  const auto check = [&](std::string copy) {
    std::stringstream in(copy);
    const hvxhost::HeaderSurvey made = hvxhost::SurveyHeader(in, copy.size());
    return hvxhost::CompareChunks(source, plan, in, made);
  };
  ASSERT_EQ(check(good), "");

  const auto at = [&](const std::string& id) { return good.find(id); };
  const auto formSized = [](std::string copy) {
    const auto size = static_cast<uint32_t>(copy.size() - 8);
    for (size_t i = 0; i < 4; ++i) copy[4 + i] = static_cast<char>(size >> (24 - 8 * i));
    return copy;
  };
  struct Tamper {
    const char* name;
    std::string copy;
  };
  std::vector<Tamper> tampers;
  std::string byte = good;
  byte[at("NAME") + 9] ^= 1;
  tampers.push_back({"a byte of NAME", byte});
  std::string appl = good;
  appl[at("APPL") + 12] ^= 1;
  tampers.push_back({"the last byte of APPL", appl});
  std::string size = good;
  size[at("APPL") + 7] = 6;  // its pad byte taken in
  tampers.push_back({"a chunk size", size});
  std::string walk = good;
  walk[at("NAME") + 7] = 2;  // NAME 2 bytes, its other 2 read as no chunk
  tampers.push_back({"a chunk size the walk goes on from", walk});
  tampers.push_back({"a chunk more", formSized(good + "xtra" + std::string("\0\0\0\2ab", 6))});
  tampers.push_back({"a chunk less", formSized(good.substr(0, at("APPL")))});
  std::string id = good;
  id[at("NAME") + 3] = 'F';
  tampers.push_back({"a chunk's id", id});
  tampers.push_back(
      {"the FORM size", formSized(good + std::string(2, '\0')).substr(0, good.size())});
  std::string moved = good;
  moved[at("MARK") + 15] = 3;  // the marker at frame 3, not at the end (4)
  tampers.push_back({"a marker's position", moved});
  std::string name = good;
  name[at("MARK") + 18] = 'n';
  tampers.push_back({"a marker's name", name});
  for (const Tamper& t : tampers) {
    SCOPED_TRACE(t.name);
    EXPECT_NE(check(t.copy), "");
  }
}

// Bytes after a right FORM chunk: kept after the copy's byte for byte, and
// a copy without them, or with others, fails the check.
TEST(MendPlan, BytesAfterTheFormAreKeptAndChecked) {
  const Bytes junk(10, 'z');
  const Bytes file = Appended(Sowt(4, Frames(4)), junk);
  std::istringstream source(std::string(file.begin(), file.end()));
  const hvxhost::MendPlan plan =
      hvxhost::PlanMend(hvxhost::SurveyHeader(source, file.size()), source, {});
  ASSERT_EQ(plan.cannot, "");
  std::stringstream written;
  hvxhost::WriteMend(source, plan, written);
  const std::string good = written.str();
  ASSERT_EQ(good.substr(good.size() - 10), std::string(10, 'z'));
  EXPECT_EQ(aiff::be32(reinterpret_cast<const uint8_t*>(good.data()) + 4), good.size() - 18);
  const auto check = [&](const std::string& copy, uint64_t after) {
    std::stringstream in(copy);
    const hvxhost::HeaderSurvey made = hvxhost::SurveyHeader(in, copy.size() - after);
    return hvxhost::CompareChunks(source, plan, in, made);
  };
  EXPECT_EQ(check(good, 10), "");
  std::string other = good;
  other.back() = 'y';
  EXPECT_NE(check(other, 10), "");
  EXPECT_NE(check(good.substr(0, good.size() - 10), 0), "");
}

// The source shorter when copied than when surveyed: the copy fails, never
// filled with zeros.
TEST(MendPlan, AShortReadMidCopyFails) {
  const Bytes file = Sowt(4, Frames(4));
  std::istringstream surveyed(std::string(file.begin(), file.end()));
  const hvxhost::MendPlan plan =
      hvxhost::PlanMend(hvxhost::SurveyHeader(surveyed, file.size()), surveyed, {});
  ASSERT_EQ(plan.cannot, "");
  std::istringstream cut(std::string(file.begin(), file.end() - 3));
  std::stringstream copy;
  EXPECT_THROW(hvxhost::WriteMend(cut, plan, copy), hvxhost::Failure);
}

// The bytes the reads of a stream deliver, counted.
class CountingBuffer : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;
  std::streamsize bytes = 0;

 protected:
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    const std::streamsize got = std::stringbuf::xsgetn(s, n);
    bytes += got;
    return got;
  }
};

TEST(MendPlan, ALargeMarkChunkIsNotReadWhole) {
  // One marker past the last of 4 frames, then a megabyte the walk of the
  // markers never reaches.
  Bytes marks = {0, 1, 0, 1, 0, 0, 0, 9, 1, 'm'};
  marks.resize(1 << 20, 7);
  const Bytes file = AiffBuilder()
                         .Chunk("COMM", fixtures::CommData(1, 4, 16, 8000))
                         .Chunk("MARK", marks)
                         .Chunk("SSND", fixtures::SsndData(Bytes(8, 1)))
                         .Build();
  CountingBuffer buffer(std::string(file.begin(), file.end()));
  std::istream in(&buffer);
  const hvxhost::HeaderSurvey survey = hvxhost::SurveyHeader(in, file.size());
  const hvxhost::MendPlan plan = hvxhost::PlanMend(survey, in, hvxhost::MendOptions{});
  ASSERT_TRUE(plan.cannot.empty()) << plan.cannot;
  EXPECT_TRUE(plan.clampMarkers);
  EXPECT_LT(buffer.bytes, 4 * 65536);

  std::stringstream copy;
  hvxhost::WriteMend(in, plan, copy);
  const std::string made = copy.str();
  // The copy's MARK: the marker at frame 4 now, every later byte the source's.
  const size_t mark = made.find("MARK");
  ASSERT_NE(mark, std::string::npos);
  const std::string data = made.substr(mark + 8, marks.size());
  EXPECT_EQ(static_cast<uint8_t>(data[7]), 4);
  EXPECT_EQ(data.substr(10), std::string(marks.begin() + 10, marks.end()));
}

}  // namespace
