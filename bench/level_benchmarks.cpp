/*
 * Compares SIMD levels within one process by loading a separate copy of the plug-in for each. The
 * constructor sets DZ_SIMD_LEVEL, loads a copy and opens the files through it before going on to
 * the next level, then puts the variable back. Add registers an import for each pair of file and
 * level, and PrintSummary sets their rates against the pread benchmark of the same file, which is
 * registered elsewhere under the same format key.
 */
#include "bench/level_benchmarks.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace bench {
namespace {

std::string CopyName(SimdLevel level) {
  return std::string("plugin-") + SimdLevelName(level) + ".hvx";
}

std::string Name(const FileBench& file, SimdLevel level) {
  return file.format.key + "/plugin@" + SimdLevelName(level);
}

void Import(benchmark::State& state, FileBench& b, PluginFile& file) {
  for (auto _ : state) {
    // The last request takes what is left: 150000 frames go as 65536, 65536 and 18928. The output
    // goes into the FileBench's own request buffers, which its other import benchmarks overwrite
    // too, so two of them must not run at once.
    for (uint64_t start = 0; start < b.file.frames; start += kRequestFrames) {
      const auto count =
          static_cast<uint32_t>(std::min<uint64_t>(kRequestFrames, b.file.frames - start));
      const int32_t result =
          file.Import(static_cast<int64_t>(start), count, b.pieces.pointers.data());
      if (result != 0) {
        return state.SkipWithError(("ImportAudio answered " + std::to_string(result)).c_str());
      }
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(b.file.SampleBytes()));
}

}  // namespace

// Names a copy for each level, including those that cannot run here and for which the constructor
// makes no file.
std::vector<std::string> LevelCopyNames() {
  std::vector<std::string> names;
  for (SimdLevel level : kSimdLevels) names.push_back(CopyName(level));
  return names;
}

// Keeps a reference to `files`, so that vector must outlive this object and keep its order:
// opened[i] of each level belongs to files[i].
LevelBenchmarks::LevelBenchmarks(const std::string& pluginPath, const std::filesystem::path& folder,
                                 const std::vector<std::unique_ptr<FileBench>>& files)
    : files_(files) {
  const char* const given = std::getenv("DZ_SIMD_LEVEL");
  // Copied into a string because the pointer from getenv may not survive the setenv calls below.
  // An empty optional records that the variable was unset, which differs from set but empty.
  const std::optional<std::string> saved = given != nullptr ? std::optional(given) : std::nullopt;
  for (SimdLevel level : kSimdLevels) {
    if (!SimdLevelRuns(level)) continue;
    const std::filesystem::path copy = folder / CopyName(level);
    // Each level needs a file of its own: a loader such as dlopen hands back the library already
    // loaded when it is asked for the same file again, and with it the level already chosen.
    std::filesystem::copy_file(pluginPath, copy, std::filesystem::copy_options::overwrite_existing);
    // Read by the copy at its first conversion, when its first file's
    // header is read below.
    ::setenv("DZ_SIMD_LEVEL", SimdLevelName(level), 1);
    // Growing levels_ may move earlier entries, but the plug-ins and opened files sit behind
    // unique_ptr and keep their addresses, which the references passed on in Add rely on.
    Level& entry = levels_.emplace_back();
    entry.level = level;
    entry.plugin = std::make_unique<driver::PluginLibrary>(copy.string());
    if (!entry.plugin->Loaded()) throw std::runtime_error("cannot load " + copy.string());
    driver::InitRequest init;
    driver::Init(entry.plugin->Entry(), init);
    for (const auto& file : files) {
      entry.opened.push_back(std::make_unique<PluginFile>(entry.plugin->Entry(), file->file.path));
      if (entry.opened.back()->Status() != 0) {
        throw std::runtime_error("a copy of the plug-in cannot open " + file->file.path.string());
      }
    }
  }
  if (saved) {
    ::setenv("DZ_SIMD_LEVEL", saved->c_str(), 1);
  } else {
    ::unsetenv("DZ_SIMD_LEVEL");
  }
}

// Members go in reverse order of declaration, so each level's files are closed while the plug-in
// whose entry point they call is still loaded.
LevelBenchmarks::~LevelBenchmarks() = default;

void LevelBenchmarks::Add(BenchmarkList& list) {
  for (Level& level : levels_) {
    for (size_t i = 0; i < files_.size(); ++i) {
      bench::Add(list, Name(*files_[i], level.level), Import, std::ref(*files_[i]),
                 std::ref(*level.opened[i]));
    }
  }
}

void LevelBenchmarks::PrintSummary(const Results& results) const {
  std::printf(
      "\nWhole imports at each SIMD level in this process, as a fraction of the bare pread; in\n"
      "brackets beside AVX2's (medians of the ratios within a round)\n");
  std::printf("    %-34s", "");
  for (const Level& level : levels_) std::printf(" %-16s", SimdLevelName(level.level));
  std::printf("\n");
  for (const auto& file : files_) {
    std::printf("    %-34s", file->format.name.c_str());
    // The last level loaded is the yardstick for the brackets. Scalar only stands in when nothing
    // was loaded, as back() on an empty vector is undefined; the loop below then prints no cells.
    const std::string top = Name(*file, levels_.empty() ? SimdLevel::Scalar : levels_.back().level);
    for (const Level& level : levels_) {
      const std::string name = Name(*file, level.level);
      // A ratio of rates: an import at 8 GB/s beside a pread at 10 GB/s shows as 0.80.
      const Spread pread = results.Ratio(name, file->format.key + "/pread");
      const Spread beside = results.Ratio(name, top);
      char cell[48];
      std::snprintf(cell, sizeof cell, "%.2f (%.2f)", pread.median, beside.median);
      std::printf(" %-16s", pread.count == 0 ? "-" : cell);
    }
    std::printf("\n");
  }
  // Without AVX2 the best level below it should keep most of AVX2's pace.
  if (levels_.size() < 2 || levels_.back().level != SimdLevel::Avx2) return;
  // The check above leaves at least two levels, so this index cannot wrap.
  const SimdLevel below = levels_[levels_.size() - 2].level;
  for (const auto& file : files_) {
    const Spread r = results.Ratio(Name(*file, below), Name(*file, SimdLevel::Avx2));
    if (r.count == 0) continue;
    std::printf("    %-6s plugin@%-6s / plugin@avx2   goal 0.85x: %.2fx %s\n",
                file->format.key.c_str(), SimdLevelName(below), r.median,
                r.median >= 0.85 ? "met" : "missed");
  }
}

}  // namespace bench
