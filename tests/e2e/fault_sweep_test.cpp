// A whole import and a whole trim under every fault of the file service in
// turn: one operation failing, every operation from the nth on failing, reads
// that deliver fewer bytes or nothing (once, twice in a row, or everywhere),
// writes that write fewer bytes and say so. Each run must end in a failure
// the host can tell, or in exactly what a clean run delivers, which for the
// files libsndfile wrote is its reading; a failed trim leaves no destination,
// no file object may be left behind and the source must stay as it was.
#include "host/result.h"
#include "tests/e2e/plugin_test.h"
#include "driver/session.h"
#include "tests/e2e/fixture_set.h"
#include "tests/fixtures/hostile_files.h"
#include "tests/fixtures/temp_files.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace {

using driver::Channels;
using driver::Session;
using fixtures::Bytes;

constexpr int32_t kInjected = -77;  // the file service's failure in these runs
#ifdef DZ_HAVE_FIXTURES
constexpr long kWrittenByLibsndfile = 4;
#else
constexpr long kWrittenByLibsndfile = 0;  // a build without libsndfile writes none
#endif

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
  std::optional<e2e::FixtureEntry> written;  // a file libsndfile wrote, with its reading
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
          ReadEverything(frames, oneChannelAtATime ? channels : 1), std::nullopt};
}

