// What hvxhost must never do to the files around it: write over its input,
// replace a read-only file unasked, turn a device into a file, leave a
// temporary file behind (the last is shown in process, by the output's own
// tests).
#include "tests/fixtures/aiff_builder.h"
#include "tests/tools/e2e/hvxhost_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

namespace fs = std::filesystem;
using hvxtest::Hvxhost;

// The writing commands, each with its output at `out`.
std::vector<std::vector<std::string>> Writers(const fs::path& source, const fs::path& out) {
  // The rows differ just in the arguments between the command and -o, so a loop can pass any row
  // to Hvxhost unchanged and use args[0] as the command's name in messages. The "0" and "10" of
  // trim are a start and a count, which fit in the 1000-frame sources used here.
  return {{"decode", source.string(), "-o", out.string()},
          {"waveform", source.string(), "-o", out.string()},
          {"trim", source.string(), "0", "10", "-o", out.string()}};
}

// The same file is reached by its own path, by a symbolic link and by a hard link. Comparing path
// text would catch just the first, and resolving links would still miss the hard link, so the
// refusal has to rest on the identity of the file.
TEST(SafeOutput, TheInputIsNeverWrittenOver) {
  fixtures::TempDir dir;
  const auto source = dir / "source.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1000);
  const auto original = fixtures::ReadFile(source);
  // The target is relative, so it resolves in the folder that holds the link, not in the working
  // directory of the test.
  fs::create_symlink("source.aif", dir / "link.aif");
  fs::create_hard_link(source, dir / "hard.aif");
  for (const char* name : {"source.aif", "link.aif", "hard.aif"}) {
    for (const auto& args : Writers(source, dir / name)) {
      const auto run = Hvxhost(args);
      EXPECT_EQ(run.status, 2) << args[0] << " " << name;
      EXPECT_NE(run.err.find("is the input"), std::string::npos) << run.err;
      // Read back after each run, so the first failure names the command that did the damage.
      EXPECT_EQ(fixtures::ReadFile(source), original) << args[0] << " " << name;
    }
  }
  // Nothing beside the three names may be there, so a refused run that left a file behind fails
  // here.
  EXPECT_EQ(hvxtest::Listing(dir.path()),
            (std::vector<std::string>{"hard.aif", "link.aif", "source.aif"}));
}

