// The stand-in used from many threads at once, as the host uses its services:
// every answer must be one a single thread could get, and the counters must
// add up to what the threads did. The ThreadSanitizer stage runs these.
#include "host/hvx_feature.h"
#include "host/tessel.h"
#include "host/zut_file.h"
#include "hostsim/hostsim_control.h"
#include "tests/fixtures/temp_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZUT::File;

constexpr int kThreads = 8;
constexpr uint32_t kFileBytes = 1 << 16;
constexpr int32_t kInjected = -13;

uint8_t Pattern(int file, uint32_t offset) {
  const uint32_t value = offset * 7u + offset / 251u + static_cast<uint32_t>(file) * 31u;
  return static_cast<uint8_t>(value & 0xFFu);
}

int32_t OpenForReading(File& file, const std::filesystem::path& path) {
  return file.Create(fixtures::HostPath(path), ZUT::FileAccessFlags::Read,
                     ZUT::FileShareModeFlags::Read, ZUT::FileCreateDispositionFlags::OpenExisting,
                     ZUT::FileAttributesFlags::Normal, false);
}

int32_t CreateForWriting(File& file, const std::filesystem::path& path) {
  return file.Create(fixtures::HostPath(path), ZUT::FileAccessFlags::Write,
                     ZUT::FileShareModeFlags::None, ZUT::FileCreateDispositionFlags::CreateAlways,
                     ZUT::FileAttributesFlags::Normal, false);
}

// What one thread did and what went wrong, checked by the main thread.
struct Tally {
  uint32_t ops[HOSTSIM_OP_CLOSE + 1] = {};
  uint32_t failed = 0;
  uint32_t shortened = 0;
  std::vector<std::string> errors;

  void Count(int op) {
    ++ops[op];
    ++ops[HOSTSIM_OP_ANY];
  }
  void Expect(bool ok, const std::string& what) {
    if (!ok && errors.size() < 10) errors.push_back(what);
  }
  void Add(const Tally& other) {
    for (int op = 0; op <= HOSTSIM_OP_CLOSE; ++op) ops[op] += other.ops[op];
    failed += other.failed;
    shortened += other.shortened;
    errors.insert(errors.end(), other.errors.begin(), other.errors.end());
  }
};

template <typename Body>
Tally RunThreads(int threads, Body body) {
  std::vector<Tally> tallies(static_cast<size_t>(threads));
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] { body(t, tallies[static_cast<size_t>(t)]); });
  }
  for (std::thread& thread : running) thread.join();
  Tally total;
  for (const Tally& tally : tallies) total.Add(tally);
  return total;
}

void ExpectNoErrors(const Tally& tally) {
  for (const std::string& error : tally.errors) ADD_FAILURE() << error;
}

class HostsimConcurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    hostsim_fault_reset();
    for (int f = 0; f < 3; ++f) {
      std::vector<uint8_t> bytes(kFileBytes);
      for (uint32_t i = 0; i < kFileBytes; ++i) bytes[i] = Pattern(f, i);
      fixtures::WriteFile(Shared(f), bytes);
    }
    liveFiles_ = hostsim_live_files();
  }
  void TearDown() override {
    hostsim_fault_reset();
    EXPECT_EQ(hostsim_live_files(), liveFiles_);
  }

  std::filesystem::path Shared(int f) const { return dir_ / ("shared" + std::to_string(f)); }

  // Seeks to `offset` and reads `count` bytes; checks what arrived against
  // the file, allowing only an injected failure or a short delivery.
  static void SeekAndRead(File& file, int f, uint32_t offset, uint32_t count, Tally& tally) {
    tally.Count(HOSTSIM_OP_SEEK);
    const int32_t sought = file.SetFilePointer(offset, 0);
    tally.Expect(sought == 0 || sought == kInjected, "seek answered " + std::to_string(sought));
    if (sought < 0) ++tally.failed;
    std::vector<uint8_t> buffer(count);
    uint32_t got = 0;
    tally.Count(HOSTSIM_OP_READ);
    const int32_t read = file.Read(buffer.data(), count, got);
    if (read < 0) {
      tally.Expect(read == kInjected && got == 0, "read answered " + std::to_string(read));
      ++tally.failed;
      return;
    }
    tally.Expect(got <= count, "read delivered more than asked");
    if (got < count) ++tally.shortened;
    if (sought < 0) return;  // the position is wherever the last read left it
    for (uint32_t i = 0; i < got; ++i) {
      if (buffer[i] != Pattern(f, offset + i)) {
        tally.Expect(false, "file " + std::to_string(f) + " byte " + std::to_string(offset + i));
        return;
      }
    }
  }

  fixtures::TempDir dir_;
  int32_t liveFiles_ = 0;
};

