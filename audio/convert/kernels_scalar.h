// The conversions one sample at a time: the scalar level, the reference of
// the others, and the frames that the vector steps leave over.
#pragma once

#include "audio/convert/sample_formats.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kernels {

// Sample 0 of each of `count` frames `stride` bytes apart. A 3-byte sample
// with another after it is read as one 4-byte word whose last byte, the next
// sample's, is cleared: the same integer as Read's, in one load.
template <typename Format>
void PickEach(const uint8_t* stored, uint32_t count, uint64_t stride, float* out) {
  uint32_t j = 0;
  if constexpr (std::is_same_v<Format, sample::Int24BE>) {
    for (; j + 1 < count; ++j) {
      const uint32_t value = aiff::be32(stored + j * stride) & 0xFFFFFF00u;
      out[j] = static_cast<float>(static_cast<int32_t>(value)) * 0x1p-31f;
    }
  }
  for (; j < count; ++j) out[j] = Format::Read(stored + j * stride);
}

template <typename Format>
void DecodeScalar(const uint8_t* stored, float* out, uint32_t count) {
  PickEach<Format>(stored, count, Format::sizeInBytes, out);
}

template <typename Format>
void GroupScalar(const uint8_t* stored, uint32_t count, uint32_t frameBytes, uint32_t first,
                 float* const* out, uint32_t n) {
  for (uint32_t c = 0; c < n; ++c) {
    PickEach<Format>(stored + size_t{first + c} * Format::sizeInBytes, count, frameBytes, out[c]);
  }
}

// Channels first .. first + n - 1 of the frames from `from` on, where the
// vector steps end.
template <typename Format>
void Rest(const uint8_t* stored, uint32_t count, uint32_t frameBytes, uint32_t first,
          float* const* out, uint32_t n, uint32_t from) {
  for (uint32_t c = 0; c < n; ++c) {
    PickEach<Format>(stored + size_t{from} * frameBytes + size_t{first + c} * Format::sizeInBytes,
                     count - from, frameBytes, out[c] + from);
  }
}

// The frames that steps of `step` frames cover from frame 0 on while no
// load leaves the `count` frames of `stride` bytes, when the step at frame j
// reads up to byte j * stride + reach.
inline uint32_t FramesInSteps(uint32_t count, uint64_t stride, uint32_t step, uint64_t reach) {
  const uint64_t total = uint64_t{count} * stride;
  if (total < reach) return 0;
  const uint64_t byReach = ((total - reach) / stride / step + 1) * step;
  return static_cast<uint32_t>(std::min<uint64_t>(byReach, count / step * step));
}

}  // namespace kernels
