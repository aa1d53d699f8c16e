#include "tools/hvxhost/output_file.h"

#include "tests/fixtures/temp_files.h"
#include "tools/hvxhost/errors.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using hvxhost::OutputFile;

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

std::string Read(const std::filesystem::path& path) {
  const auto bytes = fixtures::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(OutputFile, CommitReplacesTheDestination) {
  fixtures::TempDir dir;
  Write(dir / "out.aif", "old");
  {
    OutputFile output(dir / "out.aif");
    EXPECT_EQ(output.temporary().parent_path(), dir.path());
    EXPECT_NE(output.temporary(), output.destination());
    Write(output.temporary(), "new");
    EXPECT_EQ(Read(dir / "out.aif"), "old");
    output.Commit();
  }
  EXPECT_EQ(Read(dir / "out.aif"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(OutputFile, WithoutCommitTheTemporaryGoesAndTheDestinationStays) {
  fixtures::TempDir dir;
  Write(dir / "out.aif", "old");
  {
    OutputFile output(dir / "out.aif");
    Write(output.temporary(), "partial");
  }
  EXPECT_EQ(Read(dir / "out.aif"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(OutputFile, AFolderIsNoDestination) {
  fixtures::TempDir dir;
  EXPECT_THROW(OutputFile{dir.path()}, hvxhost::Failure);
}

}  // namespace
