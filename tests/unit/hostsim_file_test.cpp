/*
 * Exercises ZUT::File on real files in a temporary directory: reading, writing, sharing, deleting,
 * injected faults and files lent by an owner. The tests share a fixture whose ten-byte file holds
 * its own offsets, so a byte read also tells where it came from. Fault rules and operation
 * counters belong to the simulator as a whole, not to a File, so a test resets them, sets a rule
 * and then does the operations to be numbered. Lent files take another path: an owner's native
 * handle is registered under a name, a fitting open of that name takes it, and the owner withdraws
 * it before closing the handle.
 */
#include "host/zut_file.h"
#include "hostsim/hostsim_control.h"
#include "tests/fixtures/temp_files.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZUT::File;
namespace A = ZUT;

// Returns Create's answer, 0 or a negative failure. Sharing reading is what lets two of these
// opens hold one file together.
int32_t OpenForReading(File& file, const std::filesystem::path& path) {
  return file.Create(fixtures::HostPath(path), A::FileAccessFlags::Read,
                     A::FileShareModeFlags::Read, A::FileCreateDispositionFlags::OpenExisting,
                     A::FileAttributesFlags::Normal, false);
}

// Shares nothing and empties a file that is already there, so it is refused while a reader is
// open, and the refusal must come before the truncation.
int32_t CreateForWriting(File& file, const std::filesystem::path& path) {
  return file.Create(fixtures::HostPath(path), A::FileAccessFlags::Write,
                     A::FileShareModeFlags::None, A::FileCreateDispositionFlags::CreateAlways,
                     A::FileAttributesFlags::Normal, false);
}

class HostsimFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A rule left by an earlier test would otherwise hit this one's operations.
    hostsim_fault_reset();
    fixtures::WriteFile(path_, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  }
  void TearDown() override { hostsim_fault_reset(); }

  fixtures::TempDir dir_;
  // Built from dir_, so it must stay declared after it.
  std::filesystem::path path_ = dir_ / "data.bin";
};

