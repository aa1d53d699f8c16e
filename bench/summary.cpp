/*
 * Turns the collected rates into the text report that ends a run. Results are looked up by name:
 * the read tables and the goals join a format key, a slash and a method, so the strings here must
 * match those the benchmarks were registered under. A name with no rate does not stop the report;
 * its place is taken by the stored error, a dash or words such as "not measured". Nothing is timed
 * or kept here, so the functions can be called in any order once the rounds are done.
 */
#include "bench/summary.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {
namespace {

// One line of the goal list. {"i16x2", "plugin", "pread", 0.70} compares "i16x2/plugin" with
// "i16x2/pread" and is met from a median ratio of 0.70 upwards. A key that matches no measured
// file is reported as not measured, not as missed.
struct Goal {
  const char* key;
  const char* plugin;   // the plug-in's benchmark
  const char* against;  // the benchmark it is compared with
  double ratio;         // the least plug-in / other speed
};

constexpr const char* kStereo[] = {"i16x2", "i24x2", "i32x2", "f32x2"};

// What the plug-in should reach, each a median of the ratios of speeds
// within a round: whole imports beside the bare pread of the same blocks and
// beside libsndfile, short requests beside libsndfile and the bare seek and
// read of the bytes they need.
std::vector<Goal> Goals() {
  std::vector<Goal> goals = {
      {"i16x2", "plugin", "pread", 0.70}, {"i24x2", "plugin", "pread", 0.72},
      {"i32x2", "plugin", "pread", 0.75}, {"f32x2", "plugin", "pread", 0.75},
      {"i8x1", "plugin", "pread", 0.58},  {"i24x8", "plugin", "pread", 0.72},
  };
  for (const char* key : {"i16x2", "i24x2", "i32x2", "f32x2", "i8x1", "i24x8"}) {
    goals.push_back({key, "plugin", "sndfile", 2.5});
    // The std::string makes this a comparison of characters; two const char pointers would be
    // compared by address.
    goals.push_back(
        {key, "plugin_random64", "sndfile_random64", key == std::string("i8x1") ? 1.05 : 1.0});
  }
  for (const char* key : kStereo) {
    goals.push_back({key, "plugin_random256", "sndfile_random256", 1.4});
    // Within 1.15 times the time of the bare seek and read.
    goals.push_back({key, "plugin_random256", "seekread_random256", 1 / 1.15});
    goals.push_back({key, "plugin_random1024", "sndfile_random1024", 1.9});
    goals.push_back(
        {key, "plugin_random4096", "sndfile_random4096", key == std::string("i16x2") ? 3.2 : 3.0});
  }
  // The two formats outside kStereo have goals for fewer request sizes: i8x1 none at 1024 or 4096
  // frames, i24x8 none at 1024, and neither has one against the bare seek and read.
  goals.push_back({"i8x1", "plugin_random256", "sndfile_random256", 1.2});
  goals.push_back({"i24x8", "plugin_random256", "sndfile_random256", 4.0});
  goals.push_back({"i24x8", "plugin_random4096", "sndfile_random4096", 3.5});
  return goals;
}

// `name` is the full registered name, while `label` is just the text shown. Without a rate, the
// error recorded under the same name explains why, and "not run" means that there is no error
// either.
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

// Speed of `a` over speed of `b`, so above 1 means that `a` is faster. The count is tested first
// because an empty Spread holds zeros, which would print as a real ratio of 0.00x.
void PrintRatio(const Results& results, const std::string& a, const std::string& b,
                const char* label) {
  const Spread r = results.Ratio(a, b);
  if (r.count == 0) {
    std::printf("    %-44s n/a\n", label);
    return;
  }
  std::printf("    %-44s %9.2fx       [%.2f .. %.2f]\n", label, r.median, r.low, r.high);
}

// `format` must take doubles, in the order median, low, high. It may use fewer, as "%.2f" does for
// the median alone, since printf ignores surplus arguments. Text beyond 63 characters is cut off.
std::string Cell(const Spread& s, const char* format) {
  char cell[64];
  std::snprintf(cell, sizeof cell, format, s.median, s.low, s.high);
  return cell;
}

// MB/s, and the median [quartiles] of the ratios to `base` within a round.
void PrintSequential(const Results& results, const std::string& k, const char* what,
                     const char* label) {
  const std::string name = k + what;
  if (!results.Has(name)) {
    const auto error = results.Errors().find(name);
    std::printf("    %-40s %s\n", label,
                error != results.Errors().end() ? error->second.c_str() : "not run");
    return;
  }
  // The strings from Cell are temporaries that live until the end of this whole statement, so
  // their c_str() pointers stay valid during the printf. In the row of a base itself, such as
  // pread, the ratio to that base is 1.00.
  std::printf("    %-40s %6.0f MB/s   %-20s %-20s %s\n", label, results.Rate(name).median,
              Cell(results.Ratio(name, k + "pread"), "%.2f [%.2f .. %.2f]").c_str(),
              Cell(results.Ratio(name, k + "floor"), "%.2f [%.2f .. %.2f]").c_str(),
              Cell(results.Ratio(name, k + "sndfile"), "%.2f").c_str());
}

}  // namespace

