/*
 * Times the sample conversions by themselves, on blocks of at most 32 KiB filled with repeatable
 * pseudo-random bytes. The constructor builds one KernelData per format, Add registers a decode
 * and a convert run on it for each SIMD level that runs here, and PrintSummary finds the results
 * by building the same names again. The runs hold references to those blocks, so the
 * KernelBenchmarks object must outlive them.
 */
#include "bench/kernel_benchmarks.h"

#include "audio/convert/converter.h"
#include "audio/convert/simd_level.h"

#include <cstdio>
#include <random>
#include <string>

namespace bench {
namespace {

constexpr uint32_t kBlockBytes = 32768;

}  // namespace

// Stands outside the unnamed namespace because the header declares it as bench::KernelData. The
// initializers of the buffers use `frames` and `delivered`, so those fields must stay declared
// first. Only whole frames are kept: 24-bit stereo gives 32768 / 6 = 5461 frames and 32766 stored
// bytes.
struct KernelData {
  explicit KernelData(const Format& fmt)
      : format(fmt),
        frames(kBlockBytes / (fmt.bytesPerSample * fmt.channels)),
        delivered(fmt.channels < 6 ? fmt.channels : 6),
        stored(size_t{frames} * fmt.bytesPerSample * fmt.channels),
        interleaved(size_t{frames} * fmt.channels),
        channels(delivered, std::vector<float>(frames)) {
    std::mt19937 random(5);
    for (uint8_t& byte : stored) byte = static_cast<uint8_t>(random());
    // These point into this object's own buffers; a copy's pointers would still lead to the
    // original.
    for (auto& channel : channels) pointers.push_back(channel.data());
  }
  Format format;
  uint32_t frames;
  uint32_t delivered;
  std::vector<uint8_t> stored;
  std::vector<float> interleaved;
  std::vector<std::vector<float>> channels;
  std::vector<float*> pointers;
};

namespace {

// The decoder is made for one channel, so each interleaved sample counts as a frame and the count
// is frames times channels.
void Decode(benchmark::State& state, KernelData& d, Converter decoder) {
  for (auto _ : state) {
    decoder.decode(d.stored.data(), d.interleaved.data(), d.frames * d.format.channels);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.stored.size()));
}

void Convert(benchmark::State& state, KernelData& d, Converter converter) {
  for (auto _ : state) {
    ConvertFrames(converter, d.stored.data(), d.frames, d.pointers.data(), 0, d.delivered);
    benchmark::ClobberMemory();
  }
  // Counts the stored bytes of every channel, also those beyond the sixth that are not delivered,
  // which keeps the rate comparable with decode's.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.stored.size()));
}

std::string Key(const KernelData& d, SimdLevel level) {
  return "kernel/" + d.format.key + "/" + SimdLevelName(level) + "/";
}

}  // namespace

KernelBenchmarks::KernelBenchmarks(const std::vector<Format>& formats) {
  for (const Format& format : formats) data_.push_back(std::make_unique<KernelData>(format));
}

// Defined here because deleting a KernelData needs its complete type, which the header lacks.
KernelBenchmarks::~KernelBenchmarks() = default;

void KernelBenchmarks::Add(BenchmarkList& list) {
  for (const auto& d : data_) {
    for (SimdLevel level : kSimdLevels) {
      if (!SimdLevelRuns(level)) continue;
      const SampleType type = d->format.Type();
      // Qualified, since inside the class the member Add hides the function of that name.
      bench::Add(list, Key(*d, level) + "decode", Decode, std::ref(*d),
                 ConverterFor(type, 1, level));
      bench::Add(list, Key(*d, level) + "convert", Convert, std::ref(*d),
                 ConverterFor(type, d->format.channels, level));
    }
  }
}

void KernelBenchmarks::PrintSummary(const Results& results) const {
  std::printf(
      "\nConversions of one block in the cache, GB/s of stored bytes: median [quartiles]\n");
  std::printf("(decode: the frames of one channel; convert: every delivered channel)\n");
  std::printf("    %-22s", "");
  for (SimdLevel level : kSimdLevels) std::printf(" %-24s", SimdLevelName(level));
  std::printf("\n");
  for (const auto& d : data_) {
    for (const char* what : {"decode", "convert"}) {
      std::printf("    %-6s %-15s", d->format.key.c_str(), what);
      for (SimdLevel level : kSimdLevels) {
        const std::string name = Key(*d, level) + what;
        // Levels skipped in Add have no results; the padded text keeps the columns in line.
        if (!results.Has(name)) {
          std::printf(" %-24s", "not run");
          continue;
        }
        const Spread s = results.Rate(name);
        char cell[48];
        std::snprintf(cell, sizeof cell, "%.2f [%.2f .. %.2f]", s.median / 1e3, s.low / 1e3,
                      s.high / 1e3);
        std::printf(" %-24s", cell);
      }
      std::printf("\n");
    }
  }
  // 16-bit stereo at the pace of the 8-bit conversion's stores.
  const std::string stereo16 = "kernel/i16x2/avx2/convert";
  if (results.Has(stereo16)) {
    // Rates come in MB/s, so 45000 becomes 45. The test uses the unrounded value: 44.97 prints as
    // 45.0 and still counts as missed.
    const double rate = results.Rate(stereo16).median / 1e3;
    std::printf("    i16x2  convert at avx2  goal 45 GB/s: %.1f GB/s %s\n", rate,
                rate >= 45 ? "met" : "missed");
  }
}

}  // namespace bench
