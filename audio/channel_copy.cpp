/*
 * Chooses a routine that copies one channel out of interleaved float frames into a contiguous
 * buffer. A vector routine is preferred where the level has one for the stride, and a scalar loop
 * covers the rest.
 */
#include "audio/channel_copy.h"

#include "audio/channel_copy_vector.h"

#include <cstddef>
#include <cstring>

namespace {

// With one channel the samples are already contiguous; the count test keeps memcpy from seeing
// null pointers for an empty copy.
void CopyMono(const float* frames, uint32_t, uint32_t, float* destination, uint32_t count) {
  if (count != 0) std::memcpy(destination, frames, size_t{count} * sizeof(float));
}

// A constant stride lets the compiler unroll the walk.
template <uint32_t Stride>
void CopyStrided(const float* frames, uint32_t, uint32_t channel, float* destination,
                 uint32_t count) {
  const float* source = frames + channel;
  for (uint32_t j = 0; j < count; ++j) destination[j] = source[size_t{j} * Stride];
}

void CopyAnyStride(const float* frames, uint32_t stride, uint32_t channel, float* destination,
                   uint32_t count) {
  const float* source = frames + channel;
  // Stride 7, channel 2 reads floats 2, 9, 16; size_t keeps the product from wrapping at 32 bits.
  for (uint32_t j = 0; j < count; ++j) destination[j] = source[size_t{j} * stride];
}

ChannelCopyFn ScalarChannelCopier(uint32_t stride) {
  switch (stride) {
    case 1:
      return CopyMono;
    case 2:
      return CopyStrided<2>;
    case 3:
      return CopyStrided<3>;
    case 4:
      return CopyStrided<4>;
    case 5:
      return CopyStrided<5>;
    case 6:
      return CopyStrided<6>;
    case 8:
      return CopyStrided<8>;
    default:
      return CopyAnyStride;
  }
}

}  // namespace

// Null only when the level cannot run here, so callers naming a level must check.
ChannelCopyFn ChannelCopierFor(uint32_t stride, SimdLevel level) {
  if (!SimdLevelRuns(level)) return nullptr;
  if (level != SimdLevel::Scalar) {
    if (const ChannelCopyFn vector = VectorChannelCopier(stride, level)) return vector;
  }
  return ScalarChannelCopier(stride);
}

ChannelCopyFn ChannelCopierFor(uint32_t stride) { return ChannelCopierFor(stride, BestSimdLevel()); }
