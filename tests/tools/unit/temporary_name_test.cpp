/*
 * Checks the names given to unfinished output files, from making one to clearing it away.
 * TemporaryNameFor puts a dot before the target's name and a marker with a tag after it, in the
 * same folder; IsTemporaryName must know such a name again, and RemoveTemporariesOf must delete
 * those of one target, whatever their tag. A file of the user's must never pass for a temporary
 * one.
 */
#include "tools/hvxhost/output/temporary_name.h"

#include "tests/fixtures/temp_files.h"
#include "tools/hvxhost/text/path_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hvxhost::IsTemporaryName;
using hvxhost::TemporaryNameFor;

constexpr const char* kTag = "0123456789abcdef";

TEST(TemporaryName, NamesItsFileAndIsKnownAgain) {
  const fs::path name = TemporaryNameFor(fs::path("lib") / "Kick 1.aif", kTag);
  EXPECT_EQ(name, fs::path("lib") / ".Kick 1.aif.hvxhost-unfinished-0123456789abcdef");
  EXPECT_TRUE(IsTemporaryName(name));
  // Near misses: plain and hidden names, the older form with a letter among its digits or with no
  // digits, and the marker without the leading dot.
  for (const char* other : {"Kick 1.aif", ".hidden.aif", ".hvxhost-12a.tmp", ".hvxhost-.tmp",
                            "x.hvxhost-unfinished-1"}) {
    EXPECT_FALSE(IsTemporaryName(other)) << other;
  }
  EXPECT_TRUE(IsTemporaryName(".hvxhost-123456.tmp"));  // as older versions named them
}

// A name near the limit is cut to fit 255 units, never inside a character.
TEST(TemporaryName, ALongNameIsCutAtACharacter) {
  // The loop stops at 1 + 125 * 2 = 251 bytes, and ".aif" makes 255. The dot, marker and tag add
  // 37 more, 292 in all where names are counted in bytes, so the name has to be cut.
  std::string longName = "x";
  while (longName.size() < 250) longName += "\xC3\xA9";  // é, two bytes in UTF-8
  const fs::path target = fs::u8path(longName + ".aif");
  const fs::path name = TemporaryNameFor(target, kTag);
  EXPECT_LE(name.filename().native().size(), 255u);
  EXPECT_TRUE(IsTemporaryName(name));
#ifndef _WIN32
  EXPECT_TRUE(hvxhost::IsUtf8(name.filename().native())) << name;
#endif
}

TEST(TemporaryName, TheTemporariesOfAFileAreRemovedAndNothingElse) {
  fixtures::TempDir dir;
  const fs::path target = dir / "kick.aif";
  // Two tags for the same target, then a temporary of kick.aiff, whose name begins with the
  // target's: matching by a bare prefix would delete it as well.
  for (const fs::path& path :
       {TemporaryNameFor(target, kTag), TemporaryNameFor(target, "fedcba9876543210"),
        TemporaryNameFor(dir / "kick.aiff", kTag), target}) {
    fixtures::WriteFile(path, {1});
  }
  hvxhost::RemoveTemporariesOf(target);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().string());
  }
  // A directory is iterated in no set order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".kick.aiff.hvxhost-unfinished-0123456789abcdef",
                                            "kick.aif"}));
}

}  // namespace
