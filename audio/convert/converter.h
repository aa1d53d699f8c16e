// Stored frames converted straight into the host's channel buffers: every
// delivered sample decoded from its stored bytes and written once, with no
// interleaved floats between. The converter of a file is chosen once, for
// its format, its channel count and the SIMD level.
#pragma once

#include "audio/convert/simd_level.h"
#include "host/sample_type.h"

#include <algorithm>
#include <cstdint>

// Converts `count` consecutive stored samples: the frames of one channel.
using DecodeFn = void (*)(const uint8_t* stored, float* out, uint32_t count);
// Converts both channels of `count` stereo frames into left and right.
using StereoFn = void (*)(const uint8_t* stored, uint32_t count, float* left, float* right);
// Converts stored channels first .. first + n - 1 (n 1 to 4) of `count`
// frames of `frameBytes` bytes into out[0 .. n).
using GroupFn = void (*)(const uint8_t* stored, uint32_t count, uint32_t frameBytes, uint32_t first,
                         float* const* out, uint32_t n);

// The conversion of one format in frames of `channels` samples at one SIMD
// level. Every level gives the same bits; empty (null functions, width 0)
// for a type without a conversion.
struct Converter {
  DecodeFn decode = nullptr;
  StereoFn stereo = nullptr;
  GroupFn group = nullptr;
  uint32_t channels = 0;
  uint32_t sampleBytes = 0;

  explicit operator bool() const { return decode != nullptr; }
  uint32_t FrameBytes() const { return channels * sampleBytes; }
};

// The converter of `type` in frames of `channels` samples at `level`, empty
// for a type without a conversion, no channels or a level that does not run
// here; at the best level that runs when none is given.
Converter ConverterFor(SampleType type, uint32_t channels, SimdLevel level);
Converter ConverterFor(SampleType type, uint32_t channels);

// Converts `count` stored frames at `stored` into buffers[c] + at for every c
// below `delivered` (at most the converter's channels): buffer c receives
// stored channel c. Inline, so that a delivery's short request reaches its
// kernel through no call but the kernel's own.
inline void ConvertFrames(const Converter& converter, const uint8_t* stored, uint32_t count,
                          float* const* buffers, uint32_t at, uint32_t delivered) {
  if (delivered == 0) return;
  if (converter.channels == 1) {
    converter.decode(stored, buffers[0] + at, count);
    return;
  }
  if (delivered == 2 && converter.channels == 2 && converter.stereo != nullptr) {
    converter.stereo(stored, count, buffers[0] + at, buffers[1] + at);
    return;
  }
  // Four channels at a time at most: each group's rows fit in registers.
  float* out[4];
  for (uint32_t first = 0; first < delivered; first += 4) {
    const uint32_t n = std::min(delivered - first, 4u);
    for (uint32_t c = 0; c < n; ++c) out[c] = buffers[first + c] + at;
    converter.group(stored, count, converter.FrameBytes(), first, out, n);
  }
}

// Converts stored channel `channel` alone of `count` frames into out.
void ConvertChannel(const Converter& converter, const uint8_t* stored, uint32_t count,
                    uint32_t channel, float* out);
