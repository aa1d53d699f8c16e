// Whole imports at every SIMD level in one process: a copy of the plug-in
// for each level, loaded and first used while DZ_SIMD_LEVEL names that
// level, reads each file in requests of 65536 frames, so that within a round
// the levels meet the same machine as the bare pread they are measured by.
#pragma once

#include "audio/convert/simd_level.h"
#include "bench/plugin_file.h"
#include "bench/read_benchmarks.h"
#include "bench/register.h"
#include "bench/results.h"
#include "driver/plugin_library.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The names of the copies, for the scratch folder.
std::vector<std::string> LevelCopyNames();

class LevelBenchmarks {
 public:
  // Copies `pluginPath` into `folder` once per level that runs here, and
  // opens every file of `files` through each copy.
  LevelBenchmarks(const std::string& pluginPath, const std::filesystem::path& folder,
                  const std::vector<std::unique_ptr<FileBench>>& files);
  ~LevelBenchmarks();
  LevelBenchmarks(const LevelBenchmarks&) = delete;
  LevelBenchmarks& operator=(const LevelBenchmarks&) = delete;

  // "<key>/plugin@<level>" for every file and level.
  void Add(BenchmarkList& list);
  // Each level's import as a fraction of the bare pread, and beside AVX2's.
  void PrintSummary(const Results& results) const;

 private:
  struct Level {
    SimdLevel level;
    std::unique_ptr<driver::PluginLibrary> plugin;
    std::vector<std::unique_ptr<PluginFile>> opened;  // one per file
  };
  const std::vector<std::unique_ptr<FileBench>>& files_;
  std::vector<Level> levels_;
};

}  // namespace bench
