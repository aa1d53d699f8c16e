// The files the benchmarks read: written by libsndfile in the run, so the
// plug-in is measured on what an independent writer produces.
#pragma once

#include "host/sample_type.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

struct Format {
  std::string name;  // as printed
  std::string key;   // as used in benchmark names
  uint32_t channels;
  uint32_t bytesPerSample;
  bool float32;
  int sndfileFormat;  // libsndfile's subtype

  // The type the plug-in reads the samples as.
  SampleType Type() const;
};

// Where a generated file keeps its samples.
struct AudioFile {
  std::filesystem::path path;
  uint32_t channels = 0;
  uint32_t frameBytes = 0;
  uint64_t frames = 0;
  uint64_t dataOffset = 0;  // first byte of frame 0
  uint64_t SampleBytes() const { return frames * frameBytes; }
};

// Writes about `sampleBytes` bytes of noise in `format` through libsndfile.
// Float files are relabelled "fl32", the compression type readers expect.
AudioFile WriteWithSndfile(const std::filesystem::path& path, const Format& format,
                           uint64_t sampleBytes);

// A plain AIFF of 16-bit stereo silence, written sparsely: fast to make at any
// size up to the 32-bit chunk limit.
AudioFile WriteSparseAiff(const std::filesystem::path& path, uint64_t sampleBytes);

// Reads the whole file once so that the runs find it in the page cache.
void WarmPageCache(const std::filesystem::path& path);

}  // namespace bench