void PrintReadSummary(const Results& results,
                      const std::vector<std::unique_ptr<FileBench>>& files) {
  std::printf(
      "\nMedians over the rounds; ratios are medians [quartiles] of the ratios of speeds\n"
      "within a round (every method once a round, the order rotated each round)\n");
  for (const auto& file : files) {
    // The slash belongs to the prefix, so a method name can be appended directly: "i16x2/" and
    // "plugin" give "i16x2/plugin".
    const std::string k = file->format.key + "/";
    std::printf("\n%s (%s): %llu frames, %.1f MB of samples, %u of %u channels delivered\n",
                file->format.name.c_str(), file->format.key.c_str(),
                static_cast<unsigned long long>(file->file.frames),
                static_cast<double>(file->file.SampleBytes()) / 1e6, file->outputChannels,
                file->file.channels);
    std::printf(
        "    whole file, requests of 65536 frames   speed         / bare pread"
        "           / floor                / libsndfile\n");
    PrintSequential(results, k, "plugin", "plug-in");
    PrintSequential(results, k, "sndfile", "libsndfile");
    PrintSequential(results, k, "floor", "floor: pread + writing the floats");
    PrintSequential(results, k, "pread", "bare pread of the plug-in's blocks");
    std::printf(
        "    short requests, ns per request     plug-in  libsndfile  seek+read  ZUT::File"
        "   plug-in / libsndfile   time / seek+read: plug-in, ZUT::File\n");
    for (const std::string pattern : kPatterns) {
      for (uint32_t frames : kRandomSizes) {
        const std::string size = pattern + std::to_string(frames);
        const std::string plugin = k + "plugin_" + size;
        const std::string sndfile = k + "sndfile_" + size;
        const std::string bare = k + "seekread_" + size;
        const std::string host = k + "zutfile_" + size;
        // A row needs the plug-in and the bare read; if libsndfile or ZUT::File is missing, the
        // row still prints, with dashes in the columns that depend on it.
        if (!results.Has(plugin) || !results.Has(bare)) {
          std::printf("    %-6s %5u frames               not measured\n", pattern.c_str(), frames);
          continue;
        }
        // MB/s of the bytes a request needs into ns per request; the time
        // ratio plug-in / seek+read is the ratio of speeds the other way.
        const double bytes = static_cast<double>(frames) * file->file.frameBytes;
        // Bytes / (rate * 10^6) seconds, times 10^9, is bytes * 1000 / rate. For example, 256
        // frames of 4 bytes are 1024 bytes, which at 2048 MB/s take 500 ns.
        const auto ns = [&](const std::string& name) {
          return results.Has(name)
                     ? std::to_string(std::lround(bytes * 1e3 / results.Rate(name).median))
                     : std::string("-");
        };
        const auto ratio = [&](const std::string& a, const std::string& b) {
          return results.Ratio(a, b).count == 0 ? std::string("-")
                                                : Cell(results.Ratio(a, b), "%.2f [%.2f .. %.2f]");
        };
        // The last two columns pass `bare` as the numerator to get times: 1.15 there means 15%
        // slower than the bare seek and read, and corresponds to a speed ratio of about 0.87 in
        // the goals. These ratios are formed within rounds, so they can differ slightly from the
        // quotient of the ns figures in the same row, which come from separate medians.
        std::printf("    %-6s %5u frames           %8s  %10s  %9s  %9s   %-22s %-20s %s\n",
                    pattern.c_str(), frames, ns(plugin).c_str(), ns(sndfile).c_str(),
                    ns(bare).c_str(), ns(host).c_str(), ratio(plugin, sndfile).c_str(),
                    ratio(bare, plugin).c_str(), ratio(bare, host).c_str());
      }
    }
  }

  std::printf("\nGoals: medians of the ratios of speeds within a round\n");
  // The verdict uses the unrounded median, although two decimals are printed: a median of 1.396
  // against a goal of 1.4 shows as 1.40x and still counts as missed.
  for (const Goal& goal : Goals()) {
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

// These names carry no format key, as trimming is measured on one source file. When the plug-in
// does not trim, "trim/plugin" is never registered, so its row falls back to the error or "not
// run" while the copy can still show its speed.
void PrintTrimSummary(const Results& results) {
  std::printf("\nTrimming a whole file (MB/s of sample bytes): median [quartiles]\n");
  PrintRate(results, "trim/plugin", "TrimFile");
  PrintRate(results, "trim/copy", "plain read/write copy of the same bytes");
  PrintRatio(results, "trim/plugin", "trim/copy", "TrimFile / copy");
}

}  // namespace bench
