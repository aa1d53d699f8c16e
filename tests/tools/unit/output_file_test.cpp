/*
 * Checks how an output file reaches its destination. Data goes through a stream or a writer's path
 * into a temporary file beside the destination, and only Commit puts it in place; destruction
 * without Commit, or an ending signal, must leave no temporary behind. Pipes and devices are
 * written directly instead, and links are followed. The tests count folder entries to catch
 * leftovers, and those that need links, pipes or signals of POSIX are left out on Windows.
 */
#include "tools/hvxhost/output/output_file.h"

#include "tests/fixtures/temp_files.h"
#include "tools/hvxhost/cli/errors.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#ifndef _WIN32
#  include <sys/stat.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using hvxhost::OutputFile;
using hvxhost::OutputRules;

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the caller's next line.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string Read(const fs::path& path) {
  const auto bytes = fixtures::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Counts direct entries only: a subfolder is one entry, whatever it holds.
size_t Entries(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(OutputFile, CommitReplacesTheDestinationAndKeepsItsPermissions) {
  fixtures::TempDir dir;
  Write(dir / "out.aif", "old");
  fs::permissions(dir / "out.aif", fs::perms::owner_read | fs::perms::owner_write);
  {
    OutputFile output(dir / "out.aif", {});
    output.Stream() << "new";
    EXPECT_EQ(Read(dir / "out.aif"), "old");
    EXPECT_EQ(Entries(dir.path()), 2u);  // the temporary file beside it
    output.Commit();
  }
  EXPECT_EQ(Read(dir / "out.aif"), "new");
  EXPECT_EQ(Entries(dir.path()), 1u);
#ifndef _WIN32
  EXPECT_EQ(fs::status(dir / "out.aif").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
#endif
}

TEST(OutputFile, WithoutCommitTheTemporaryGoesAndTheDestinationStays) {
  fixtures::TempDir dir;
  Write(dir / "out.aif", "old");
  // Each pass ends by destroying an uncommitted output, once written through its stream and once
  // through a second handle on its path.
  for (bool byPath : {false, true}) {
    OutputFile output(dir / "out.aif", {});
    if (byPath) {
      Write(output.WriterPath(), "partial");
    } else {
      output.Stream() << "partial";
    }
  }
  EXPECT_EQ(Read(dir / "out.aif"), "old");
  EXPECT_EQ(Entries(dir.path()), 1u);
}

TEST(OutputFile, AFolderIsNoDestination) {
  fixtures::TempDir dir;
  EXPECT_THROW(OutputFile(dir.path(), {}), hvxhost::Failure);
}

TEST(OutputFile, TheInputIsNeverTheOutput) {
  fixtures::TempDir dir;
  Write(dir / "in.aif", "input");
  // Different spellings and links all reach one file, so comparing path text alone would miss some
  // of them.
  std::vector<fs::path> names = {dir / "in.aif", dir.path() / "." / "in.aif"};
  fs::create_hard_link(dir / "in.aif", dir / "hard.aif");
  names.push_back(dir / "hard.aif");
#ifndef _WIN32
  fs::create_symlink("in.aif", dir / "link.aif");
  names.push_back(dir / "link.aif");
#endif
  OutputRules rules;
  // Force is set to show that it does not lift the ban on overwriting an input.
  rules.force = true;
  rules.inputs = {dir / "in.aif"};
  for (const fs::path& name : names) {
    EXPECT_THROW(OutputFile(name, rules), hvxhost::UsageError) << name;
  }
  EXPECT_EQ(Read(dir / "in.aif"), "input");
}

TEST(OutputFile, AReadOnlyDestinationIsReplacedOnlyWhenForced) {
  fixtures::TempDir dir;
  Write(dir / "out.aif", "old");
  fs::permissions(dir / "out.aif", fs::perms::owner_read | fs::perms::group_read);
  // On POSIX a rename over a read-only file succeeds if the folder is writable, so the refusal has
  // to come from an explicit check.
  EXPECT_THROW(OutputFile(dir / "out.aif", {}), hvxhost::Failure);
  EXPECT_EQ(Read(dir / "out.aif"), "old");
  OutputRules forced;
  forced.force = true;
  {
    OutputFile output(dir / "out.aif", forced);
    output.Stream() << "new";
    output.Commit();
  }
  EXPECT_EQ(Read(dir / "out.aif"), "new");
  EXPECT_EQ(fs::status(dir / "out.aif").permissions() & fs::perms::owner_write, fs::perms::none);
  // Windows does not delete read-only files, so write permission is restored before the folder is
  // cleaned up.
  fs::permissions(dir / "out.aif", fs::perms::owner_all);
}

#ifndef _WIN32
TEST(OutputFile, ALinkIsFollowedAndStays) {
  fixtures::TempDir dir;
  fs::create_directory(dir / "real");
  Write(dir / "real" / "out.wav", "old");
  fs::create_symlink("real/out.wav", dir / "link.wav");
  // The target does not exist yet: the commit has to create real/new.wav and leave the link in
  // place.
  fs::create_symlink("real/new.wav", dir / "dangling.wav");
  for (const char* link : {"link.wav", "dangling.wav"}) {
    OutputFile output(dir / link, {});
    output.Stream() << "new";
    output.Commit();
    EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
  }
  EXPECT_EQ(Read(dir / "real" / "out.wav"), "new");
  EXPECT_EQ(Read(dir / "real" / "new.wav"), "new");
  // The folder real and the two links; a temporary left beside either link would make it four.
  EXPECT_EQ(Entries(dir.path()), 3u);
  EXPECT_EQ(Entries(dir / "real"), 2u);
}

TEST(OutputFile, APipeIsWrittenThroughNeverReplaced) {
  fixtures::TempDir dir;
  const fs::path fifo = dir / "pipe";
  for (bool byPath : {false, true}) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // Opening a FIFO blocks until its other end is opened, so the reader needs its own thread. Its
    // text is compared only after the join.
    std::thread reader([&] { got = Read(fifo); });
    {
      OutputFile output(fifo, {});
      if (byPath) {
        Write(output.WriterPath(), "made by a writer");
      } else {
        output.Stream() << "made by a writer";
      }
      output.Commit();
    }
    reader.join();
    EXPECT_EQ(got, "made by a writer");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Entries(dir.path()), 1u);
    fs::remove(fifo);
  }
}

TEST(OutputFile, TheNullDeviceStaysADevice) {
  OutputFile output("/dev/null", {});
  output.Stream() << "discarded";
  output.Commit();
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(OutputFile, AnInterruptionRemovesTheTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM}) {
    fixtures::TempDir dir;
    // The signal ends the process that raises it, so a child takes it and the parent inspects the
    // exit status and the folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      OutputFile output(dir / "out.wav", {});
      output.Stream() << "half" << std::flush;
      std::raise(signal);
      std::_Exit(0);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must die of the signal itself; a handler that cleaned up and then exited normally
    // would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(Entries(dir.path()), 0u);
  }
}
#endif

}  // namespace
