#include "bench/summary.h"

#include <cstdio>
#include <string>

namespace bench {
namespace {

struct Goal {
  const char* key;
  const char* against;  // the benchmark the plug-in's requests are compared with
  double ratio;
};

// What the plug-in's requests of 65536 frames should reach.
constexpr Goal kGoals[] = {
    {"i16x2", "sndfile_requests", 2.5}, {"i24x2", "sndfile_requests", 2.0},
    {"i32x2", "sndfile_requests", 2.0}, {"f32x2", "sndfile_requests", 2.0},
    {"i8x1", "sndfile_requests", 3.0},  {"i24x8", "sndfile_requests", 1.5},
    {"i16x2", "read_blocks", 0.35},
};

void PrintRate(const Results& results, const std::string& name, const char* label) {
  if (!results.Has(name)) {
    const auto error = results.Errors().find(name);
    std::printf("    %-44s %s\n", label,
                error != results.Errors().end() ? error->second.c_str() : "not run");
    return;
  }
  const Spread s = results.Rate(name);
  std::printf("    %-44s %9.0f MB/s  [%.0f .. %.0f]\n", label, s.median, s.low, s.high);
}

void PrintRatio(const Results& results, const std::string& a, const std::string& b,
                const char* label) {
  const Spread r = results.Ratio(a, b);
  if (r.count == 0) {
    std::printf("    %-44s n/a\n", label);
    return;
  }
  std::printf("    %-44s %9.2fx       [%.2f .. %.2f]\n", label, r.median, r.low, r.high);
}

}  // namespace

void PrintReadSummary(const Results& results,
                      const std::vector<std::unique_ptr<FileBench>>& files) {
  std::printf("\nThroughput in MB/s of stored sample bytes (10^6 bytes/s): median [quartiles]\n");
  std::printf("Ratios: median [quartiles] of the ratios within each round\n");
  for (const auto& file : files) {
    const std::string k = file->format.key + "/";
    std::printf("\n%s (%s): %llu frames, %.1f MB of samples, %u of %u channels delivered\n",
                file->format.name.c_str(), file->format.key.c_str(),
                static_cast<unsigned long long>(file->file.frames),
                static_cast<double>(file->file.SampleBytes()) / 1e6, file->outputChannels,
                file->file.channels);
    PrintRate(results, k + "plugin_requests", "plug-in, requests of 65536 frames");
    PrintRate(results, k + "plugin_whole", "plug-in, one request for the whole file");
    PrintRate(results, k + "sndfile_requests", "libsndfile, requests of 65536 frames");
    PrintRate(results, k + "sndfile_whole", "libsndfile, into whole-file buffers");
    PrintRate(results, k + "read_blocks", "read only, one seek+read per block");
    PrintRate(results, k + "read_whole", "read only, one read of the whole file");
    PrintRate(results, k + "plugin_random", "plug-in, random requests of 1024 frames");
    PrintRate(results, k + "sndfile_random", "libsndfile, random requests of 1024 frames");
    PrintRatio(results, k + "plugin_requests", k + "sndfile_requests",
               "plug-in / libsndfile, requests of 65536");
    PrintRatio(results, k + "plugin_whole", k + "sndfile_whole",
               "plug-in / libsndfile, whole file");
    PrintRatio(results, k + "plugin_requests", k + "read_blocks",
               "plug-in requests / read per block");
    PrintRatio(results, k + "plugin_whole", k + "read_whole", "plug-in whole / one read");
    PrintRatio(results, k + "plugin_random", k + "sndfile_random",
               "plug-in / libsndfile, random 1024");
  }

  std::printf("\nGoals for the plug-in's requests of 65536 frames\n");
  for (const Goal& goal : kGoals) {
    const std::string k = std::string(goal.key) + "/";
    const Spread r = results.Ratio(k + "plugin_requests", k + goal.against);
    if (r.count == 0) {
      std::printf("    %-6s / %-17s goal %.2fx: not measured\n", goal.key, goal.against,
                  goal.ratio);
    } else {
      std::printf("    %-6s / %-17s goal %.2fx: %.2fx %s\n", goal.key, goal.against, goal.ratio,
                  r.median, r.median >= goal.ratio ? "met" : "missed");
    }
  }
}

void PrintTrimSummary(const Results& results) {
  std::printf("\nTrimming a whole file (MB/s of sample bytes): median [quartiles]\n");
  PrintRate(results, "trim/plugin", "TrimFile");
  PrintRate(results, "trim/copy", "plain read/write copy of the same bytes");
  PrintRatio(results, "trim/plugin", "trim/copy", "TrimFile / copy");
}

}  // namespace bench