// Readers open, seek, read and close the shared files, each on its own
// objects, so a position is never another's; writers create, rewrite, read
// back and delete their own files. With no fault set, everything succeeds
// and every counter equals the operations done.
TEST_F(HostsimConcurrency, OpensReadsWritesAndDeletesAddUp) {
  const Tally total = RunThreads(kThreads, [&](int t, Tally& tally) {
    std::mt19937 random(static_cast<uint32_t>(t) + 1);
    for (int round = 0; round < 60; ++round) {
      const int f = static_cast<int>(random() % 3);
      File a;
      File b;
      tally.Count(HOSTSIM_OP_CREATE);
      tally.Count(HOSTSIM_OP_CREATE);
      if (OpenForReading(a, Shared(f)) != 0 || OpenForReading(b, Shared(f)) != 0) {
        tally.Expect(false, "open of a shared file failed");
        continue;
      }
      tally.Count(HOSTSIM_OP_CLOSE);  // a and b, as they go
      tally.Count(HOSTSIM_OP_CLOSE);
      tally.Count(HOSTSIM_OP_DELETE);
      tally.Expect(File::Delete(fixtures::HostPath(Shared(f))) < 0, "deleted a file held open");
      // Interleaved sequential reads: each object goes on from its own position.
      const uint32_t start = static_cast<uint32_t>(random() % (kFileBytes - 4096));
      SeekAndRead(a, f, start, 1000, tally);
      SeekAndRead(b, f, 0, 10, tally);
      uint8_t next[24];
      uint32_t got = 0;
      tally.Count(HOSTSIM_OP_READ);
      tally.Expect(a.Read(next, 24, got) == 0 && got == 24 && next[0] == Pattern(f, start + 1000) &&
                       next[23] == Pattern(f, start + 1023),
                   "a sequential read did not go on where the object stood");
      for (int i = 0; i < 4; ++i) {
        const uint32_t count = 1 + static_cast<uint32_t>(random() % 40000);
        SeekAndRead(b, f, static_cast<uint32_t>(random() % kFileBytes), count, tally);
      }
      if (round % 6 != 0) continue;

      const auto own = dir_ / ("own" + std::to_string(t));
      {
        File writer;
        tally.Count(HOSTSIM_OP_CREATE);
        tally.Expect(CreateForWriting(writer, own) == 0, "create of an own file failed");
        uint32_t written = 0;
        tally.Count(HOSTSIM_OP_WRITE);
        tally.Expect(writer.Write("0123456789", 10, written) == 0 && written == 10, "write");
        tally.Count(HOSTSIM_OP_SEEK);
        tally.Count(HOSTSIM_OP_WRITE);
        tally.Expect(writer.SetFilePointer(3, 0) == 0 && writer.Write("xy", 2, written) == 0,
                     "rewrite in place");
        tally.Count(HOSTSIM_OP_CLOSE);  // as it goes
      }
      File reader;
      tally.Count(HOSTSIM_OP_CREATE);
      tally.Count(HOSTSIM_OP_READ);
      char back[16] = {};
      tally.Expect(OpenForReading(reader, own) == 0 && reader.Read(back, 16, got) == 0 &&
                       std::string(back, got) == "012xy56789",
                   "an own file did not read back as written");
      tally.Count(HOSTSIM_OP_CLOSE);
      reader.Close();
      tally.Count(HOSTSIM_OP_DELETE);
      tally.Expect(File::Delete(fixtures::HostPath(own)) == 0, "delete of a closed own file");
    }
  });
  ExpectNoErrors(total);
  EXPECT_EQ(total.failed, 0u);
  for (int op = HOSTSIM_OP_ANY; op <= HOSTSIM_OP_CLOSE; ++op) {
    EXPECT_EQ(hostsim_fault_count(op), total.ops[op]) << "operation kind " << op;
  }
}