TEST_F(HostsimFile, ReadsFromTheSeekPositionAndShortAtTheEnd) {
  File file;
  ASSERT_EQ(OpenForReading(file, path_), 0);
  uint8_t buffer[16] = {};
  // Starts at a value no read here can deliver, so a count left unset would show.
  uint32_t got = 99;
  // From position 6 of 10 a read of 16 gets the 4 bytes 6 to 9 and still answers 0: a short count,
  // not an error, marks the end.
  ASSERT_EQ(file.SetFilePointer(6, 0), 0);
  ASSERT_EQ(file.Read(buffer, 16, got), 0);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(buffer[0], 6);
  EXPECT_EQ(buffer[3], 9);
  ASSERT_EQ(file.SetFilePointer(1000, 0), 0) << "a position past the end is accepted";
  ASSERT_EQ(file.Read(buffer, 16, got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_LT(file.SetFilePointer(-1, 0), 0);
}

TEST_F(HostsimFile, OpenExistingFailsOnMissingFile) {
  File file;
  EXPECT_LT(OpenForReading(file, dir_ / "missing"), 0);
  EXPECT_EQ(file.Close(), 0) << "closing after a failed create is harmless";
  // Starts nonzero to show that a failed read sets the count to 0.
  uint32_t got = 5;
  uint8_t byte = 0;
  EXPECT_LT(file.Read(&byte, 1, got), 0);
  EXPECT_EQ(got, 0u);
}

// The fixture's file already holds ten bytes, so finding six afterwards proves the truncation. The
// inner block destroys the File, which closes it before the content is read back.
TEST_F(HostsimFile, CreateAlwaysTruncatesAndWritesInPlace) {
  {
    File file;
    ASSERT_EQ(CreateForWriting(file, path_), 0);
    const uint8_t data[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    uint32_t written = 0;
    ASSERT_EQ(file.Write(data, 6, written), 0);
    EXPECT_EQ(written, 6u);
    // Writing goes on from the sought position and overwrites without cutting: "abcdef" with "XY"
    // at 2 becomes "abXYef", still six bytes.
    ASSERT_EQ(file.SetFilePointer(2, 0), 0);
    ASSERT_EQ(file.Write("XY", 2, written), 0);
  }
  EXPECT_EQ(fixtures::ReadFile(path_), (std::vector<uint8_t>{'a', 'b', 'X', 'Y', 'e', 'f'}));
}

TEST_F(HostsimFile, DeleteRemovesOnlyFilesNotOpen) {
  File::Delete(fixtures::HostPath(dir_ / "missing"));  // result not consulted by callers
  {
    File reader;
    ASSERT_EQ(OpenForReading(reader, path_), 0);
    EXPECT_LT(File::Delete(fixtures::HostPath(path_)), 0) << "an open file is not deleted";
    EXPECT_TRUE(std::filesystem::exists(path_));
  }
  // The reader went out of scope with the block above, and that close is what lets the delete
  // succeed.
  EXPECT_EQ(File::Delete(fixtures::HostPath(path_)), 0);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(HostsimFile, ShareModesRefuseWritingAFileBeingRead) {
  File reader;
  ASSERT_EQ(OpenForReading(reader, path_), 0);
  File second;
  EXPECT_EQ(OpenForReading(second, path_), 0) << "two readers share";
  File writer;
  EXPECT_LT(CreateForWriting(writer, path_), 0);
  EXPECT_EQ(fixtures::ReadFile(path_).size(), 10u) << "the refused create truncated nothing";

  std::error_code ec;
  // A second name for the same file shows that sharing is judged by the file and not by its path.
  // The error-code overload does not throw, so a file system without hard links skips the check.
  std::filesystem::create_hard_link(path_, dir_ / "other-name.bin", ec);
  if (!ec) {
    EXPECT_LT(CreateForWriting(writer, dir_ / "other-name.bin"), 0)
        << "another name of the same file";
  }
  // Both readers have to go before the create can succeed; the same writer object is used again
  // after its refused creates.
  reader.Close();
  second.Close();
  EXPECT_EQ(CreateForWriting(writer, path_), 0);
}

TEST_F(HostsimFile, NonAsciiNamesRoundTrip) {
  // The last character lies above U+FFFF and so takes a surrogate pair in the UTF-16 host path.
  const auto path = dir_ / std::filesystem::path(u8"\u00fcber-\u97f3-\U0001F3B5.bin");
  File writer;
  ASSERT_EQ(CreateForWriting(writer, path), 0);
  writer.Close();
  EXPECT_TRUE(std::filesystem::exists(path));
  File reader;
  EXPECT_EQ(OpenForReading(reader, path), 0);
}

TEST_F(HostsimFile, LoneSurrogatePathIsRefused) {
  File file;
  std::u16string path = fixtures::HostPath(dir_ / "x");
  // A high surrogate with no low one after it encodes no character.
  path += char16_t{0xD800};
  EXPECT_LT(file.Create(path, 1, 1, 8, 1, false), 0);
}

TEST_F(HostsimFile, InjectedFaultsHitTheNthOperationOfTheirKind) {
  File file;
  ASSERT_EQ(OpenForReading(file, path_), 0);
  uint8_t buffer[10];
  uint32_t got = 0;

  hostsim_fault_reset();
  // Operations are numbered from 1, so the read before the second and the one after it both
  // succeed.
  hostsim_fault_fail(HOSTSIM_OP_READ, 2, -42);
  EXPECT_EQ(file.Read(buffer, 1, got), 0);
  EXPECT_EQ(file.Read(buffer, 1, got), -42);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(file.Read(buffer, 1, got), 0) << "only the nth fails";

  hostsim_fault_reset();
  // The seek is operation 1 and the read operation 2 of the common numbering. The failed read is
  // counted under its own kind as well.
  hostsim_fault_fail(HOSTSIM_OP_ANY, 2, -9);
  EXPECT_EQ(file.SetFilePointer(0, 0), 0);
  EXPECT_EQ(file.Read(buffer, 1, got), -9);
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_ANY), 2u);
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_SEEK), 1u);
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_READ), 1u);

  hostsim_fault_reset();
  // The position moves by what was delivered: 3 bytes first, then the remaining 7 of the 10.
  hostsim_fault_short_read(1, 3);
  ASSERT_EQ(file.SetFilePointer(0, 0), 0);
  EXPECT_EQ(file.Read(buffer, 10, got), 0);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(file.Read(buffer, 10, got), 0);
  EXPECT_EQ(got, 7u);

  hostsim_fault_reset();
  // No reset separates the next three rules, yet each finds its target because kinds are numbered
  // apart: the open of `other` is the first create and fails, while the writer's is the second and
  // goes through.
  hostsim_fault_fail(HOSTSIM_OP_SEEK, 1, -5);
  EXPECT_EQ(file.SetFilePointer(0, 0), -5);
  hostsim_fault_fail(HOSTSIM_OP_CREATE, 1, -6);
  File other;
  EXPECT_EQ(OpenForReading(other, path_), -6);
  hostsim_fault_fail(HOSTSIM_OP_WRITE, 1, -7);
  File writer;
  ASSERT_EQ(CreateForWriting(writer, dir_ / "w.bin"), 0);
  uint32_t written = 0;
  EXPECT_EQ(writer.Write("z", 1, written), -7);
}

