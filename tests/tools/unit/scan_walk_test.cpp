/*
 * Builds small folder trees and compares what CollectScanEntries lists for them, in order, with
 * what it only counts. The roots go in as a list; entries come back with a path and, where a file
 * could not be taken, a problem text, while files that are not AIFF and links to folders end up in
 * WalkCounts. Names turns the entries into short strings, so that one comparison covers order,
 * path and problem together. The tests with links, pipes and permissions need POSIX calls and are
 * left out on Windows.
 */
#include "tools/hvxhost/batch/folder_walk.h"

#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/temp_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::TempDir;
using fixtures::WriteFile;
using hvxhost::CollectScanEntries;
using hvxhost::ScanEntry;
using hvxhost::WalkCounts;

const Bytes kAiff = fixtures::SimpleAiff(1, 16, 8000, Bytes(8, 0));
const Bytes kAifc = fixtures::SimpleAiff(1, 16, 8000, Bytes(8, 0), "NONE");
// A RIFF header of 12 bytes whose size, 4, covers just the form type WAVE: enough to tell by its
// header that it is no AIFF file.
const Bytes kWave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};

// Paths are given relative to the base with forward slashes, so the expected lists hold on each
// platform. A problem follows in brackets, as in "pipe.aif [not a regular file]".
std::vector<std::string> Names(const std::vector<ScanEntry>& entries, const fs::path& base) {
  std::vector<std::string> names;
  for (const ScanEntry& entry : entries) {
    names.push_back(entry.path.lexically_relative(base).generic_string() +
                    (entry.problem.empty() ? "" : " [" + entry.problem + "]"));
  }
  return names;
}

TEST(ScanWalk, FindsByNameAndByHeaderInNameOrder) {
  TempDir dir;
  WriteFile(dir / "b.AIFF", kAiff);
  WriteFile(dir / "a.aif", kAiff);
  WriteFile(dir / "empty.aifc", {});  // listed by its name; the plug-in says what it is
  WriteFile(dir / "misnamed.wav", kAifc);
  WriteFile(dir / "real.wav", kWave);
  WriteFile(dir / "notes.txt", {'h', 'i'});
  fs::create_directories(dir / "sub" / "deeper");
  WriteFile(dir / "sub" / "deeper" / "c.aifc", kAifc);
  WriteFile(dir / "sub" / "noextension", kAiff);
  WriteFile(dir / "sub" / "short", {'F', 'O', 'R', 'M'});

  WalkCounts counts;
  const auto entries = CollectScanEntries({dir.path()}, counts);
  EXPECT_EQ(Names(entries, dir.path()),
            (std::vector<std::string>{"a.aif", "b.AIFF", "empty.aifc", "misnamed.wav",
                                      "sub/deeper/c.aifc", "sub/noextension"}));
  // These are real.wav, notes.txt and sub/short, which has FORM but ends before a form type.
  EXPECT_EQ(counts.otherFiles, 3u);

  // Named on the command line, any file is scanned, in the order given.
  WalkCounts named;
  EXPECT_EQ(Names(CollectScanEntries({dir / "real.wav", dir / "a.aif"}, named), dir.path()),
            (std::vector<std::string>{"real.wav", "a.aif"}));
}

// Whatever the order, a folder inside a named folder, or a file inside one,
// named too is listed once, and is no link to a folder.
TEST(ScanWalk, WhatIsNamedInsideANamedFolderIsListedOnce) {
  TempDir dir;
  WriteFile(dir / "a.aif", kAiff);
  fs::create_directories(dir / "sub");
  WriteFile(dir / "sub" / "b.aif", kAiff);
  const fs::path sub = dir / "sub";
  const fs::path b = dir / "sub" / "b.aif";
  // The last order names b twice and sub between them, but never the folder above, so a.aif is out
  // of its reach.
  const std::vector<std::vector<fs::path>> orders = {
      {dir.path(), sub}, {sub, dir.path()}, {dir.path(), b}, {b, dir.path()}, {b, sub, b}};
  for (const auto& roots : orders) {
    WalkCounts counts;
    std::vector<std::string> names = Names(CollectScanEntries(roots, counts), dir.path());
    // The order of the list follows the order of the roots, which changes here; sorting leaves
    // just the question of what is listed and how often.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = roots.size() == 3
                                                  ? std::vector<std::string>{"sub/b.aif"}
                                                  : std::vector<std::string>{"a.aif", "sub/b.aif"};
    EXPECT_EQ(names, expected) << roots.front() << " first";
    EXPECT_EQ(counts.folderLinks, 0u) << roots.front() << " first";
  }
}

#ifndef _WIN32
TEST(ScanWalk, UnreadableEntriesAreListedAndTheWalkGoesOn) {
  TempDir dir;
  WriteFile(dir / "good.aif", kAiff);
  // Two links without a target, one with an AIFF name and one without: both are listed, since a
  // broken link has no header that could rule it out.
  fs::create_symlink(dir / "gone.aif", dir / "broken.aif");
  fs::create_symlink(dir / "gone", dir / "broken-other");
  fs::create_directories(dir / "folder");
  WriteFile(dir / "folder" / "inside.aif", kAiff);
  // The contents of folder may appear once, under their own path. If the walk followed this link,
  // loop/inside.aif would be listed too.
  fs::create_directory_symlink(dir / "folder", dir / "loop");
  // Opening a pipe for reading waits until someone opens it for writing, so a walk that opened
  // this one to look at its header would hang.
  ASSERT_EQ(::mkfifo((dir / "pipe.aif").c_str(), 0600), 0);
  const std::string notUtf8 = "caf\xE9.aif";  // Latin-1, as old systems named it
  WriteFile(dir / notUtf8, kAiff);

  WalkCounts counts;
  const auto entries = CollectScanEntries({dir.path(), dir / "missing.aif"}, counts);
  // The missing root comes last because it was named last; the entries before it are the first
  // root's, in name order.
  EXPECT_EQ(Names(entries, dir.path()),
            (std::vector<std::string>{
                "broken-other [broken symbolic link]", "broken.aif [broken symbolic link]", notUtf8,
                "folder/inside.aif", "good.aif", "pipe.aif [not a regular file]",
                "missing.aif [No such file or directory]"}));
  EXPECT_EQ(counts.folderLinks, 1u);
}

TEST(ScanWalk, PermissionDeniedIsTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  TempDir dir;
  // The name alone does not make this an entry, so its header has to be read, and that is where
  // the permissions stop the walk.
  WriteFile(dir / "locked.wav", kAiff);
  fs::permissions(dir / "locked.wav", fs::perms::none);
  fs::create_directories(dir / "closed");
  fs::permissions(dir / "closed", fs::perms::none);
  WalkCounts counts;
  const auto entries = CollectScanEntries({dir.path()}, counts);
  // Access is given back before the checks, so that the folder can be opened again whatever they
  // find.
  fs::permissions(dir / "closed", fs::perms::owner_all);
  EXPECT_EQ(
      Names(entries, dir.path()),
      (std::vector<std::string>{"closed [Permission denied]", "locked.wav [Permission denied]"}));
}
#endif

}  // namespace