// A rule numbers the operations of all threads together: however they
// interleave, exactly the operations it names fail or come up short.
TEST_F(HostsimConcurrency, FaultRulesHitExactlyTheOperationsTheyName) {
  constexpr int kRounds = 150;
  constexpr uint32_t kReads = kThreads * kRounds;  // and as many seeks
  struct Case {
    const char* name;
    std::function<void()> inject;
    uint32_t failed;
    uint32_t shortened;
  };
  const Case cases[] = {
      {"reads 101 to 150 fail", [] { hostsim_fault_fail_run(HOSTSIM_OP_READ, 101, 50, kInjected); },
       50, 0},
      {"every read from the 201st short",
       [] { hostsim_fault_short_run(HOSTSIM_OP_READ, 201, 0, 5); }, 0, kReads - 200},
      {"two empty reads, the second failing instead",
       [] {
         hostsim_fault_short_run(HOSTSIM_OP_READ, 300, 2, 0);
         hostsim_fault_fail_run(HOSTSIM_OP_READ, 301, 1, kInjected);
       },
       1, 1},
      {"every operation from the 1001st fails",
       [] { hostsim_fault_fail_run(HOSTSIM_OP_ANY, 1001, 0, kInjected); }, 2 * kReads - 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened before the rule is set, so that only seeks and reads are numbered.
    std::vector<File> files(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      ASSERT_EQ(OpenForReading(files[static_cast<size_t>(t)], Shared(t % 3)), 0);
    }
    hostsim_fault_reset();
    c.inject();
    const Tally total = RunThreads(kThreads, [&](int t, Tally& tally) {
      std::mt19937 random(static_cast<uint32_t>(t) + 100);
      for (int round = 0; round < kRounds; ++round) {
        const uint32_t offset = static_cast<uint32_t>(random() % (kFileBytes - 64));
        SeekAndRead(files[static_cast<size_t>(t)], t % 3, offset, 64, tally);
      }
    });
    ExpectNoErrors(total);
    EXPECT_EQ(total.failed, c.failed);
    EXPECT_EQ(total.shortened, c.shortened);
    EXPECT_EQ(hostsim_fault_count(HOSTSIM_OP_ANY), 2 * kReads);
  }
}

// Rules set and cleared while readers work: each read still either fails
// with the injected result or delivers the right bytes, at most as many as asked.
TEST_F(HostsimConcurrency, RulesChangeWhileOthersRead) {
  std::atomic<bool> done{false};
  std::thread injector([&] {
    for (uint32_t i = 0; !done.load(); ++i) {
      switch (i % 5) {
        case 0:
          hostsim_fault_fail_run(HOSTSIM_OP_READ, hostsim_fault_count(HOSTSIM_OP_READ) + 3, 0,
                                 kInjected);
          break;
        case 1:
          hostsim_fault_short_run(HOSTSIM_OP_READ, 1, 0, i % 7);
          break;
        case 2:
          hostsim_fault_fail(HOSTSIM_OP_ANY, i % 50, kInjected);
          break;
        case 3:
          hostsim_fault_short_read(i % 40, 0);
          break;
        default:
          hostsim_fault_reset();
          break;
      }
      std::this_thread::yield();
    }
  });
  const Tally total = RunThreads(kThreads - 1, [&](int t, Tally& tally) {
    std::mt19937 random(static_cast<uint32_t>(t) + 200);
    for (int round = 0; round < 40; ++round) {
      File file;
      const int f = static_cast<int>(random() % 3);
      const int32_t opened = OpenForReading(file, Shared(f));
      tally.Expect(opened == 0 || opened == kInjected, "open answered " + std::to_string(opened));
      if (opened != 0) continue;
      for (int i = 0; i < 10; ++i) {
        const uint32_t count = 1 + static_cast<uint32_t>(random() % 5000);
        SeekAndRead(file, f, static_cast<uint32_t>(random() % (kFileBytes - count)), count, tally);
      }
    }
  });
  done.store(true);
  injector.join();
  ExpectNoErrors(total);
}

// The feature answer and localized texts change while others ask: every
// answer is one of the settings, and no question goes uncounted.
TEST_F(HostsimConcurrency, FeatureAndLocalizerAnswerWhileSettingsChange) {
  hostsim_set_multiple_sequences(1);
  std::atomic<bool> done{false};
  std::thread setter([&] {
    for (uint32_t i = 0; !done.load(); ++i) {
      hostsim_set_localized_text("$$$/Hostsim/Concurrency", i % 2 != 0 ? "Gesetzt" : nullptr);
      std::this_thread::yield();
    }
  });
  constexpr uint32_t kQuestions = 2000;
  const Tally total = RunThreads(kThreads - 1, [&](int, Tally& tally) {
    tessel::config::Localizer* localizer = tessel::config::Localizer::Get();
    for (uint32_t i = 0; i < kQuestions; ++i) {
      tally.Expect(HVX::Feature::MultipleSequences(), "the feature answer changed");
      const ZUT::UTF16String text = localizer->LocalizeString("$$$/Hostsim/Concurrency=Default");
      tally.Expect(text == u"Default" || text == u"Gesetzt",
                   "a localized text neither set nor default");
    }
  });
  done.store(true);
  setter.join();
  ExpectNoErrors(total);
  EXPECT_EQ(hostsim_multiple_sequences_asked(), static_cast<uint32_t>(kThreads - 1) * kQuestions);
  hostsim_set_multiple_sequences(0);
  hostsim_set_localized_text("$$$/Hostsim/Concurrency", nullptr);
}

}  // namespace
