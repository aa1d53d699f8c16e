// What mend says: every code it mends named in its help, a file that is no
// AIFF named as scan names it, -q listing only what went wrong, and the
// summary's words.
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"
#include "aiff/aiff_layout.h"
#include "aiff/big_endian.h"
#include "aiff/comm_chunk.h"
#include "tools/hvxhost/file/stored_formats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using fixtures::AiffBuilder;
using hvxtest::Hvxhost;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(MendWords, HelpNamesEveryCodeItMends) {
  const std::string help = Hvxhost({"mend", "--help"}).out;
  int mended = 0;
  for (const char* code : {"sowt", "42n1", "23ni", "twos", "in24", "in32", "raw ", "ulaw", "ULAW",
                           "alaw", "ALAW", "ima4", "FL32", "fl64", "FL64", "NONE", "fl32"}) {
    const fixtures::Bytes data =
        fixtures::CommData(1, 4, code == std::string("raw ") ? 8 : 16, 44100, code, "");
    fixtures::Bytes chunk = {'C', 'O', 'M', 'M', 0, 0, 0, static_cast<uint8_t>(data.size())};
    chunk.insert(chunk.end(), data.begin(), data.end());
    aiff::CommChunk comm{};
    ASSERT_EQ(
        aiff::DecodeComm(aiff::kAifc, chunk.data(), static_cast<uint32_t>(chunk.size()), comm),
        aiff::CommFault::None)
        << code;
    const auto plan = hvxhost::PlanSound(aiff::kAifc, comm);
    if (!plan || plan->mend == hvxhost::SoundMend::None) continue;
    ++mended;
    EXPECT_TRUE(Contains(help, "'" + std::string(code) + "'")) << code << "\n" << help;
  }
  EXPECT_GE(mended, 15);
}

// A library's sounds in other formats beside its AIFF files, and -q.
TEST(MendWords, QuietListsOnlyWhatWentWrongAndOtherFormatsAreNamed) {
  fixtures::TempDir dir;
  fs::create_directory(dir / "lib");
  fixtures::WriteFile(dir / "lib" / "a.aifc",
                      AiffBuilder("AIFC")
                          .Chunk("COMM", fixtures::CommData(1, 2, 16, 44100, "sowt", ""))
                          .Chunk("SSND", fixtures::SsndData({1, 0, 2, 0}))
                          .Build());
  fixtures::WriteFile(dir / "lib" / "wave.aif",
                      {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
  fixtures::WriteFile(dir / "lib" / "flac.aif", {'f', 'L', 'a', 'C', 0, 0, 0, 34});
  fixtures::WriteFile(dir / "lib" / "empty.aif", {});
  const auto run = Hvxhost({"mend", "-q", (dir / "lib").string(), "-o", (dir / "out").string()});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "wave.aif: not an AIFF file (RIFF/WAVE)")) << run.out;
  EXPECT_TRUE(Contains(run.out, "flac.aif: not an AIFF file (FLAC)")) << run.out;
  EXPECT_TRUE(Contains(run.out, "empty.aif: empty file")) << run.out;
  EXPECT_FALSE(Contains(run.out, "a.aifc")) << run.out;
  EXPECT_TRUE(fs::exists(dir / "out" / "a.aifc"));
  // Nothing failed, and the copy that was made is kept.
  EXPECT_TRUE(
      Contains(run.out, "4 files: 1 mended, 0 need nothing, 3 cannot be mended, 0 failed\n"))
      << run.out;
  EXPECT_FALSE(Contains(run.out, "nothing kept")) << run.out;
}

// A file cut short: the frame count, the FORM size and the SSND size are
// each set, and each is listed.
TEST(MendWords, EverySizeItSetsIsListed) {
  fixtures::TempDir dir;
  fixtures::Bytes file = AiffBuilder("AIFF")
                             .Chunk("COMM", fixtures::CommData(1, 100, 16, 44100, "", ""))
                             .Chunk("SSND", fixtures::SsndData(fixtures::Bytes(200, 1)))
                             .Build();
  file.resize(file.size() - 100);  // 50 of the 100 frames left
  fixtures::WriteFile(dir / "cut.aif", file);
  const auto run = Hvxhost({"mend", (dir / "cut.aif").string(), "-o", (dir / "out").string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "frame count 100 to 50")) << run.out;
  EXPECT_TRUE(Contains(run.out, "FORM size")) << run.out;
  EXPECT_TRUE(Contains(run.out, "size of 'SSND' at 38 from 208 to 108")) << run.out;
}

}  // namespace
