// Every selector with each of its allocations failing in turn: the call
// answers OutOfMemory or exactly what it answers when nothing fails; where a
// handler allocates before it writes, an OutOfMemory leaves the host's records
// and buffers as they were; the same call made again afterwards gives the
// normal outcome; nothing is left allocated and no file object stays open.
#include "driver/calls.h"
#include "driver/session.h"
#include "entry/x_import_entry.h"
#include "host/result.h"
#include "host/zut_file.h"
#include "hostsim/hostsim_control.h"
#include "tests/alloc/failing_new.h"
#include "tests/fixtures/aiff_builder.h"
#include "tests/fixtures/hostile_files.h"
#include "tests/fixtures/temp_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using driver::ChannelBuffers;
using driver::Session;
using fixtures::Bytes;

// The entry without counting, for setup and for the repeated call, so that only the call under
// test can fail.
constexpr XImportEntryFn kClean = &xImportEntry;
constexpr int32_t kOutOfMemory = ToInt(Result::OutOfMemory);
constexpr uint32_t kFrames = 40000;  // more than one block of 16-bit stereo
constexpr uint32_t kChunk = 1000;

// xImportEntry with its allocations counted, the one failing_new::Start named failing.
int32_t FailingEntry(uint32_t selector, void* stdParms, intptr_t param1, intptr_t param2) {
  // Only what is allocated between Arm and Disarm is counted, which keeps the test's own strings
  // and buffers out of the numbering.
  failing_new::Arm();
  const int32_t result = xImportEntry(selector, stdParms, param1, param2);
  failing_new::Disarm();
  return result;
}

