// Benchmarks of the built plug-in beside libsndfile and bare reading, on
// files written in the run, in one process pinned to one core. Every
// benchmark runs once a round, the order rotated by one each round.
// `--quick` runs small files briefly, `--rounds=N` sets the rounds, `--cpu=N`
// the core (else the one the process started on); Google Benchmark's flags
// pass through (a filter, the minimum time). DZ_SIMD_LEVEL holds the
// conversions of the plug-in to a level, as everywhere.
#include "bench/bench_files.h"
#include "bench/header_benchmarks.h"
#include "bench/heap_counter.h"
#include "bench/kernel_benchmarks.h"
#include "bench/level_benchmarks.h"
#include "bench/plugin_file.h"
#include "bench/read_benchmarks.h"
#include "bench/results.h"
#include "bench/scratch_folder.h"
#include "bench/summary.h"
#include "bench/trim_benchmarks.h"
#include "audio/convert/simd_level.h"
#include "driver/plugin_library.h"
#include "host/result.h"

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sndfile.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Format;

// Each key becomes a file name in the scratch folder, so keys must differ. The first entry has a
// second role: its file is used to probe the plug-in and as the source of the trim benchmarks.
const std::vector<Format> kFormats = {
    {"16-bit stereo", "i16x2", 2, 2, false, SF_FORMAT_PCM_16},
    {"24-bit stereo", "i24x2", 2, 3, false, SF_FORMAT_PCM_24},
    {"32-bit stereo", "i32x2", 2, 4, false, SF_FORMAT_PCM_32},
    {"\"fl32\" stereo", "f32x2", 2, 4, true, SF_FORMAT_FLOAT},
    {"8-bit mono", "i8x1", 1, 1, false, SF_FORMAT_PCM_S8},
    {"24-bit, 8 channels", "i24x8", 8, 3, false, SF_FORMAT_PCM_24},
};

struct Options {
  bool quick = false;
  int rounds = 11;
  int cpu = -1;
  uint64_t sampleBytes = 100'000'000;
  // Borrowed pointers, into argv or into the static string in ParseOptions, so they stay valid for
  // the whole run.
  std::vector<char*> benchmarkArgs;
};

bool HasFlag(const std::vector<char*>& args, const char* flag) {
  for (const char* arg : args) {
    // Compares only the length of `flag`, so "--benchmark_min_time=0.5" matches
    // "--benchmark_min_time".
    if (std::strncmp(arg, flag, std::strlen(flag)) == 0) return true;
  }
  return false;
}

// Our own flag out, Google Benchmark's defaults in unless given.
Options ParseOptions(int argc, char** argv) {
  Options options;
  bool roundsGiven = false;
  // Google Benchmark expects the program name in the first place, as in argv.
  options.benchmarkArgs.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      options.quick = true;
    } else if (std::strncmp(argv[i], "--cpu=", 6) == 0) {
      options.cpu = std::atoi(argv[i] + 6);
    } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      // atoi answers 0 for text that is no number, and the lower bound turns that, like a negative
      // count, into one round.
      options.rounds = std::max(1, std::atoi(argv[i] + 9));
      roundsGiven = true;
    } else {
      options.benchmarkArgs.push_back(argv[i]);
    }
  }
  // Applied after the loop so that the order of flags does not matter: `--rounds=5 --quick` keeps
  // 5 rounds, while `--quick` alone gets 3.
  if (options.quick) {
    options.sampleBytes = 4'000'000;
    if (!roundsGiven) options.rounds = 3;
  }
  // Static because benchmarkArgs keeps a pointer to its characters after this function returns.
  static std::string minTime =
      options.quick ? "--benchmark_min_time=0.01" : "--benchmark_min_time=0.2";
  if (!HasFlag(options.benchmarkArgs, "--benchmark_min_time")) {
    options.benchmarkArgs.push_back(minTime.data());
  }
  return options;
}

std::string PluginPath() {
  const char* overridden = std::getenv("DZ_PLUGIN");
  // An empty DZ_PLUGIN counts as unset and falls back to the path built in.
  return overridden != nullptr && *overridden != '\0' ? overridden : DZ_PLUGIN_PATH;
}

// Whether the plug-in imports audio yet, tried on a generated file.
bool PluginReads(const driver::PluginLibrary& plugin, const bench::AudioFile& file) {
  bench::PluginFile probe(plugin.Entry(), file.path);
  // Only UnsupportedSelector means that the function is absent. Any other failure still counts as
  // reading, so that the benchmarks run and can show it.
  if (probe.Status() == ToInt(Result::UnsupportedSelector)) return false;
  // One float per channel is enough for the one-frame request below. The vector keeps its size
  // from here on, because `buffers` points into it.
  std::vector<float> samples(probe.OutputChannels() == 0 ? 1 : probe.OutputChannels());
  std::vector<float*> buffers;
  for (float& sample : samples) buffers.push_back(&sample);
  return probe.Import(0, 1, buffers.data()) != ToInt(Result::UnsupportedSelector);
}