// Each command meets the same 0440 file twice: without --force it must exit 1 and leave the bytes
// alone, with it it must replace the content and keep the mode.
TEST(SafeOutput, AReadOnlyDestinationIsKeptUnlessForced) {
  fixtures::TempDir dir;
  const auto source = dir / "source.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1000);
  for (const auto& args : Writers(source, dir / "out")) {
    fixtures::WriteFile(dir / "out", {'k', 'e', 'e', 'p'});
    // fs::permissions replaces the whole mode by default, so this gives exactly 0440.
    fs::permissions(dir / "out", fs::perms::owner_read | fs::perms::group_read);
    const auto refused = Hvxhost(args);
    EXPECT_EQ(refused.status, 1) << args[0];
    EXPECT_NE(refused.err.find("is read-only; --force replaces it"), std::string::npos)
        << refused.err;
    EXPECT_EQ(fixtures::ReadFile(dir / "out"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));

    // args refers to a const row, so the extra option goes on a copy.
    auto forced = args;
    forced.push_back("--force");
    const auto run = Hvxhost(forced);
    EXPECT_EQ(run.status, 0) << run.err;
    // The old content, "keep", is 4 bytes long, so a larger file shows that new content took its
    // place.
    EXPECT_GT(fs::file_size(dir / "out"), 4u) << args[0];
    EXPECT_EQ(fs::status(dir / "out").permissions(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(hvxtest::Listing(dir.path()), (std::vector<std::string>{"out", "source.aif"}));
    fs::permissions(dir / "out", fs::perms::owner_all);
    // The next command needs a destination it can create afresh, since WriteFile has to put "keep"
    // there again.
    fs::remove(dir / "out");
  }
}

TEST(SafeOutput, DevicesAndPipesAreWrittenThrough) {
  fixtures::TempDir dir;
  const auto source = dir / "source.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1000);
  for (const auto& args : Writers(source, "/dev/null")) {
    const auto run = Hvxhost(args);
    EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
    // An output written to a temporary file and renamed into place would leave a regular file
    // here.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
  // A pipe, read by a shell job while hvxhost writes it.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  for (const auto& args : Writers(source, dir / "pipe")) {
    // The second argument is shell text. A blocking open of a pipe waits for the other end, so the
    // reader has to be started in the background before hvxhost writes, or the run would hang.
    const auto run = Hvxhost(args, "(cat '" + (dir / "pipe").string() + "' >'" +
                                       (dir / "piped").string() + "' &);");
    EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  }
  // The shell creates "piped" for its redirection before cat opens the pipe, so the name is there
  // by the time hvxhost has a reader.
  EXPECT_EQ(hvxtest::Listing(dir.path()),
            (std::vector<std::string>{"pipe", "piped", "source.aif"}));
}

// Every failed write says why, in the system's words and naming the folder
// where the folder is the cause.
TEST(SafeOutput, AFailedWriteSaysWhy) {
  fixtures::TempDir dir;
  const auto source = dir / "source.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1000);
  // The parent of the output does not exist, and the message has to name that folder rather than
  // the output.
  for (const auto& args : Writers(source, dir / "missing" / "out")) {
    const auto run = Hvxhost(args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_NE(run.err.find("no such folder '" + (dir / "missing").string() + "'"),
              std::string::npos)
        << run.err;
  }
  // On Linux this device can be opened for writing but fails each write with ENOSPC, which stands
  // in for a full disk.
  for (const auto& args : Writers(source, "/dev/full")) {
    const auto run = Hvxhost(args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_NE(run.err.find("/dev/full: cannot write: " + std::string(std::strerror(ENOSPC))),
              std::string::npos)
        << run.err;
  }
  // A writable file in a folder that takes no new file cannot be replaced by
  // one written beside it. The superuser may write anywhere.
  if (::geteuid() == 0) return;
  fs::create_directory(dir / "locked");
  fixtures::WriteFile(dir / "locked" / "out", {'k', 'e', 'e', 'p'});
  // Without write permission on the folder its files can still be opened, but no entry can be
  // added, renamed or removed.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  for (const auto& args : Writers(source, dir / "locked" / "out")) {
    const auto run = Hvxhost(args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_NE(
        run.err.find("no permission to write in the folder '" + (dir / "locked").string() + "'"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(fixtures::ReadFile(dir / "locked" / "out"),
              (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  }
  // Entries of a folder without write permission cannot be removed, so the permission has to be
  // back before the temporary folder is cleared. The loop above uses no ASSERT, so a failed
  // expectation does not skip this line.
  fs::permissions(dir / "locked", fs::perms::owner_all);
}

// The link dangles until the run, as real/out.wav does not exist yet. The output must appear at
// the target while the link stays a link; a rename onto the link's own name would replace it.
TEST(SafeOutput, ALinkedDestinationIsWrittenThroughTheLink) {
  fixtures::TempDir dir;
  const auto source = dir / "source.aif";
  hvxtest::WriteAudio(source, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1000);
  fs::create_directory(dir / "real");
  fs::create_symlink("real/out.wav", dir / "out.wav");
  const auto run = Hvxhost({"decode", source.string(), "-o", (dir / "out.wav").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(dir / "out.wav"));
  EXPECT_EQ(hvxtest::ReadAudio(dir / "real" / "out.wav").info.frames, 1000);
  // Any temporary file left beside the target would show up in this listing.
  EXPECT_EQ(hvxtest::Listing(dir / "real"), std::vector<std::string>{"out.wav"});
}

}  // namespace