// A 64-bit FNV-1a hash, fed byte by byte. It lets Sweep compare what two runs delivered without
// keeping their buffers; the order of the Add calls matters.
class Digest {
 public:
  Digest& Add(const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      hash_ = (hash_ ^ static_cast<const uint8_t*>(data)[i]) * 0x100000001B3ull;
    }
    return *this;
  }
  template <typename T>
  Digest& Add(const T& value) {
    // Hashes the object's own bytes, so a type with padding or pointers could give different
    // values for equal objects.
    return Add(&value, sizeof value);
  }
  Digest& Add(const ChannelBuffers& buffers) {
    // As a non-template, this overload is preferred for ChannelBuffers, so the samples are hashed
    // and not the bytes of the object that holds them.
    for (uint32_t c = 0; c < buffers.channels(); ++c) {
      Add(buffers.channel(c).data(), buffers.channel(c).size() * sizeof(float));
    }
    return *this;
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// What one run of a scenario saw.
struct Outcome {
  int32_t answer = 0;
  // A scenario that leaves this at 0 has only its answer compared.
  uint64_t digest = 0;     // of what the call delivered or wrote
  bool untouched = true;   // the host's records and buffers as before the call
  bool recovered = false;  // the call made again, nothing failing, went as normal
};

// One sequence of calls with its expected answer. Sweep runs it two times more than it has
// allocations, so `run` must build its own state on each call and leave nothing behind.
struct Scenario {
  const char* name;
  // The sum of the answers where a scenario makes several calls.
  int32_t normal;       // the answer when nothing fails
  bool allocatesFirst;  // an OutOfMemory must leave records and buffers untouched
  std::function<Outcome(XImportEntryFn)> run;
};

// Holds the test files and the reference samples, and the loop that fails each allocation of a
// scenario in turn. The tests differ only in the scenarios they hand to Sweep, apart from those
// that count or fail allocations themselves.
class AllocationSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    hostsim_fault_reset();
    // Off, so that a file's channels come all at once; one scenario turns it on for itself.
    hostsim_set_multiple_sequences(0);
    stereo_ = Write("stereo.aif",
                    fixtures::SimpleAiff(2, 16, 44100.0, fixtures::PatternSamples(kFrames, 2, 2)));
    // Three channels are the fewest that GetFileInfo hands out one at a time.
    threeChannels_ = Write(
        "three.aif", fixtures::SimpleAiff(3, 24, 48000.0, fixtures::PatternSamples(500, 3, 3)));
    // The whole file as the plug-in delivers it when nothing fails.
    Session session(kClean);
    // A fatal failure in SetUp keeps the test body from running, so no scenario is compared with
    // an incomplete reference.
    ASSERT_EQ(session.Open(stereo_), 0);
    ASSERT_EQ(session.GetFileInfo().result, 0);
    ASSERT_EQ(session.Import(0, kFrames, reference_.pointers()), 0);
  }
  void TearDown() override {
    // A scenario left by an exception skips its own reset of this setting.
    hostsim_set_multiple_sequences(0);
    std::cout << "[ sweep    ] " << allocations_ << " allocations failed: " << outOfMemory_
              << " of the plug-in's answered OutOfMemory, " << inStandIn_
              << " were the stand-in's\n";
  }

  std::u16string Write(const std::string& name, const Bytes& bytes) {
    fixtures::WriteFile(dir_ / name, bytes);
    return (dir_ / name).u16string();
  }

  // Whether `buffers` hold the reference's frames from `start`.
  bool HoldsReference(const ChannelBuffers& buffers, uint32_t start) const {
    // The caller keeps `start` plus the buffers' frames within kFrames, and the channels within
    // the reference's two. The comparison is bit for bit, without a tolerance for rounding.
    for (uint32_t c = 0; c < buffers.channels(); ++c) {
      if (std::memcmp(buffers.channel(c).data(), reference_.channel(c).data() + start,
                      buffers.frames() * sizeof(float)) != 0) {
        return false;
      }
    }
    return true;
  }

  // A session opened and described without failures, `imported` frames read.
  std::unique_ptr<Session> Described(const std::u16string& path, uint32_t imported = 0) {
    // The results are not checked here; a failed setup shows in the answer or the recovery of the
    // scenario that uses the session.
    auto session = std::make_unique<Session>(kClean);
    session->Open(path);
    session->GetFileInfo();
    // Reading some frames makes the first block's allocations now, outside the count, and moves
    // the position on: after 1000 frames, a request from -1 starts at frame 1000.
    if (imported != 0) {
      ChannelBuffers buffers(2, imported);
      session->Import(0, imported, buffers.pointers());
    }
    return session;
  }

  // Runs `scenario` once with nothing failing, then once for each allocation
  // it made, with that allocation failing.
  void Sweep(const Scenario& scenario) {
    SCOPED_TRACE(scenario.name);
    // The first run also fills what the stand-in keeps once made.
    scenario.run(&xImportEntry);
    const int64_t liveBefore = failing_new::Live();
    // 0 makes no allocation fail; the run only counts them, and that count bounds the loop below.
    failing_new::Start(0);
    const Outcome clean = scenario.run(&FailingEntry);
    const uint64_t allocations = failing_new::Counted();
    EXPECT_EQ(failing_new::Live(), liveBefore) << "allocations left behind";
    // Later runs are judged against this one, so a wrong clean run ends the sweep of this
    // scenario; the test goes on with the next.
    ASSERT_EQ(clean.answer, scenario.normal);
    ASSERT_TRUE(clean.recovered);
    std::cout << "[ sweep    ] " << scenario.name << ": " << allocations << " allocations\n";
    allocations_ += allocations;

    // Allocations are numbered from 1. A scenario that makes none skips the loop, and the clean
    // run is its whole test.
    for (uint64_t n = 1; n <= allocations; ++n) {
      // Both counts are taken anew for each run, so a leak is reported for the allocation that
      // caused it and not for all that follow.
      const int64_t live = failing_new::Live();
      const int32_t files = hostsim_live_files();
      failing_new::Start(n);
      const Outcome failed = scenario.run(&FailingEntry);
      // Up to allocation n the run repeats the clean one, so n must be reached again; otherwise
      // the scenario is not repeatable and this round has tested nothing.
      const bool reached = failing_new::Failed();
      EXPECT_EQ(failing_new::Live(), live) << "allocation " << n << ": allocations left behind";
      EXPECT_EQ(hostsim_live_files(), files) << "allocation " << n << ": a file object left open";
      EXPECT_TRUE(reached) << "allocation " << n << " was not made again";
      if (failing_new::FailedInStandIn()) {
        // The host's service failed: it throws, or reports the failure by its
        // result and the plug-in answers as for any failure of that service.
        ++inStandIn_;
        // How the plug-in answers a failed service depends on the service, so any answer that
        // ResultName knows will do.
        EXPECT_TRUE(ResultName(failed.answer) != nullptr) << "allocation " << n;
      } else if (failed.answer == kOutOfMemory) {
        ++outOfMemory_;
        // Scenarios without allocatesFirst may have written part of their output before the
        // allocation failed.
        EXPECT_TRUE(!scenario.allocatesFirst || failed.untouched)
            << "allocation " << n << ": OutOfMemory after writing to the host's records";
      } else {
        // The plug-in may cope with a failed allocation, but then nothing may differ: the same
        // answer and the same bytes as in the clean run.
        EXPECT_EQ(failed.answer, clean.answer) << "allocation " << n;
        EXPECT_EQ(failed.digest, clean.digest) << "allocation " << n << ": a different outcome";
      }
      // Required in every case above: no failure may leave state that spoils the next call.
      EXPECT_TRUE(failed.recovered) << "allocation " << n << ": the call made again went wrong";
    }
  }

  fixtures::TempDir dir_;
  std::u16string stereo_;
  std::u16string threeChannels_;
  ChannelBuffers reference_{2, kFrames};
  // These totals cover one test, since each test gets a fixture object of its own.
  uint64_t allocations_ = 0;
  uint64_t outOfMemory_ = 0;
  uint64_t inStandIn_ = 0;
};

