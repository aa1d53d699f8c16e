// One channel of an interleaved block copied into a contiguous buffer: one
// strided walk through the block.
#pragma once

#include "audio/simd_level.h"

#include <cstdint>

// Copies sample `channel` of each of `count` frames of `stride` samples that
// begin at `frames` into destination[0 .. count).
using ChannelCopyFn = void (*)(const float* frames, uint32_t stride, uint32_t channel,
                               float* destination, uint32_t count);

// The copy for frames of `stride` samples at one SIMD level, specialised for
// the common channel counts; null when the level does not run here. Every
// level copies the same bits.
ChannelCopyFn ChannelCopierFor(uint32_t stride, SimdLevel level);

// The copy at the best level the CPU runs.
ChannelCopyFn ChannelCopierFor(uint32_t stride);
