/*
 * Measures trimming a whole file through the plug-in beside a plain copy of its sample bytes. Both
 * count the source's sample bytes once per iteration, which makes their rates comparable. The
 * benchmarks hold references to the plug-in and the source, so both must outlive the run.
 */
#include "bench/trim_benchmarks.h"

#include "bench/register.h"

#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace bench {
namespace {

// The trim writer's piece: 65536 frames.
constexpr uint32_t kPieceFrames = 65536;

void Trim(benchmark::State& state, const driver::PluginLibrary& plugin, const AudioFile& source,
          const std::filesystem::path& destination) {
  // The range starts at frame 0 and takes the whole file, whose frame count must fit in 32 bits.
  for (auto _ : state) {
    const int32_t result =
        driver::Trim(plugin.Entry(), source.path.u16string(), destination.u16string(), 0,
                     static_cast<uint32_t>(source.frames));
    if (result != 0)
      return state.SkipWithError(("TrimFile answered " + std::to_string(result)).c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(source.SampleBytes()));
}

// The same bytes copied with plain reads and writes of the same piece size.
void Copy(benchmark::State& state, const AudioFile& source,
          const std::filesystem::path& destination) {
  // Allocated once, outside the timed loop. With 4-byte frames it holds 262144 bytes.
  std::vector<uint8_t> piece(uint64_t{kPieceFrames} * source.frameBytes);
  const int in = ::open(source.path.c_str(), O_RDONLY);
  for (auto _ : state) {
    // A new file each time, as TrimFile makes one.
    ::unlink(destination.c_str());
    const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The input stays open across iterations, so each one must seek back to the first sample byte.
    bool failed =
        in < 0 || out < 0 || ::lseek(in, static_cast<off_t>(source.dataOffset), SEEK_SET) < 0;
    // A short read or write counts as a failure. The last piece may be smaller: 600000 bytes in
    // pieces of 262144 go as 262144, 262144 and 75712.
    for (uint64_t left = source.SampleBytes(); left > 0 && !failed;) {
      const size_t size = static_cast<size_t>(std::min<uint64_t>(piece.size(), left));
      failed = ::read(in, piece.data(), size) != static_cast<ssize_t>(size) ||
               ::write(out, piece.data(), size) != static_cast<ssize_t>(size);
      left -= size;
    }
    if (out >= 0) ::close(out);
    // The output is closed by now, and break instead of return lets the input be closed too.
    if (failed) {
      state.SkipWithError("copy failed");
      break;
    }
  }
  if (in >= 0) ::close(in);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(source.SampleBytes()));
}

}  // namespace

void AddTrimBenchmarks(const driver::PluginLibrary* plugin, const AudioFile& source,
                       const std::filesystem::path& folder, BenchmarkList& list) {
  if (plugin != nullptr)
    Add(list, "trim/plugin", Trim, std::cref(*plugin), std::cref(source), folder / "trimmed.aif");
  Add(list, "trim/copy", Copy, std::cref(source), folder / "copied.raw");
}

}  // namespace bench