TEST_F(AllocationSweep, SelectorsWithoutAFile) {
  const std::vector<Scenario> scenarios = {
      {"Init", 400, true,
       [](XImportEntryFn entry) {
         // Init only sets fields of the record, so the same bytes are expected from a second call
         // on a fresh record.
         driver::InitRequest request;
         Outcome outcome;
         outcome.answer = driver::Init(entry, request);
         outcome.digest = Digest().Add(request.bytes).value();
         outcome.untouched = request.UntouchedFrom(0);
         driver::InitRequest again;
         outcome.recovered = driver::Init(kClean, again) == 400 && again.bytes == request.bytes;
         return outcome;
       }},
      {"DescribeFormat", 0, true,
       [](XImportEntryFn entry) {
         driver::FormatRequest request;
         Outcome outcome;
         // DescribeFormat builds its strings before it sets the first field, which is why an
         // OutOfMemory must find the whole record untouched.
         outcome.answer = driver::DescribeFormat(entry, 0, request);
         outcome.digest = Digest().Add(request.bytes).value();
         outcome.untouched = request.UntouchedFrom(0);
         driver::FormatRequest again;
         outcome.recovered = driver::DescribeFormat(kClean, 0, again) == 0;
         return outcome;
       }},
      {"DescribeFormat past the one format", 301, true,
       [](XImportEntryFn entry) {
         driver::FormatRequest request;
         Outcome outcome;
         // Index 1 is refused before any string is built or field written.
         outcome.answer = driver::DescribeFormat(entry, 1, request);
         outcome.untouched = request.UntouchedFrom(0);
         outcome.recovered = true;
         return outcome;
       }},
      {"fixed answers and an unsupported selector", 100 + 101 + 3, true,
       [](XImportEntryFn entry) {
         Outcome outcome;
         // The answers are added, and 100 + 101 + 3 = 204 is what Sweep compares; one changed
         // answer changes the sum.
         outcome.answer = driver::Call(entry, Selector::Selector28) +
                          driver::Call(entry, Selector::Selector36) + entry(45, nullptr, 0, 0);
         outcome.recovered = true;
         return outcome;
       }},
  };
  for (const Scenario& scenario : scenarios) Sweep(scenario);
}

