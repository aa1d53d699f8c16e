// Where mend's copies go, on each platform (on Windows under Wine): a file
// replaced in place by its checked copy, and two sources whose copies'
// names differ only in case, which a file system that folds case takes for
// one place.
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/temp_files.h"
#include "tests/tools/run/run_process.h"
#include "tools/hvxhost/platform/name_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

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

// For as long as it lives, each hvxhost started waits before it puts a copy
// in place, until its file in `folder` is removed.
class PauseBeforeReplace {
 public:
  explicit PauseBeforeReplace(const fs::path& folder) { Set(folder.string()); }
  ~PauseBeforeReplace() { Set(""); }
  PauseBeforeReplace(const PauseBeforeReplace&) = delete;
  PauseBeforeReplace& operator=(const PauseBeforeReplace&) = delete;

 private:
  static void Set(const std::string& value) {
#ifdef _WIN32
    _putenv_s("HVXHOST_TEST_PAUSE_BEFORE_REPLACE", value.c_str());
#else
    setenv("HVXHOST_TEST_PAUSE_BEFORE_REPLACE", value.c_str(), 1);
#endif
  }
};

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
    EXPECT_TRUE(Contains(run.out,
                         "2 files: 1 mended, 0 need nothing, 0 cannot be mended, 1 not written "
                         "(its place is taken), 0 failed\n"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "the file system takes the two names for one")) << run.out;
    // The copy kept is the first source's.
    const Bytes kept = fixtures::ReadFile(dir / "out" / "Kick.aifc");
    EXPECT_EQ(Bytes(kept.end() - 4, kept.end()), (Bytes{0, 1, 0, 2}));
  } else {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "2 files: 2 mended")) << run.out;
  }
}

// Another name for the file (a hard link): left as it is unless forced.
TEST(MendPlace, AFileWithTwoNamesIsReplacedOnlyWhenForced) {
  fixtures::TempDir dir;
  fixtures::WriteFile(dir / "take.aifc", ToMend(1));
  fs::create_hard_link(dir / "take.aifc", dir / "other.aifc");
  const Bytes original = fixtures::ReadFile(dir / "take.aifc");
  const auto refused = hvxtest::RunHvxhost({"mend", "--in-place", (dir / "take.aifc").string()});
  EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
  EXPECT_TRUE(Contains(refused.out, "has 2 names (hard links)")) << refused.out;
  EXPECT_EQ(fixtures::ReadFile(dir / "take.aifc"), original);
  const auto forced =
      hvxtest::RunHvxhost({"mend", "--in-place", "--force", (dir / "take.aifc").string()});
  EXPECT_EQ(forced.status, 0) << forced.out << forced.err;
  EXPECT_NE(fixtures::ReadFile(dir / "take.aifc"), original);
  EXPECT_EQ(fixtures::ReadFile(dir / "other.aifc"), original);
}

// A copy that would go onto a file the run reads through another name (a
// hard link in a folder it mends): not written, --force or not, whatever the
// names say.
TEST(MendPlace, NoCopyGoesOntoAnotherSourceOfTheRun) {
  fixtures::TempDir dir;
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "linked");
  fs::create_directories(dir / "other");
  fixtures::WriteFile(dir / "out" / "a.aifc", ToMend(1));
  fs::create_hard_link(dir / "out" / "a.aifc", dir / "linked" / "b.aifc");
  fixtures::WriteFile(dir / "other" / "a.aifc", ToMend(7));
  const auto run = hvxtest::RunHvxhost({"mend", "--force", (dir / "other").string(),
                                        (dir / "linked").string(), "-o", (dir / "out").string()});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "which is a file this run mends")) << run.out;
  EXPECT_EQ(fixtures::ReadFile(dir / "out" / "a.aifc"), ToMend(1));
}

// A file saved over (a new file renamed onto its name) while it is mended:
// the new content stays.
TEST(MendPlace, AFileSavedOverWhileItIsMendedIsNotReplaced) {
  fixtures::TempDir dir;
  const fs::path file = dir / "take.aifc";
  fixtures::WriteFile(file, ToMend(1));
  fs::create_directory(dir / "pauses");
  const PauseBeforeReplace pause(dir / "pauses");
  auto running = std::async(std::launch::async, [&] {
    return hvxtest::RunHvxhost({"mend", "--in-place", file.string()});
  });
  fs::path paused;
  for (int tries = 0; tries < 3000 && paused.empty(); ++tries) {
    for (const auto& entry : fs::directory_iterator(dir / "pauses")) {
      if (entry.path().extension() == ".paused") paused = entry.path();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(paused.empty());
  fixtures::WriteFile(dir / "saved.aifc", ToMend(9));
  fs::rename(dir / "saved.aifc", file);
  fs::remove(paused);
  const auto run = running.get();
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "changed while it was mended")) << run.out;
  EXPECT_EQ(fixtures::ReadFile(file), ToMend(9));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"pauses", "take.aifc"}));
}

}  // namespace
