// Stored frames converted straight into the host's channel buffers, every
// stored byte read once and every delivered sample written once: stereo
// (with AVX2) directly, other channel counts a tile of frames at a time,
// decoded into a small interleaved buffer that stays in the first-level cache
// and spread over the delivered channels from there; one channel alone, or
// frames of more than eight channels, channel by channel.
#pragma once

#include "audio/sample_decode.h"
#include "audio/simd_level.h"

#include <cstddef>
#include <cstdint>

// Spreads `count` interleaved float frames over out[0 .. delivered): out[c]
// receives sample c of each frame. The frames have the channel count the
// function was chosen for; `delivered` is at most that count.
using TransposeFn = void (*)(const float* frames, uint32_t count, float* const* out,
                             uint32_t delivered);

// Converts sample 0 of each of `count` stored frames of `frameBytes` bytes
// into out[0 .. count): one stored channel alone.
using PickFn = void (*)(const uint8_t* stored, uint32_t count, uint32_t frameBytes, float* out);

// Converts `count` stored frames straight into out[0 .. delivered), with no
// tile between: the conversions that need no more than a few registers.
using DirectFn = void (*)(const uint8_t* stored, uint32_t count, float* const* out,
                          uint32_t delivered);

// The conversion of one stored format and channel count at one SIMD level.
struct FrameConverter {
  DecodeFn decode = nullptr;
  TransposeFn transpose = nullptr;
  PickFn pick = nullptr;
  DirectFn direct = nullptr;  // null where the tiles serve
  uint32_t channels = 0;
  uint32_t sampleBytes = 0;
};

// Channels that have a spread; wider frames go channel by channel.
inline constexpr uint32_t kMaxTransposeChannels = 8;

// The spread of frames of `channels` floats at `level`; null when the level
// does not run here or `channels` is 0. Every level moves the same bits.
TransposeFn TransposeFor(uint32_t channels, SimdLevel level);

// The converter of `type` in frames of `channels` samples at `level`, empty
// (null functions) for a type without a conversion, no channels or a level
// that does not run here; at the best level that runs when none is given.
FrameConverter FrameConverterFor(SampleType type, uint32_t channels, SimdLevel level);
FrameConverter FrameConverterFor(SampleType type, uint32_t channels);

// Converts `count` stored frames at `stored` into buffers[c] + at for every c
// below `delivered` (at most the converter's channels): buffer c receives
// stored channel c.
void ConvertFrames(const FrameConverter& converter, const uint8_t* stored, uint32_t count,
                   float* const* buffers, uint32_t at, uint32_t delivered);

// Converts stored channel `channel` alone of `count` frames into out; the
// other channels are not converted.
void ConvertChannel(const FrameConverter& converter, const uint8_t* stored, uint32_t count,
                    uint32_t channel, float* out);

// One stored channel alone, one sample at a time: the conversion of a channel
// by itself, and the tail of the vector versions.
template <typename Format>
void PickEach(const uint8_t* stored, uint32_t count, uint32_t frameBytes, float* out) {
  for (uint32_t j = 0; j < count; ++j) out[j] = Format::Read(stored + size_t{j} * frameBytes);
}