TEST_F(AllocationSweep, OpeningAndDescribing) {
  const std::vector<Scenario> scenarios = {
      {"OpenFile without private data", 0, true,
       [this](XImportEntryFn entry) {
         // Null private data makes this a first open, in which OpenFile allocates the private data
         // as well as the file object.
         driver::OpenRequest request(stereo_.c_str(), nullptr);
         const auto before = request.bytes;
         // Neither -1 nor the 1 that OpenFile stores, so a write to the reference shows.
         FileRef fileRef = 12345;
         Outcome outcome;
         outcome.answer = driver::Call(entry, Selector::OpenFile, driver::Param(&fileRef),
                                       driver::Param(request.data()));
         // The record is left out of the digest because it now holds the address of new private
         // data, which can differ from run to run.
         outcome.digest = Digest().Add(fileRef).value();
         outcome.untouched = request.bytes == before && fileRef == 12345;
         // The host disposes of whatever private data the record holds.
         driver::Dispose(kClean, fileRef, request.privateData());
         Session again(kClean);
         outcome.recovered = again.Open(stereo_) == 0 && again.GetFileInfo().result == 0;
         return outcome;
       }},
      {"OpenFile again after CloseFile", 0, true,
       [this](XImportEntryFn entry) {
         auto session = Described(stereo_, kChunk);
         // Closing frees the file object but keeps the handler, whose position stands at frame
         // 1000.
         session->Close();
         // With the session's private data in the record, OpenFile reuses it and allocates no
         // second one.
         driver::OpenRequest request(stereo_.c_str(), session->privateData());
         const auto before = request.bytes;
         FileRef fileRef = -1;
         Outcome outcome;
         outcome.answer = driver::Call(entry, Selector::OpenFile, driver::Param(&fileRef),
                                       driver::Param(request.data()));
         outcome.digest = Digest().Add(fileRef).value();
         outcome.untouched = request.bytes == before && fileRef == -1;
         // Opened again, the file goes on where its reading stopped.
         ChannelBuffers next(2, kChunk);
         // If the call under test succeeded, its file is still open here, and OpenFile closes it
         // before it takes the new one. The import from -1 must then deliver frames 1000 to 1999.
         outcome.recovered = session->Open(stereo_) == 0 &&
                             session->Import(-1, kChunk, next.pointers()) == 0 &&
                             HoldsReference(next, kChunk);
         return outcome;
       }},
      {"GetFileInfo", 0, false,
       [this](XImportEntryFn entry) {
         // The session already has a handler that has delivered frames, so the call also covers
         // replacing it.
         auto session = Described(stereo_, kChunk);
         const driver::FileInfoCall call = driver::GetFileInfo(entry, session->privateData());
         Outcome outcome;
         outcome.answer = call.result;
         outcome.digest = Digest().Add(call.request.bytes).value();
         outcome.untouched = call.request.OnlyItsFieldsWritten();
         ChannelBuffers all(2, kFrames);
         // The record check is repeated here because Sweep looks at `untouched` only for scenarios
         // with allocatesFirst, and GetFileInfo sets fields before it parses the header.
         outcome.recovered =
             call.request.OnlyItsFieldsWritten() && session->GetFileInfo().frames == kFrames &&
             session->Import(0, kFrames, all.pointers()) == 0 && HoldsReference(all, 0);
         return outcome;
       }},
      {"GetFileInfo, one channel at a time", ToInt(Result::MoreChannelsFollow), false,
       [this](XImportEntryFn entry) {
         // With three channels the last index is 2, so index 1 answers MoreChannelsFollow and not
         // LastChannel.
         hostsim_set_multiple_sequences(1);
         auto session = Described(threeChannels_);
         const driver::FileInfoCall call = driver::GetFileInfo(entry, session->privateData(), 1);
         Outcome outcome;
         outcome.answer = call.result;
         outcome.digest = Digest().Add(call.request.bytes).value();
         outcome.recovered = call.request.OnlyItsFieldsWritten() &&
                             session->GetFileInfo(1).result == ToInt(Result::MoreChannelsFollow);
         // Put back before returning, so that the next scenario gets its channels together again.
         hostsim_set_multiple_sequences(0);
         return outcome;
       }},
      {"CheckTrim", 0, true,
       [this](XImportEntryFn entry) {
         // CheckTrim needs a handler, which exists only after GetFileInfo.
         auto session = Described(stereo_);
         driver::TrimCheckRequest request(session->privateData());
         const auto before = request.bytes;
         Outcome outcome;
         outcome.answer = driver::CheckTrim(entry, request);
         outcome.untouched = request.bytes == before;
         outcome.recovered = session->CheckTrim() == 0;
         return outcome;
       }},
      {"CloseFile and DisposePrivateData", 0, true,
       [this](XImportEntryFn entry) {
         // Opened without a Session, because the calls under test free the private data
         // themselves.
         const driver::OpenedFile opened = driver::Open(kClean, stereo_);
         driver::GetFileInfo(kClean, opened.privateData);
         FileRef fileRef = opened.fileRef;
         Outcome outcome;
         // CloseFile sets the reference to -1, so DisposePrivateData skips its own close and only
         // deletes. Both answer 0, and so does their sum.
         outcome.answer = driver::Close(entry, fileRef, opened.privateData) +
                          driver::Dispose(entry, fileRef, opened.privateData);
         outcome.digest = Digest().Add(fileRef).value();
         // The private data is gone, so no call can be repeated; the reference is all that is left
         // to check.
         outcome.recovered = fileRef == -1;
         return outcome;
       }},
  };
  for (const Scenario& scenario : scenarios) Sweep(scenario);
}