TEST_F(HostsimFile, AFailedCloseStillClosesTheFile) {
  const auto written = dir_ / "w.bin";
  File writer;
  ASSERT_EQ(CreateForWriting(writer, written), 0);
  // Set after the create, so the numbering holds nothing but what follows.
  hostsim_fault_reset();
  hostsim_fault_fail(HOSTSIM_OP_CLOSE, 1, -8);
  EXPECT_EQ(writer.Close(), -8);
  EXPECT_EQ(writer.Close(), 0) << "nothing is left open to close";
  EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_CLOSE), 1u) << "only a close of an open file counts";
  // Deleting an open file is refused, so this success proves that the failed close released it.
  EXPECT_EQ(File::Delete(fixtures::HostPath(written)), 0) << "the file is no longer open";
}

TEST_F(HostsimFile, TwoObjectsOnOnePathKeepTheirOwnPositions) {
  File first;
  File second;
  ASSERT_EQ(OpenForReading(first, path_), 0);
  ASSERT_EQ(OpenForReading(second, path_), 0);
  // The first object reads 4 to 6 and then 7 to 9, while the second, interleaved with it, reads 0
  // to 2 and then 3 to 5.
  ASSERT_EQ(first.SetFilePointer(4, 0), 0);
  uint8_t a[3] = {};
  uint8_t b[3] = {};
  uint32_t got = 0;
  ASSERT_EQ(first.Read(a, 3, got), 0);
  ASSERT_EQ(second.Read(b, 3, got), 0);
  EXPECT_EQ(b[0], 0) << "the second starts at 0 whatever the first did";
  ASSERT_EQ(first.Read(a, 3, got), 0);
  EXPECT_EQ(a[0], 7);
  ASSERT_EQ(second.Read(b, 3, got), 0);
  EXPECT_EQ(b[0], 3);
}

