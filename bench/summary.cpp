#include "bench/summary.h"

#include <cstdio>
#include <string>

namespace bench {
namespace {

struct Goal {
  const char* key;
  const char* plugin;   // the plug-in's benchmark
  const char* against;  // the benchmark it is compared with
  double ratio;
};

// What the plug-in should reach: whole imports in requests of 65536 frames,
// and random requests, beside libsndfile; whole imports beside a bare read.
constexpr Goal kGoals[] = {
    {"i16x2", "plugin_requests", "sndfile_requests", 4.0},
    {"i24x2", "plugin_requests", "sndfile_requests", 3.5},
    {"i32x2", "plugin_requests", "sndfile_requests", 3.0},
    {"f32x2", "plugin_requests", "sndfile_requests", 3.0},
    {"i8x1", "plugin_requests", "sndfile_requests", 6.0},
    {"i24x8", "plugin_requests", "sndfile_requests", 2.7},
    {"i16x2", "plugin_requests", "read_blocks", 0.6},
    {"i16x2", "plugin_random256", "sndfile_random256", 1.3},
    {"i16x2", "plugin_random1024", "sndfile_random1024", 1.8},
    {"i16x2", "plugin_random4096", "sndfile_random4096", 3.0},
    {"i24x2", "plugin_random256", "sndfile_random256", 1.3},
    {"i24x2", "plugin_random1024", "sndfile_random1024", 1.8},
    {"i24x2", "plugin_random4096", "sndfile_random4096", 3.0},
    {"f32x2", "plugin_random256", "sndfile_random256", 1.3},
    {"f32x2", "plugin_random1024", "sndfile_random1024", 1.8},
    {"f32x2", "plugin_random4096", "sndfile_random4096", 3.0},
    {"i24x8", "plugin_random256", "sndfile_random256", 1.3},
    {"i24x8", "plugin_random1024", "sndfile_random1024", 1.8},
    {"i24x8", "plugin_random4096", "sndfile_random4096", 3.0},
    {"i8x1", "plugin_random256", "sndfile_random256", 1.0},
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
    PrintRatio(results, k + "plugin_requests", k + "sndfile_requests",
               "plug-in / libsndfile, requests of 65536");
    PrintRatio(results, k + "plugin_whole", k + "sndfile_whole",
               "plug-in / libsndfile, whole file");
    PrintRatio(results, k + "plugin_requests", k + "read_blocks",
               "plug-in requests / read per block");
    PrintRatio(results, k + "plugin_whole", k + "read_whole", "plug-in whole / one read");
    std::printf("    random requests    plug-in MB/s  libsndfile MB/s   plug-in / libsndfile\n");
    for (uint32_t frames : kRandomSizes) {
      const std::string size = std::to_string(frames);
      const std::string plugin = k + "plugin_random" + size;
      const std::string sndfile = k + "sndfile_random" + size;
      const Spread r = results.Ratio(plugin, sndfile);
      if (!results.Has(plugin) || !results.Has(sndfile) || r.count == 0) {
        std::printf("    %5u frames       not measured\n", frames);
        continue;
      }
      std::printf("    %5u frames       %9.0f     %9.0f         %5.2fx [%.2f .. %.2f]\n", frames,
                  results.Rate(plugin).median, results.Rate(sndfile).median, r.median, r.low,
                  r.high);
    }
  }

  std::printf("\nGoals: medians of the ratios within a round\n");
  for (const Goal& goal : kGoals) {
    const std::string k = std::string(goal.key) + "/";
    const Spread r = results.Ratio(k + goal.plugin, k + goal.against);
    if (r.count == 0) {
      std::printf("    %-6s %-18s / %-19s goal %.2fx: not measured\n", goal.key, goal.plugin,
                  goal.against, goal.ratio);
    } else {
      std::printf("    %-6s %-18s / %-19s goal %.2fx: %.2fx %s\n", goal.key, goal.plugin,
                  goal.against, goal.ratio, r.median, r.median >= goal.ratio ? "met" : "missed");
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