TEST_F(AllocationSweep, AudioRequests) {
  const std::vector<Scenario> scenarios = {
      {"ImportAudio, the first request", 0, true,
       [this](XImportEntryFn entry) {
         // No frames are read beforehand, so the request under test makes the allocations of the
         // first block.
         auto session = Described(stereo_);
         ChannelBuffers buffers(2, kChunk);
         driver::ImportAudioRequest request(0, kChunk, buffers.pointers(), session->privateData());
         Outcome outcome;
         outcome.answer = driver::ImportAudio(entry, request);
         outcome.digest = Digest().Add(buffers).value();
         outcome.untouched = buffers.Untouched() && request.TailIntact();
         // A failed request leaves the position where it was, before frame 0.
         const uint32_t next = outcome.answer == 0 ? kChunk : 0;
         ChannelBuffers again(2, kChunk);
         // A start of -1 continues from the handler's position: frames 1000 to 1999 after a
         // success, 0 to 999 after a failure.
         outcome.recovered = session->Import(-1, kChunk, again.pointers()) == 0 &&
                             HoldsReference(again, next) && buffers.GuardsIntact();
         return outcome;
       }},
      {"ImportAudio across blocks after the first", 0, true,
       [this](XImportEntryFn entry) {
         auto session = Described(stereo_, kChunk);
         // 24000 frames, read on from frame 1000, end at 25000, within the 40000 of the file.
         ChannelBuffers buffers(2, 3 * kChunk * 8);
         driver::ImportAudioRequest request(-1, buffers.frames(), buffers.pointers(),
                                            session->privateData());
         Outcome outcome;
         outcome.answer = driver::ImportAudio(entry, request);
         outcome.digest = Digest().Add(buffers).value();
         outcome.untouched = buffers.Untouched();
         ChannelBuffers again(2, buffers.frames());
         // Asks for frame 1000 by number, so the check does not depend on whether the call under
         // test moved the position.
         outcome.recovered = session->Import(kChunk, again.frames(), again.pointers()) == 0 &&
                             HoldsReference(again, kChunk);
         return outcome;
       }},
      {"ReadSequentialAudio, the first request", 0, true,
       [this](XImportEntryFn entry) {
         auto session = Described(stereo_);
         ChannelBuffers buffers(2, kChunk);
         driver::ImportAudioRequest request(0, kChunk, buffers.pointers(), session->privateData());
         Outcome outcome;
         outcome.answer = driver::ReadSequentialAudio(entry, request);
         outcome.digest = Digest().Add(buffers).value();
         outcome.untouched = buffers.Untouched();
         // After a failure sequentialPosition is either still 0 or the -1 of a handler that never
         // delivered, which ReadSequentialAudio raises to 0. Both mean frame 0.
         const uint32_t next = outcome.answer == 0 ? kChunk : 0;
         ChannelBuffers again(2, kChunk);
         // ReadSequentialAudio reports a start of 0 or more, so -2 left in place shows that none
         // was reported.
         int64_t start = -2;
         outcome.recovered = session->ReadSequential(kChunk, again.pointers(), &start) == 0 &&
                             start == next && HoldsReference(again, next);
         return outcome;
       }},
      {"ResetSequentialAudio", 0, true,
       [this](XImportEntryFn entry) {
         auto session = Described(stereo_);
         ChannelBuffers first(2, kChunk);
         // Moves sequential reading to frame 1000 first; a reset without effect would then show as
         // a start of 1000.
         session->ReadSequential(kChunk, first.pointers());
         // Only the private data is used by a reset, so no frames and no buffers are given.
         driver::ImportAudioRequest request(0, 0, nullptr, session->privateData());
         const auto before = request.bytes;
         Outcome outcome;
         outcome.answer = driver::ResetSequentialAudio(entry, request);
         outcome.untouched = request.bytes == before;
         ChannelBuffers again(2, kChunk);
         int64_t start = -2;
         outcome.recovered = session->ReadSequential(kChunk, again.pointers(), &start) == 0 &&
                             start == 0 && HoldsReference(again, 0);
         return outcome;
       }},
  };
  for (const Scenario& scenario : scenarios) Sweep(scenario);
}

