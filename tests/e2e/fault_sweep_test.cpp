// Every file operation of a whole import and of a whole trim made to fail in
// turn, and separately every read made to come back short. Each run must end
// in a failure the host can tell, or in exactly what a clean run delivers;
// no file object may be left behind and the source must stay as it was.
#include "host/result.h"
#include "tests/e2e/plugin_test.h"
#include "driver/session.h"
#include "tests/fixtures/hostile_files.h"
#include "tests/fixtures/temp_files.h"

#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

using fixtures::Bytes;
using driver::Channels;
using driver::Session;

constexpr int32_t kInjected = -77;  // the file service's failure in these runs
constexpr uint32_t kShortReads[] = {0, 5};

enum class StepKind { Open, Info, Import, Sequential, Reset, Close };

struct Step {
  StepKind kind;
  int64_t start = 0;
  uint32_t count = 0;
  int32_t channel = 0;
};

struct ImportCase {
  std::string name;
  Bytes file;
  bool oneChannelAtATime;
  std::vector<Step> plan;
};

// What a host reading a whole file does: describe it (each channel in turn
// when offered one at a time), read it whole, in consecutive pieces that go
// on from the position and past the end, sequentially, and again after the
// file was closed and opened.
std::vector<Step> ReadEverything(int64_t frames, int32_t channelsOffered) {
  std::vector<Step> plan{{StepKind::Open}};
  for (int32_t channel = 0; channel < channelsOffered; ++channel) {
    plan.push_back({StepKind::Info, 0, 0, channel});
    plan.push_back({StepKind::Import, 0, static_cast<uint32_t>(frames)});
  }
  plan.push_back({StepKind::Import, 0, 1000});
  for (int64_t done = 1000; done < frames + 1000; done += 1000)
    plan.push_back({StepKind::Import, -1, 1000});
  plan.push_back({StepKind::Reset});
  for (int64_t done = 0; done < frames; done += 777) plan.push_back({StepKind::Sequential, 0, 777});
  plan.push_back({StepKind::Close});
  plan.push_back({StepKind::Open});
  plan.push_back({StepKind::Import, frames / 2, 300});
  plan.push_back({StepKind::Close});
  return plan;
}

ImportCase MakeImportCase(const std::string& name, int16_t channels, int16_t bits, uint32_t frames,
                          const std::string& compression = "", bool oneChannelAtATime = false) {
  const uint32_t bytes = compression == "fl32" ? 4 : static_cast<uint32_t>(bits / 8);
  Bytes file = fixtures::SimpleAiff(
      channels, bits, 44100,
      fixtures::PatternSamples(frames, static_cast<uint32_t>(channels), bytes), compression);
  return {name, std::move(file), oneChannelAtATime,
          ReadEverything(frames, oneChannelAtATime ? channels : 1)};
}

std::vector<ImportCase> ImportCases() {
  std::vector<ImportCase> cases;
  cases.push_back(MakeImportCase("stereo-16bit-two-blocks", 2, 16, 9000));
  cases.push_back(MakeImportCase("mono-8bit", 1, 8, 300));
  cases.push_back(MakeImportCase("fl32-3ch", 3, 32, 5000, "fl32"));
  cases.push_back(MakeImportCase("24bit-4ch-one-at-a-time", 4, 24, 2000, "", true));
  const Bytes samples = fixtures::PatternSamples(2000, 2, 2);
  cases.push_back({"comm-after-ssnd-with-offset",
                   fixtures::AiffBuilder()
                       .Chunk("ANNO", {'x'})
                       .Chunk("SSND", fixtures::SsndData(samples, 8))
                       .Chunk("COMM", fixtures::CommData(2, 2000, 16, 44100))
                       .Build(),
                   false, ReadEverything(2000, 1)});
  return cases;
}

struct StepOutcome {
  int32_t result = 0;
  Channels samples;
};

bool Succeeded(StepKind kind, int32_t result) {
  if (kind == StepKind::Info) {
    return result == ToInt(Result::NoError) || result == ToInt(Result::MoreChannelsFollow) ||
           result == ToInt(Result::LastChannel);
  }
  return result == 0;
}

// The failures each step may answer when the file service fails under it.
bool IsExpectedFailure(StepKind kind, int32_t result) {
  switch (kind) {
    case StepKind::Open:
    case StepKind::Info:
      return result == ToInt(Result::FileUnreadable);
    case StepKind::Import:
    case StepKind::Sequential:
      // Rejected: a failed read in the search for the sample data leaves the
      // file without a place to read frames from.
      return result == ToInt(Result::NoFramesRead) || result == ToInt(Result::SeekFailed) ||
             result == kInjected || result == ToInt(Result::AudioRequestRejected);
    default:
      return false;
  }
}