bool PluginTrims(const driver::PluginLibrary& plugin, const bench::AudioFile& file,
                 const std::filesystem::path& folder) {
  // The trial output goes to "probe.aif", one of the names Run gives the scratch folder. As with
  // reading, a failure other than UnsupportedSelector still counts as trimming.
  const int32_t result =
      driver::Trim(plugin.Entry(), file.path.u16string(), (folder / "probe.aif").u16string(), 0, 1);
  return result != ToInt(Result::UnsupportedSelector);
}

// Resident memory of this process in bytes.
int64_t ResidentBytes() {
  long long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  // The first two fields of statm are the total and the resident size, both in pages; hence the
  // multiplication by the page size.
  const bool read = std::fscanf(statm, "%lld %lld", &pages, &resident) == 2;
  std::fclose(statm);
  return read ? resident * ::sysconf(_SC_PAGESIZE) : -1;
}

// Peak heap of a whole import, requests of 65536 frames, from OpenFile to
// DisposePrivateData, and what the resident memory grew by until the last
// request; the host's buffers are made (and touched) beforehand.
void MeasureImportHeap(const driver::PluginLibrary& plugin, const std::filesystem::path& folder,
                       uint64_t sampleBytes) {
  const bench::AudioFile file = bench::WriteSparseAiff(folder / "heap.aif", sampleBytes);
  bench::ChannelBuffers buffers(2, bench::kRequestFrames);
  int32_t result = 0;
  int64_t residentGrowth = 0;
  // Starts after the sparse file and the host's buffers are made, so their allocations are not
  // part of the peak.
  bench::HeapPeakScope scope;
  {
    const int64_t residentBefore = ResidentBytes();
    // Lives in this inner block so that the file is closed and its private data disposed of before
    // the peak is read below.
    bench::PluginFile opened(plugin.Entry(), file.path);
    result = opened.Status();
    // The last request is cut to the frames that remain: 10,000,000 bytes are 2,500,000 frames, so
    // 38 requests of 65,536 are followed by one of 9,632. A failure ends the loop and its code is
    // printed with the figures.
    for (uint64_t start = 0; start < file.frames && result == 0; start += bench::kRequestFrames) {
      const auto count =
          static_cast<uint32_t>(std::min<uint64_t>(bench::kRequestFrames, file.frames - start));
      result = opened.Import(static_cast<int64_t>(start), count, buffers.pointers.data());
    }
    // Taken while the file is still open, so memory the plug-in holds between requests is
    // included.
    residentGrowth = ResidentBytes() - residentBefore;
  }
  std::printf(
      "    %7.0f MB file: peak heap %lld bytes in %lld allocations, resident memory "
      "grew by %lld KiB%s\n",
      static_cast<double>(file.SampleBytes()) / 1e6, static_cast<long long>(scope.PeakAboveStart()),
      static_cast<long long>(scope.Allocations()), static_cast<long long>(residentGrowth / 1024),
      result == 0 ? "" : (" (import answered " + std::to_string(result) + ")").c_str());
  // Removed at once, as the next measurement writes a file of the same name.
  std::filesystem::remove(file.path);
}