// After a file's first block, audio requests allocate nothing.
TEST_F(AllocationSweep, LaterRequestsAllocateNothing) {
  // Reading 1000 frames here uses up the allocations that the first block needs.
  auto session = Described(stereo_, kChunk);
  ChannelBuffers buffers(2, kChunk * 4);
  failing_new::Start(0);
  // Frames 5000 to 8999, so the request skips ahead instead of continuing at 1000.
  driver::ImportAudioRequest byPosition(5 * kChunk, buffers.frames(), buffers.pointers(),
                                        session->privateData());
  EXPECT_EQ(driver::ImportAudio(&FailingEntry, byPosition), 0);
  EXPECT_EQ(failing_new::Counted(), 0u);
  // Requests by position leave sequentialPosition at 0, so this one jumps back to the start of the
  // file. The start given here is overwritten.
  driver::ImportAudioRequest sequential(0, buffers.frames(), buffers.pointers(),
                                        session->privateData());
  EXPECT_EQ(driver::ReadSequentialAudio(&FailingEntry, sequential), 0);
  EXPECT_EQ(failing_new::Counted(), 0u);
}

TEST_F(AllocationSweep, TrimFile) {
  const std::filesystem::path destination = dir_ / "trimmed.aif";
  // The source as it was, to show after each run that trimming has not changed it.
  const std::vector<uint8_t> source = fixtures::ReadFile(dir_ / "stereo.aif");
  const Scenario scenario = {
      "TrimFile", 0, false, [&](XImportEntryFn entry) {
        // Removes what the last run's repeated trim left, so that `exists` below speaks of this
        // run alone.
        std::filesystem::remove(destination);
        Outcome outcome;
        // Frames 100 to 30099, inside the 40000 of the source.
        outcome.answer = driver::Trim(entry, stereo_, destination.u16string(), 100, 30000);
        std::error_code error;
        const bool exists = std::filesystem::exists(destination, error);
        // After a failure the digest stays 0; it is compared only if the answer equals that of the
        // clean run.
        if (outcome.answer == 0 && exists) {
          const std::vector<uint8_t> written = fixtures::ReadFile(destination);
          outcome.digest = Digest().Add(written.data(), written.size()).value();
        }
        // A failed trim leaves no destination.
        const bool nothingLeft = outcome.answer == 0 || !exists;
        std::filesystem::remove(destination);
        // Besides the second trim, recovery requires an unchanged source and, after a failure, no
        // partial file.
        outcome.recovered = nothingLeft && fixtures::ReadFile(dir_ / "stereo.aif") == source &&
                            driver::Trim(kClean, stereo_, destination.u16string(), 100, 30000) == 0;
        return outcome;
      }};
  Sweep(scenario);
}

// The stand-in's file service reports a failed allocation by its result, as
// the host's does, instead of throwing into the plug-in.
TEST_F(AllocationSweep, FileServiceFailsByItsResult) {
  const std::u16string path = (dir_ / "copy.aif").u16string();
  // The order matters: the first operation creates the file that the second deletes.
  const std::vector<std::function<int32_t()>> operations = {
      [&] {
        ZUT::File file;
        const int32_t result = file.Create(
            path, ZUT::FileAccessFlags::Write, ZUT::FileShareModeFlags::None,
            ZUT::FileCreateDispositionFlags::CreateAlways, ZUT::FileAttributesFlags::Normal, false);
        file.Close();
        return result;
      },
      [&] { return ZUT::File::Delete(path); },
  };
  for (size_t operation = 0; operation < operations.size(); ++operation) {
    // The number of allocations is not known beforehand, so n grows until a run ends without
    // reaching its failure. An operation with two allocations runs for n = 1 and 2, which must
    // give negative results, and for n = 3, which must give 0 and ends the loop.
    for (uint64_t n = 1;; ++n) {
      failing_new::Start(n);
      // Armed by hand, since these calls go straight to the file service and not through
      // FailingEntry.
      failing_new::Arm();
      int32_t result = 0;
      EXPECT_NO_THROW(result = operations[operation]())
          << "operation " << operation << ", allocation " << n;
      failing_new::Disarm();
      if (!failing_new::Failed()) {
        EXPECT_EQ(result, 0) << "operation " << operation;
        break;
      }
      EXPECT_LT(result, 0) << "operation " << operation << ", allocation " << n;
    }
  }
  // Leaves no numbered failure set for the tests that follow.
  failing_new::Start(0);
}

}  // namespace