// Runs the plan up to its first failure, then disposes as a host does.
std::vector<StepOutcome> RunImport(XImportEntryFn entry, const std::u16string& path,
                                   const std::vector<Step>& plan) {
  std::vector<StepOutcome> outcomes;
  driver::Session session(entry);
  uint32_t channels = 0;
  for (const Step& step : plan) {
    StepOutcome outcome;
    switch (step.kind) {
      case StepKind::Open:
        outcome.result = session.Open(path);
        break;
      case StepKind::Info: {
        const driver::FileInfo info = session.GetFileInfo(step.channel);
        outcome.result = info.result;
        channels = info.channels;
        break;
      }
      case StepKind::Import:
        outcome.result = session.Import(step.start, step.count, channels,
                                        outcome.samples);
        break;
      case StepKind::Sequential:
        outcome.result =
            session.ReadSequential(step.count, channels, outcome.samples);
        break;
      case StepKind::Reset:
        outcome.result = session.ResetSequential();
        break;
      case StepKind::Close:
        outcome.result = session.Close();
        break;
    }
    const bool succeeded = Succeeded(step.kind, outcome.result);
    outcomes.push_back(std::move(outcome));
    if (!succeeded) break;
  }
  session.Close();
  session.Dispose();
  return outcomes;
}

// How many runs ended in each result, 0 for a run that delivered everything.
using Tally = std::map<int32_t, int>;

struct SweepCounts {
  uint32_t failed = 0;     // runs with one operation failing
  uint32_t shortened = 0;  // runs with one read cut short
  Tally failedTally;
  Tally shortenedTally;
};

// Runs `run(fault, tally)` once with each of the first `operations` file
// operations failing, and once with each of the first `reads` reads cut
// short to each length of kShortReads.
template <typename Run>
void Sweep(uint32_t operations, uint32_t reads, SweepCounts& counts, const Run& run) {
  for (uint32_t n = 1; n <= operations; ++n) {
    hostsim_fault_reset();
    hostsim_fault_fail(HOSTSIM_OP_ANY, n, kInjected);
    run(" (operation " + std::to_string(n) + " fails)", counts.failedTally);
    ++counts.failed;
  }
  for (uint32_t n = 1; n <= reads; ++n) {
    for (uint32_t bytes : kShortReads) {
      hostsim_fault_reset();
      hostsim_fault_short_read(n, bytes);
      run(" (read " + std::to_string(n) + " cut to " + std::to_string(bytes) + " bytes)",
          counts.shortenedTally);
      ++counts.shortened;
    }
  }
}

std::string Describe(const Tally& tally) {
  std::ostringstream out;
  for (const auto& [result, runs] : tally) {
    const char* name = ResultName(result);
    out << " " << (name != nullptr ? name : "passed-through") << "(" << result << ")=" << runs;
  }
  return out.str();
}

void Report(const char* what, const SweepCounts& counts) {
  std::cout << what << ": " << counts.failed
            << " runs with an operation failing:" << Describe(counts.failedTally) << "\n"
            << what << ": " << counts.shortened
            << " runs with a read cut short:" << Describe(counts.shortenedTally) << "\n";
}

class FaultSweep : public e2e::PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    baseline_ = hostsim_live_files();
  }

  // Checks one faulty run of `plan` against the clean one.
  void CheckImportRun(const ImportCase& c, const std::vector<StepOutcome>& clean,
                      const std::string& fault, Tally& tally) {
    const auto outcomes = RunImport(plugin_.Entry(), path_, c.plan);
    ASSERT_LE(outcomes.size(), clean.size());
    for (size_t i = 0; i < outcomes.size(); ++i) {
      const StepKind kind = c.plan[i].kind;
      const StepOutcome& got = outcomes[i];
      if (Succeeded(kind, got.result)) {
        EXPECT_EQ(got.result, clean[i].result) << c.name << fault << " step " << i;
        EXPECT_TRUE(driver::SameBits(got.samples, clean[i].samples))
            << c.name << fault << ": step " << i
            << " succeeded with other samples than a clean run";
      } else {
        EXPECT_TRUE(IsExpectedFailure(kind, got.result))
            << c.name << fault << ": step " << i << " answered " << got.result;
      }
    }
    const StepOutcome& last = outcomes.back();
    ++tally[Succeeded(c.plan[outcomes.size() - 1].kind, last.result) ? 0 : last.result];
    EXPECT_EQ(hostsim_live_files(), baseline_)
        << c.name << fault << ": a file object was left behind";
    EXPECT_EQ(fixtures::ReadFile(dir_ / "source.aif"), source_) << c.name << fault;
  }

  void WriteSource(const Bytes& file) {
    source_ = file;
    fixtures::WriteFile(dir_ / "source.aif", file);
  }

  fixtures::TempDir dir_;
  std::u16string path_ = fixtures::HostPath(dir_ / "source.aif");
  Bytes source_;
  int32_t baseline_ = 0;
};