// Five reads of 2 bytes from the start of the 10-byte file under each rule:
// what each answers (a negative result, or the bytes delivered), the bytes
// always the next ones of the file.
TEST_F(HostsimFile, ReadRulesHitTheOperationsTheyName) {
  struct Case {
    const char* name;
    std::function<void()> inject;
    std::vector<int32_t> answers;
  };
  // A run names the kind, its first operation, how many it covers (0 for no end), and then the
  // result or the byte count to deliver. Start 2 with length 2 therefore hits the 2nd and 3rd
  // reads.
  const Case cases[] = {
      {"fails from the 2nd on",
       [] { hostsim_fault_fail_run(HOSTSIM_OP_READ, 2, 0, -4); },
       {2, -4, -4, -4, -4}},
      {"fails 2nd and 3rd",
       [] { hostsim_fault_fail_run(HOSTSIM_OP_READ, 2, 2, -4); },
       {2, -4, -4, 2, 2}},
      {"any kind, from the 4th on",
       [] { hostsim_fault_fail_run(HOSTSIM_OP_ANY, 4, 0, -4); },
       {2, 2, 2, -4, -4}},
      {"one empty read",
       [] { hostsim_fault_short_run(HOSTSIM_OP_READ, 3, 1, 0); },
       {2, 2, 0, 2, 2}},
      {"two empty reads in a row",
       [] { hostsim_fault_short_run(HOSTSIM_OP_READ, 2, 2, 0); },
       {2, 0, 0, 2, 2}},
      {"every read short",
       [] { hostsim_fault_short_run(HOSTSIM_OP_READ, 1, 0, 1); },
       {1, 1, 1, 1, 1}},
      {"a failure wins over a short read",
       [] {
         // The failure at read 3 does not move the position: reads 1 and 2 deliver bytes 0 and 1,
         // reads 4 and 5 deliver bytes 2 and 3.
         hostsim_fault_short_run(HOSTSIM_OP_READ, 1, 0, 1);
         hostsim_fault_fail_run(HOSTSIM_OP_READ, 3, 1, -4);
       },
       {1, 1, -4, 1, 1}},
      {"a later rule of a sort replaces the earlier",
       [] {
         // Left in force, this rule would fail all five reads; once replaced, only the 5th fails.
         hostsim_fault_fail_run(HOSTSIM_OP_READ, 1, 0, -4);
         hostsim_fault_fail(HOSTSIM_OP_READ, 5, -4);
       },
       {2, 2, 2, 2, -4}},
      {"short runs of other kinds are ignored",
       [] { hostsim_fault_short_run(HOSTSIM_OP_ANY, 1, 0, 0); },
       {2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hostsim_fault_reset();
    File file;
    ASSERT_EQ(OpenForReading(file, path_), 0);
    // Without this the open would be operation 1, and the rule for any kind from the 4th on would
    // already hit the third read.
    hostsim_fault_reset();  // counts from here
    c.inject();
    // Advances only with delivered bytes, so a failed or empty read that moved the position would
    // show as a mismatch in the next one.
    uint8_t next = 0;
    for (size_t i = 0; i < c.answers.size(); ++i) {
      uint8_t buffer[2] = {0xEE, 0xEE};
      uint32_t got = 99;
      const int32_t result = file.Read(buffer, 2, got);
      // Folds both outcomes into one number: a failure keeps its negative result, a success
      // becomes its byte count.
      EXPECT_EQ(result < 0 ? result : static_cast<int32_t>(got), c.answers[i]) << "read " << i + 1;
      if (result < 0) {
        EXPECT_EQ(got, 0u);
        continue;
      }
      for (uint32_t k = 0; k < got; ++k) EXPECT_EQ(buffer[k], next++);
    }
    EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_READ), c.answers.size()) << "failed reads count too";
  }
}

