/*
 * Measures what opening a file costs when its sound data lies behind a long run of empty chunks,
 * beside reading the same bytes and doing nothing with them. The file is written before either
 * benchmark is registered, and both credit the same number of header bytes to an iteration. That
 * shared count lets the summary turn rates back into milliseconds and read a ratio of rates as a
 * ratio of times.
 */
#include "bench/header_benchmarks.h"

#include "bench/bench_files.h"
#include "bench/plugin_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

constexpr uint32_t kReadBytes = 16384;
// FORM header and an 18-byte COMM chunk: stereo 16-bit, 100 frames.
constexpr uint8_t kHead[] = {'F', 'O', 'R',  'M',  0,    0,    0,  0, 'A', 'I', 'F', 'F', 'C',
                             'O', 'M', 'M',  0,    0,    0,    18, 0, 2,   0,   0,   0,   100,
                             0,   16,  0x40, 0x0E, 0xAC, 0x44, 0,  0, 0,   0,   0,   0};
constexpr uint32_t kFrames = 100;
constexpr uint32_t kFrameBytes = 4;

// The bytes ahead of the first sample: 38 of kHead, the run, then the SSND chunk's id, size,
// offset and block size. For a run of 1 MiB that is 38 + 1048576 + 16 = 1048630.
uint64_t HeaderBytes(uint64_t regionBytes) { return sizeof kHead + regionBytes + 16; }

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// FORM, COMM, `regionBytes` of zeros, SSND: written sparsely, then read
// once so that the runs find it in the page cache.
void WriteFile(const std::filesystem::path& path, uint64_t regionBytes) {
  // The whole chunk is 16 + 100 * 4 = 416 bytes, and its size field says 408, leaving out the id
  // and the size itself. Writing it past the end leaves a hole that reads as zeros. Eight zeros
  // make one empty chunk, so regionBytes must be a multiple of 8 for SSND to start on a chunk
  // boundary.
  std::vector<uint8_t> ssnd(16 + kFrames * kFrameBytes, 0);
  ssnd[0] = 'S', ssnd[1] = 'S', ssnd[2] = 'N', ssnd[3] = 'D';
  Put32(ssnd.data() + 4, static_cast<uint32_t>(ssnd.size() - 8));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const bool written =
      fd >= 0 && ::pwrite(fd, kHead, sizeof kHead, 0) == static_cast<ssize_t>(sizeof kHead) &&
      ::pwrite(fd, ssnd.data(), ssnd.size(), static_cast<off_t>(sizeof kHead + regionBytes)) ==
          static_cast<ssize_t>(ssnd.size());
  if (fd >= 0) ::close(fd);
  if (!written) throw std::runtime_error("cannot write " + path.string());
  WarmPageCache(path);
}

void Open(benchmark::State& state, const driver::PluginLibrary& plugin,
          const std::filesystem::path& path, uint64_t headerBytes) {
  for (auto _ : state) {
    // The close in PluginFile's destructor is timed too. The frames are compared as well as the
    // status, since the status stays 0 when an open yields no private data.
    const PluginFile file(plugin.Entry(), path);
    if (file.Status() != 0 || file.Frames() != kFrames) {
      return state.SkipWithError(("the open answered " + std::to_string(file.Status())).c_str());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * headerBytes));
}

void ReadHeader(benchmark::State& state, const std::filesystem::path& path, uint64_t headerBytes) {
  std::vector<uint8_t> buffer(kReadBytes);
  const int fd = ::open(path.c_str(), O_RDONLY);
  for (auto _ : state) {
    for (uint64_t at = 0; at < headerBytes; at += kReadBytes) {
      // A short count is normal at the end, so only zero or an error counts as failure: with a run
      // of 1 MiB the 65th read starts at 1048576 and gets the file's last 454 bytes.
      if (fd < 0 || ::pread(fd, buffer.data(), kReadBytes, static_cast<off_t>(at)) <= 0) {
        state.SkipWithError("read failed");
        break;
      }
    }
    benchmark::ClobberMemory();
  }
  if (fd >= 0) ::close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * headerBytes));
}

}  // namespace

void AddHeaderBenchmarks(const driver::PluginLibrary* plugin, const std::filesystem::path& path,
                         uint64_t regionBytes, BenchmarkList& list) {
  WriteFile(path, regionBytes);
  const uint64_t headerBytes = HeaderBytes(regionBytes);
  if (plugin != nullptr) Add(list, "header/plugin", Open, std::cref(*plugin), path, headerBytes);
  Add(list, "header/pread", ReadHeader, path, headerBytes);
}

void PrintHeaderSummary(const Results& results, uint64_t regionBytes) {
  std::printf("\nOpening a file with %.0f MiB of empty chunks before its sound data\n",
              static_cast<double>(regionBytes) / (1 << 20));
  // Rates are in millions of bytes per second, so 100,000,000 bytes at a median of 1000 take 100
  // ms. A benchmark without results shows as 0.0.
  const auto ms = [&](const char* name) {
    return results.Has(name)
               ? static_cast<double>(HeaderBytes(regionBytes)) / (results.Rate(name).median * 1e3)
               : 0.0;
  };
  std::printf("    %-44s %9.1f ms\n", "OpenFile and GetFileInfo", ms("header/plugin"));
  std::printf("    %-44s %9.1f ms\n", "bare pread of the header, 16 KiB at a time",
              ms("header/pread"));
  const Spread r = results.Ratio("header/pread", "header/plugin");
  if (r.count != 0) {
    std::printf("    %-44s %9.2fx       [%.2f .. %.2f]\n", "open time / read time", r.median, r.low,
                r.high);
  }
}

}  // namespace bench