// Pins the process to `cpu`, or to the core it runs on: every method then
// meets the same core and caches. Answers the core, -1 if it cannot pin.
int PinToOneCore(int cpu) {
  if (cpu < 0) cpu = ::sched_getcpu();
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  // Process id 0 means the calling thread; threads it creates later inherit the mask.
  return cpu >= 0 && ::sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

int Run(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  // Pinned before the plug-in is loaded and before files are written, so that all later work,
  // including any new thread, stays on the core.
  const int cpu = PinToOneCore(options.cpu);
  int benchmarkArgc = static_cast<int>(options.benchmarkArgs.size());
  // Initialize takes out the flags it knows and lowers the count. What is left over is unknown to
  // both parsers and ends the run with status 2.
  benchmark::Initialize(&benchmarkArgc, options.benchmarkArgs.data());
  if (benchmark::ReportUnrecognizedArguments(benchmarkArgc, options.benchmarkArgs.data())) return 2;

  // Declared ahead of the benchmark objects that receive a pointer to it, so it is destroyed after
  // them.
  const driver::PluginLibrary plugin(PluginPath());
  if (!plugin.Loaded()) {
    std::fprintf(stderr, "cannot load the plug-in at %s\n", PluginPath().c_str());
    return 1;
  }
  driver::InitRequest init;
  driver::Init(plugin.Entry(), init);

  // Lists the files by name before any is written: the fixed ones, one per format, and the copies
  // for the level benchmarks.
  std::vector<std::string> names = {"probe.aif", "trimmed.aif", "copied.raw", "heap.aif",
                                    "header.aif"};
  for (const Format& format : kFormats) names.push_back(format.key + ".aif");
  for (const std::string& name : bench::LevelCopyNames()) names.push_back(name);
  const bench::ScratchFolder folder(names);
  std::printf("Writing %zu files of %.0f MB of samples with libsndfile...\n", kFormats.size(),
              static_cast<double>(options.sampleBytes) / 1e6);
  std::vector<bench::AudioFile> audio;
  for (const Format& format : kFormats) {
    audio.push_back(bench::WriteWithSndfile(folder.path() / (format.key + ".aif"), format,
                                            options.sampleBytes));
    // Without this the first benchmark to read a file could pay for disk access that later ones
    // are spared.
    bench::WarmPageCache(audio.back().path);
  }

  const bool reads = PluginReads(plugin, audio.front());
  const bool trims = PluginTrims(plugin, audio.front(), folder.path());
  if (!reads) std::printf("The plug-in does not import audio yet: its figures are left out.\n");
  if (!trims) std::printf("The plug-in does not trim yet: its figures are left out.\n");

  // Held by pointer so that a FileBench keeps its address while the vector grows and benchmarks
  // are added for it.
  std::vector<std::unique_ptr<bench::FileBench>> files;
  bench::BenchmarkList benchmarks;
  int status = 0;
  for (size_t i = 0; i < kFormats.size(); ++i) {
    files.push_back(
        std::make_unique<bench::FileBench>(kFormats[i], audio[i], reads ? &plugin : nullptr));
    if (reads) {
      // Compared with libsndfile's reading before anything is timed. A mismatch makes the exit
      // status 1, but the run goes on and still prints its figures.
      const uint64_t mismatches = bench::CountMismatches(*files.back());
      if (mismatches != 0) {
        std::printf("%s: %llu samples differ from libsndfile's reading\n", kFormats[i].name.c_str(),
                    static_cast<unsigned long long>(mismatches));
        status = 1;
      }
    }
    bench::AddReadBenchmarks(*files.back(), benchmarks);
  }
  bench::AddTrimBenchmarks(trims ? &plugin : nullptr, audio.front(), folder.path(), benchmarks);
  const uint64_t emptyChunkBytes = options.quick ? (4u << 20) : (64u << 20);
  bench::AddHeaderBenchmarks(reads ? &plugin : nullptr, folder.path() / "header.aif",
                             emptyChunkBytes, benchmarks);
  bench::KernelBenchmarks kernels(kFormats);
  kernels.Add(benchmarks);
  // Stays null when the plug-in does not read, which is why the summary below tests it.
  std::unique_ptr<bench::LevelBenchmarks> levels;
  if (reads) {
    levels = std::make_unique<bench::LevelBenchmarks>(PluginPath(), folder.path(), files);
    levels->Add(benchmarks);
  }

  std::printf("CPU: %s AVX2; conversions at SIMD level %s; %s\n",
              __builtin_cpu_supports("avx2") ? "with" : "without", SimdLevelName(BestSimdLevel()),
              cpu >= 0 ? ("pinned to core " + std::to_string(cpu)).c_str() : "not pinned");
  bench::Results results(::isatty(STDOUT_FILENO) != 0);
  for (int round = 0; round < options.rounds; ++round) {
    // Progress goes to stderr and so stays out of redirected results.
    std::fprintf(stderr, "round %d of %d\n", round + 1, options.rounds);
    bench::BenchmarkList order = benchmarks;
    // Rotating a fresh copy gives each round another starting point, so no benchmark always runs
    // first or always follows a pause: A B C becomes B C A in round 1 and is A B C again in round
    // 3.
    std::rotate(order.begin(), order.begin() + static_cast<ptrdiff_t>(round % order.size()),
                order.end());
    // Google Benchmark's registry is global; without clearing it, the benchmarks of earlier rounds
    // would run again alongside the new order.
    benchmark::ClearRegisteredBenchmarks();
    bench::RegisterAll(order);
    // Called before the run so that the results that follow are counted towards this round.
    results.StartRound(round);
    benchmark::RunSpecifiedBenchmarks(&results);
  }
  bench::PrintReadSummary(results, files);
  bench::PrintTrimSummary(results);
  bench::PrintHeaderSummary(results, emptyChunkBytes);
  kernels.PrintSummary(results);
  if (levels) levels->PrintSummary(results);

  // Left until the timed rounds are over, so that importing a file of up to 1 GB cannot disturb
  // the caches during them.
  if (reads) {
    std::printf("\nMemory of a whole import (OpenFile to DisposePrivateData)\n");
    MeasureImportHeap(plugin, folder.path(), 10'000'000);
    if (!options.quick) MeasureImportHeap(plugin, folder.path(), 1'000'000'000);
  }
  // Errors are listed at the end, after the summaries, and any one of them makes the exit status
  // 1.
  for (const auto& [name, error] : results.Errors()) {
    std::printf("failed: %s: %s\n", name.c_str(), error.c_str());
    status = 1;
  }
  benchmark::Shutdown();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Catching here also guarantees that the stack is unwound, so the destructors of Run's objects
  // are run when setup throws.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark setup failed: %s\n", e.what());
    return 1;
  }
}