// Four writes of "abc" into a new file under each rule: bytes written (or the
// failure) of each, and what the file holds after.
TEST_F(HostsimFile, WriteRulesHitTheOperationsTheyName) {
  struct Case {
    const char* name;
    std::function<void()> inject;
    std::vector<int32_t> answers;
    std::string holds;
  };
  // After a short write the next one goes on behind the bytes that were written: "abc", "a",
  // "abc", "abc" gives "abcaabcabc".
  const Case cases[] = {
      {"a short write",
       [] { hostsim_fault_short_run(HOSTSIM_OP_WRITE, 2, 1, 1); },
       {3, 1, 3, 3},
       "abcaabcabc"},
      {"every write writes nothing",
       [] { hostsim_fault_short_run(HOSTSIM_OP_WRITE, 1, 0, 0); },
       {0, 0, 0, 0},
       ""},
      {"fails from the 3rd on",
       [] { hostsim_fault_fail_run(HOSTSIM_OP_WRITE, 3, 0, -7); },
       {3, 3, -7, -7},
       "abcabc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir_ / "w.bin";
    {
      hostsim_fault_reset();
      File file;
      // Empties what the previous case left under the same name.
      ASSERT_EQ(CreateForWriting(file, path), 0);
      hostsim_fault_reset();  // counts from here
      c.inject();
      for (size_t i = 0; i < c.answers.size(); ++i) {
        uint32_t written = 99;
        const int32_t result = file.Write("abc", 3, written);
        EXPECT_EQ(result < 0 ? result : static_cast<int32_t>(written), c.answers[i])
            << "write " << i + 1;
      }
    }
    // Read back after the block has closed the file, which was opened without sharing.
    const std::vector<uint8_t> bytes = fixtures::ReadFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.holds);
  }
}