TEST_F(FaultSweep, EveryOperationOfAnImportFailsInTurn) {
  SweepCounts counts;
  for (const ImportCase& c : ImportCases()) {
    WriteSource(c.file);
    hostsim_set_multiple_sequences(c.oneChannelAtATime ? 1 : 0);
    hostsim_fault_reset();
    const auto clean = RunImport(plugin_.Entry(), path_, c.plan);
    ASSERT_EQ(clean.size(), c.plan.size()) << c.name << ": the clean run failed at step "
                                           << clean.size() - 1 << " with " << clean.back().result;
    Sweep(hostsim_fault_count(HOSTSIM_OP_ANY), hostsim_fault_count(HOSTSIM_OP_READ), counts,
          [&](const std::string& fault, Tally& tally) { CheckImportRun(c, clean, fault, tally); });
  }
  Report("import", counts);
}

struct TrimCase {
  std::string name;
  Bytes file;
  uint32_t start;
  uint32_t count;
};

std::vector<TrimCase> TrimCases() {
  const Bytes stereo = fixtures::SimpleAiff(2, 16, 44100, fixtures::PatternSamples(9000, 2, 2));
  const Bytes long16 = fixtures::SimpleAiff(2, 16, 44100, fixtures::PatternSamples(140000, 2, 2));
  const Bytes fl32 =
      fixtures::SimpleAiff(3, 32, 48000, fixtures::PatternSamples(3000, 3, 4), "fl32");
  const Bytes mono8 = fixtures::SimpleAiff(1, 8, 8000, fixtures::PatternSamples(301, 1, 1));
  return {
      {"stereo-inside", stereo, 10, 100},
      {"stereo-whole", stereo, 0, 9000},
      {"stereo-past-the-end", stereo, 8000, 2000},
      {"three-pieces", long16, 1000, 135000},
      {"fl32", fl32, 7, 2500},
      {"mono-8bit-odd", mono8, 0, 101},
  };
}

TEST_F(FaultSweep, EveryOperationOfATrimFailsInTurn) {
  const auto destination = dir_ / "trimmed.aif";
  const std::u16string destinationPath = fixtures::HostPath(destination);
  const std::set<int32_t> trimFailures = {ToInt(Result::OutOfMemory), ToInt(Result::WriteFailed),
                                          ToInt(Result::SourceHeaderUnreadable),
                                          ToInt(Result::SourceOpenFailed)};
  SweepCounts counts;
  for (const TrimCase& c : TrimCases()) {
    WriteSource(c.file);
    hostsim_fault_reset();
    ASSERT_EQ(driver::Trim(plugin_.Entry(), path_, destinationPath, c.start, c.count), 0)
        << c.name;
    const uint32_t operations = hostsim_fault_count(HOSTSIM_OP_ANY);
    const uint32_t reads = hostsim_fault_count(HOSTSIM_OP_READ);
    const Bytes clean = fixtures::ReadFile(destination);
    Sweep(operations, reads, counts, [&](const std::string& fault, Tally& tally) {
      const int32_t result =
          driver::Trim(plugin_.Entry(), path_, destinationPath, c.start, c.count);
      ++tally[result];
      if (result == 0) {
        EXPECT_EQ(fixtures::ReadFile(destination), clean)
            << c.name << fault << ": the trim succeeded with another file than a clean run";
      } else {
        EXPECT_EQ(trimFailures.count(result), 1u) << c.name << fault << ": answered " << result;
      }
      EXPECT_EQ(hostsim_live_files(), baseline_)
          << c.name << fault << ": a file object was left behind";
      EXPECT_EQ(fixtures::ReadFile(dir_ / "source.aif"), source_) << c.name << fault;
    });
  }
  Report("trim", counts);
}

}  // namespace