std::vector<ImportCase> ImportCases() {
  std::vector<ImportCase> cases;
  cases.push_back(MakeImportCase("stereo-16bit-two-blocks", 2, 16, 9000));
  cases.push_back(MakeImportCase("mono-8bit", 1, 8, 300));
  cases.push_back(MakeImportCase("fl32-3ch", 3, 32, 5000, "fl32"));
  cases.push_back(MakeImportCase("24bit-4ch-one-at-a-time", 4, 24, 2000, "", true));
  const Bytes samples = fixtures::PatternSamples(2000, 2, 2);
  // Files libsndfile wrote: a clean run gives its reading, so every faulty
  // run that succeeds gives it too.
  for (const char* name : {"pcm16_stereo_short", "pcm24_3ch_22050", "aifc_fl32_mono_48000_short",
                           "aifc_none_pcm8_mono_short"}) {
    for (const e2e::FixtureEntry& entry : e2e::FixtureEntries()) {
      if (entry.name != name) continue;
      cases.push_back({entry.name, fixtures::ReadFile(entry.File()), false,
                       ReadEverything(entry.frames, 1), entry});
    }
  }
  cases.push_back({"comm-after-ssnd-with-offset",
                   fixtures::AiffBuilder()
                       .Chunk("ANNO", {'x'})
                       .Chunk("SSND", fixtures::SsndData(samples, 8))
                       .Chunk("COMM", fixtures::CommData(2, 2000, 16, 44100))
                       .Build(),
                   false, ReadEverything(2000, 1), std::nullopt});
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
        outcome.result = session.Import(step.start, step.count, channels, outcome.samples);
        break;
      case StepKind::Sequential:
        outcome.result = session.ReadSequential(step.count, channels, outcome.samples);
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

// One kind of fault, set for the nth operation of the kind it counts.
struct FaultRule {
  const char* name;  // with n in it
  int counted;       // the HOSTSIM_OP_ kind n counts; -1: one run, everywhere
  std::function<void(uint32_t n)> set;
  bool failsDeletes = false;  // a failed trim's destination may stay: its deletion fails too
};

const std::vector<FaultRule>& FaultRules() {
  static const std::vector<FaultRule> rules = {
      {"operation n fails", HOSTSIM_OP_ANY,
       [](uint32_t n) { hostsim_fault_fail(HOSTSIM_OP_ANY, n, kInjected); }},
      {"operations from n on fail", HOSTSIM_OP_ANY,
       [](uint32_t n) { hostsim_fault_fail_run(HOSTSIM_OP_ANY, n, 0, kInjected); }, true},
      {"seeks from n on fail", HOSTSIM_OP_SEEK,
       [](uint32_t n) { hostsim_fault_fail_run(HOSTSIM_OP_SEEK, n, 0, kInjected); }},
      {"reads from n on fail", HOSTSIM_OP_READ,
       [](uint32_t n) { hostsim_fault_fail_run(HOSTSIM_OP_READ, n, 0, kInjected); }},
      {"writes from n on fail", HOSTSIM_OP_WRITE,
       [](uint32_t n) { hostsim_fault_fail_run(HOSTSIM_OP_WRITE, n, 0, kInjected); }},
      {"read n delivers 5 bytes", HOSTSIM_OP_READ,
       [](uint32_t n) { hostsim_fault_short_run(HOSTSIM_OP_READ, n, 1, 5); }},
      {"read n delivers nothing", HOSTSIM_OP_READ,
       [](uint32_t n) { hostsim_fault_short_run(HOSTSIM_OP_READ, n, 1, 0); }},
      {"reads n and the next deliver nothing", HOSTSIM_OP_READ,
       [](uint32_t n) { hostsim_fault_short_run(HOSTSIM_OP_READ, n, 2, 0); }},
      {"write n writes 3 bytes", HOSTSIM_OP_WRITE,
       [](uint32_t n) { hostsim_fault_short_run(HOSTSIM_OP_WRITE, n, 1, 3); }},
      {"every read delivers at most 5 bytes", -1,
       [](uint32_t) { hostsim_fault_short_run(HOSTSIM_OP_READ, 1, 0, 5); }},
      {"every read delivers at most 1 byte", -1,
       [](uint32_t) { hostsim_fault_short_run(HOSTSIM_OP_READ, 1, 0, 1); }},
  };
  return rules;
}

using Tallies = std::map<std::string, Tally>;

// The operations of each kind that a clean run took.
struct CleanCounts {
  std::map<int, uint32_t> byKind;
  static CleanCounts Now() {
    CleanCounts counts;
    for (int kind : {HOSTSIM_OP_ANY, HOSTSIM_OP_SEEK, HOSTSIM_OP_READ, HOSTSIM_OP_WRITE}) {
      counts.byKind[kind] = hostsim_fault_count(kind);
    }
    return counts;
  }
};

// Runs `run(rule, fault, tally)` under every rule, for each n up to the
// operations of its kind that the clean run took (once for a rule that
// holds everywhere).
template <typename Run>
void Sweep(const CleanCounts& clean, Tallies& tallies, const Run& run) {
  for (const FaultRule& rule : FaultRules()) {
    const uint32_t last = rule.counted < 0 ? 1 : clean.byKind.at(rule.counted);
    for (uint32_t n = 1; n <= last; ++n) {
      hostsim_fault_reset();
      rule.set(n);
      std::string fault = rule.name;
      if (rule.counted >= 0) fault.replace(fault.find(" n"), 2, " " + std::to_string(n));
      run(rule, " (" + fault + ")", tallies[rule.name]);
    }
  }
}

std::string Describe(const Tally& tally) {
  std::ostringstream out;
  int runs = 0;
  for (const auto& [result, count] : tally) runs += count;
  out << runs << " runs:";
  for (const auto& [result, count] : tally) {
    const char* name = ResultName(result);
    out << " " << (name != nullptr ? name : "passed-through") << "(" << result << ")=" << count;
  }
  return out.str();
}

void Report(const char* what, const Tallies& tallies) {
  for (const auto& [rule, tally] : tallies) {
    std::cout << what << ", " << rule << ": " << Describe(tally) << "\n";
  }
}

// Checks a clean run against libsndfile's reading: every delivered frame,
// from where each request started, with zeros past the end.
void CheckAgainstReference(const ImportCase& c, const std::vector<StepOutcome>& clean) {
  const e2e::Reference reference(*c.written);
  const int64_t frames = c.written->frames;
  int64_t position = 0;    // where a continuing request starts
  int64_t sequential = 0;  // where a sequential one starts
  for (size_t i = 0; i < c.plan.size(); ++i) {
    const Step& step = c.plan[i];
    int64_t start = 0;
    switch (step.kind) {
      case StepKind::Import:
        start = step.start >= 0 ? step.start : position;
        position = std::min<int64_t>(start + step.count, frames);
        break;
      case StepKind::Sequential:
        start = sequential;
        sequential = std::min<int64_t>(start + step.count, frames);
        break;
      case StepKind::Reset:
        sequential = 0;
        continue;
      default:
        continue;
    }
    const Channels& got = clean[i].samples;
    ASSERT_EQ(got.size(), c.written->OutputChannels()) << c.name << " step " << i;
    for (uint32_t channel = 0; channel < got.size(); ++channel) {
      for (uint32_t k = 0; k < step.count; ++k) {
        ASSERT_EQ(driver::Bits(got[channel][k]), reference.Bits(start + k, channel))
            << c.name << " step " << i << ": frame " << start + k << ", channel " << channel;
      }
    }
  }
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

TEST_F(FaultSweep, AnImportFailsOrDeliversTheCleanRunsSamples) {
  Tallies tallies;
  const std::vector<ImportCase> cases = ImportCases();
  ASSERT_EQ(
      std::count_if(cases.begin(), cases.end(), [](const ImportCase& c) { return c.written; }),
      kWrittenByLibsndfile)
      << "the files libsndfile wrote are missing from " << e2e::FixtureDir();
  for (const ImportCase& c : cases) {
    WriteSource(c.file);
    hostsim_set_multiple_sequences(c.oneChannelAtATime ? 1 : 0);
    hostsim_fault_reset();
    const auto clean = RunImport(plugin_.Entry(), path_, c.plan);
    ASSERT_EQ(clean.size(), c.plan.size()) << c.name << ": the clean run failed at step "
                                           << clean.size() - 1 << " with " << clean.back().result;
    if (c.written) CheckAgainstReference(c, clean);
    Sweep(CleanCounts::Now(), tallies,
          [&](const FaultRule&, const std::string& fault, Tally& tally) {
            CheckImportRun(c, clean, fault, tally);
          });
  }
  Report("import", tallies);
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

TEST_F(FaultSweep, ATrimFailsAndLeavesNothingOrWritesTheCleanRunsFile) {
  const auto destination = dir_ / "trimmed.aif";
  const std::u16string destinationPath = fixtures::HostPath(destination);
  const std::set<int32_t> trimFailures = {ToInt(Result::OutOfMemory), ToInt(Result::WriteFailed),
                                          ToInt(Result::SourceHeaderUnreadable),
                                          ToInt(Result::SourceOpenFailed)};
  Tallies tallies;
  for (const TrimCase& c : TrimCases()) {
    WriteSource(c.file);
    hostsim_fault_reset();
    ASSERT_EQ(driver::Trim(plugin_.Entry(), path_, destinationPath, c.start, c.count), 0) << c.name;
    const CleanCounts counts = CleanCounts::Now();
    const Bytes clean = fixtures::ReadFile(destination);
    Sweep(counts, tallies, [&](const FaultRule& rule, const std::string& fault, Tally& tally) {
      std::filesystem::remove(destination);
      const int32_t result =
          driver::Trim(plugin_.Entry(), path_, destinationPath, c.start, c.count);
      const uint32_t deletes = hostsim_fault_count(HOSTSIM_OP_DELETE);
      hostsim_fault_reset();
      ++tally[result];
      if (result == 0) {
        EXPECT_EQ(fixtures::ReadFile(destination), clean)
            << c.name << fault << ": the trim succeeded with another file than a clean run";
      } else {
        EXPECT_EQ(trimFailures.count(result), 1u) << c.name << fault << ": answered " << result;
        // Where the service fails the deletion too, the trim must still have
        // asked for it: once before creating the file, once after failing.
        const bool deletionFailed = rule.failsDeletes && deletes == 2;
        EXPECT_TRUE(!std::filesystem::exists(destination) || deletionFailed)
            << c.name << fault << ": a failed trim left its destination";
      }
      EXPECT_EQ(hostsim_live_files(), baseline_)
          << c.name << fault << ": a file object was left behind";
      EXPECT_EQ(fixtures::ReadFile(dir_ / "source.aif"), source_) << c.name << fault;
    });
  }
  Report("trim", tallies);
}

}  // namespace
