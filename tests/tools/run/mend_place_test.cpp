// Where mend's copies go, on each platform (on Windows under Wine): a file
// replaced in place by its checked copy, and two sources whose copies'
// names differ only in case, which a file system that folds case takes for
// one place.
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/temp_files.h"
#include "tests/tools/run/run_process.h"
#include "tools/hvxhost/platform/name_case.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = std::filesystem;
using fixtures::AiffBuilder;
using fixtures::Bytes;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

Bytes ToMend(uint8_t seed) {
  return AiffBuilder("AIFC")
      .Chunk("COMM", fixtures::CommData(1, 2, 16, 44100, "sowt", ""))
      .Chunk("SSND", fixtures::SsndData({seed, 0, 2, 0}))
      .Build();
}

TEST(MendPlace, InPlaceReplacesTheFileWithItsCopy) {
  fixtures::TempDir dir;
  const fs::path file = dir / "take.aifc";
  fixtures::WriteFile(file, ToMend(1));
  const auto run = hvxtest::RunHvxhost({"mend", "--in-place", "-j", "1", file.string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "1 file: 1 mended")) << run.out;
  const Bytes mended = fixtures::ReadFile(file);
  // Big-endian now: the first sample's bytes turned.
  ASSERT_GE(mended.size(), 4u);
  EXPECT_EQ(Bytes(mended.end() - 4, mended.end()), (Bytes{0, 1, 0, 2}));
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) entries += entry.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1u);
}

TEST(MendPlace, CopiesWhoseNamesDifferInCaseAreOnePlaceWhereTheFileSystemFoldsCase) {
  fixtures::TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  fs::create_directories(dir / "out");
  fixtures::WriteFile(dir / "a" / "Kick.aifc", ToMend(1));
  fixtures::WriteFile(dir / "b" / "kick.aifc", ToMend(7));
  const auto run =
      hvxtest::RunHvxhost({"mend", (dir / "a" / "Kick.aifc").string(),
                           (dir / "b" / "kick.aifc").string(), "-o", (dir / "out").string()});
  if (hvxhost::FoldsCase(dir / "out")) {
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "2 files: 1 mended, 0 need nothing, 1 cannot")) << run.out;
    EXPECT_TRUE(Contains(run.out, "the file system takes the two names for one")) << run.out;
    // The copy kept is the first source's.
    const Bytes kept = fixtures::ReadFile(dir / "out" / "Kick.aifc");
    EXPECT_EQ(Bytes(kept.end() - 4, kept.end()), (Bytes{0, 1, 0, 2}));
  } else {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "2 files: 2 mended")) << run.out;
  }
}

}  // namespace