// A file opened for reading, sharing reading, as a host holds one to lend.
class HeldFile {
 public:
  // Keeps a Windows handle or a POSIX descriptor in the one integer type that lending takes.
  explicit HeldFile(const std::filesystem::path& path) {
#ifdef _WIN32
    handle_ = reinterpret_cast<intptr_t>(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                       nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
#else
    handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
  }
  ~HeldFile() {
#ifdef _WIN32
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
    ::close(static_cast<int>(handle_));
#endif
  }
  // A copy would close the same handle twice.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  intptr_t handle() const { return handle_; }
  // Whether it still reads: a lent file's close leaves it open.
  bool Reads() const {
    char byte = 0;
#ifdef _WIN32
    DWORD got = 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
    // Moves the handle's own position, to 0 and then past the byte read.
    return ::SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == 0 &&
           ::ReadFile(handle, &byte, 1, &got, nullptr) && got == 1;
#else
    // Reads at offset 0 without moving the descriptor's position.
    return ::pread(static_cast<int>(handle_), &byte, 1, 0) == 1;
#endif
  }

 private:
  intptr_t handle_ = -1;
};

int Lend(const std::u16string& path, intptr_t handle) {
  return hostsim_lend_file(reinterpret_cast<const uint16_t*>(path.c_str()), handle);
}

// The first byte a file reads from its start, -1 where it has none.
int FirstByte(File& file) {
  // Seeks first, so the answer does not depend on earlier reads; a byte is 0 to 255 and cannot be
  // mistaken for -1.
  uint8_t byte = 0;
  uint32_t got = 0;
  if (file.SetFilePointer(0, 0) < 0 || file.Read(&byte, 1, got) < 0 || got == 0) return -1;
  return byte;
}

// A file lent under a name that leads nowhere: the opens it fits read it,
// every other open opens the name itself, and so fails or makes a new file.
TEST_F(HostsimFile, OnlyTheOpensALentFileFitsTakeIt) {
  // Starts with 100, where the fixture's file starts with 0 and the named file does not exist, so
  // reading 100 proves that the lent file was taken.
  fixtures::WriteFile(dir_ / "lent.bin", {100, 101, 102});
  const HeldFile held(dir_ / "lent.bin");
  const std::u16string named = fixtures::HostPath(dir_ / "named.bin");
  const auto open = [&](File& file, A::FileAccessFlags::Type access,
                        A::FileShareModeFlags::Type share,
                        A::FileCreateDispositionFlags::Type disposition) {
    return file.Create(named, access, share, disposition, A::FileAttributesFlags::Normal, false);
  };
  const auto reading = [&](File& file) {
    return open(file, A::FileAccessFlags::Read, A::FileShareModeFlags::Read,
                A::FileCreateDispositionFlags::OpenExisting);
  };
  // The first byte each open reads, or -1 where it fails or reads none.
  const auto first = [](File& file, int32_t created) { return created < 0 ? -1 : FirstByte(file); };
  struct Case {
    const char* name;
    std::function<int(File&)> read;
    bool takesIt;
  };
  const Case cases[] = {
      {"reading, sharing reading", [&](File& file) { return first(file, reading(file)); }, true},
      {"sharing writing too",
       [&](File& file) {
         return first(file, open(file, A::FileAccessFlags::Read,
                                 A::FileShareModeFlags::Read | A::FileShareModeFlags::Write,
                                 A::FileCreateDispositionFlags::OpenExisting));
       },
       false},
      {"writing too",
       [&](File& file) {
         return first(file, open(file, A::FileAccessFlags::Read | A::FileAccessFlags::Write,
                                 A::FileShareModeFlags::Read,
                                 A::FileCreateDispositionFlags::OpenExisting));
       },
       false},
      {"a new file",
       [&](File& file) {
         // Succeeds but makes an empty file, so the first byte is -1.
         return first(file, open(file, A::FileAccessFlags::Read, A::FileShareModeFlags::Read,
                                 A::FileCreateDispositionFlags::CreateAlways));
       },
       false},
      {"another name", [&](File& file) { return first(file, OpenForReading(file, path_)); }, false},
      {"on another thread",
       [&](File& file) {
         int32_t created = 0;
         // The lend was made on the test's thread. Joining before `created` is read keeps the two
         // threads from racing on it.
         std::thread([&] { created = reading(file); }).join();
         return first(file, created);
       },
       false},
      {"while another file holds it",
       [&](File& file) {
         File holder;
         // Returning 100 fails the case, since it expects anything else. The holder lives until
         // the function returns, so the second open meets a lend in use.
         if (first(holder, reading(holder)) != 100) return 100;  // the holder must take it
         return first(file, reading(file));
       },
       false},
      {"after the lend is withdrawn",
       [&](File& file) {
         hostsim_withdraw_file(held.handle());
         return first(file, reading(file));
       },
       false},
      {"after it was withdrawn while held",
       [&](File& file) {
         {
           File holder;
           if (first(holder, reading(holder)) != 100) return 100;
           // Withdrawn before the holder closes at the end of the block; that close must not make
           // the lend available again.
           hostsim_withdraw_file(held.handle());
         }
         return first(file, reading(file));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case with a new file leaves one under this name, and later cases need the name to lead
    // nowhere.
    std::filesystem::remove(dir_ / "named.bin");
    ASSERT_EQ(Lend(named, held.handle()), 0);
    File file;
    if (c.takesIt) {
      EXPECT_EQ(c.read(file), 100);
    } else {
      // The refused opens differ in what they give: -1 for a failed open or an empty file, 0 for
      // the fixture's file.
      EXPECT_NE(c.read(file), 100);
    }
    file.Close();
    hostsim_withdraw_file(held.handle());
  }
}

// The open that takes a lent file starts at its start, whatever was read
// through it before, and its close leaves it open for its owner, also where
// the lend was withdrawn while it was held.
TEST_F(HostsimFile, ALentFileStartsAtItsStartAndStaysOpenAfterItsClose) {
  const HeldFile held(path_);
  const std::u16string named = fixtures::HostPath(path_);
  ASSERT_EQ(Lend(named, held.handle()), 0);
  // One lend serves both rounds. The second must again read bytes 0 to 3 although the first read
  // four bytes and Reads() used the handle in between.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    File file;
    ASSERT_EQ(OpenForReading(file, path_), 0);
    uint8_t bytes[4] = {};
    uint32_t got = 0;
    ASSERT_EQ(file.Read(bytes, 4, got), 0);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[3], 3);
    // Withdrawn while the file still holds it, so the close that follows has to leave the owner's
    // handle open in this state too.
    if (round == 1) hostsim_withdraw_file(held.handle());
    EXPECT_EQ(file.Close(), 0);
    EXPECT_TRUE(held.Reads());
  }
  hostsim_withdraw_file(held.handle());
}

}  // namespace
