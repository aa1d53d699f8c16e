// A mend's plan and copy from a survey, in process: a MARK chunk far larger
// than any real one has its markers moved by reading no more of it than the
// survey walks, and the rest copied as it is.
#include "tools/hvxhost/mend/mend_plan.h"

#include "tests/fixtures/aiff_builder.h"
#include "tools/hvxhost/file/header_survey.h"
#include "tools/hvxhost/mend/mend_write.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using fixtures::AiffBuilder;
using fixtures::Bytes;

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
