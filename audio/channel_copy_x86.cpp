// The stereo channel copy with SSE2 and AVX2: whole vectors of frames are
// loaded and one channel's samples shuffled out of them; the frames left over
// go through the scalar walk.
#include "audio/channel_copy_vector.h"

#include "audio/simd_x86.h"

#include <cstddef>

#if DZ_X86_SIMD

namespace {

void CopyTail(const float* frames, uint32_t channel, float* destination, uint32_t count) {
  for (uint32_t j = 0; j < count; ++j) destination[j] = frames[size_t{j} * 2 + channel];
}

// Four frames per step: the even or odd lanes of two vectors.
template <uint32_t Channel>
void CopyStereoSse2(const float* frames, float* destination, uint32_t count) {
  constexpr int kLanes = Channel == 0 ? _MM_SHUFFLE(2, 0, 2, 0) : _MM_SHUFFLE(3, 1, 3, 1);
  uint32_t j = 0;
  for (; count - j >= 4; j += 4) {
    const float* p = frames + size_t{j} * 2;
    _mm_storeu_ps(destination + j, _mm_shuffle_ps(_mm_loadu_ps(p), _mm_loadu_ps(p + 4), kLanes));
  }
  CopyTail(frames + size_t{j} * 2, Channel, destination + j, count - j);
}

void CopyStereoSse2(const float* frames, uint32_t, uint32_t channel, float* destination,
                    uint32_t count) {
  if (channel == 0) {
    CopyStereoSse2<0>(frames, destination, count);
  } else {
    CopyStereoSse2<1>(frames, destination, count);
  }
}

// Eight frames per step. The shuffle works within 128-bit halves, so each
// vector is loaded as two halves four frames apart: frames 0-1 and 4-5, then
// 2-3 and 6-7, which leaves the picked samples in frame order.
template <uint32_t Channel>
DZ_TARGET_AVX2 void CopyStereoAvx2(const float* frames, float* destination, uint32_t count) {
  constexpr int kLanes = Channel == 0 ? _MM_SHUFFLE(2, 0, 2, 0) : _MM_SHUFFLE(3, 1, 3, 1);
  uint32_t j = 0;
  for (; count - j >= 8; j += 8) {
    const float* p = frames + size_t{j} * 2;
    const __m256 first =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 8), 1);
    const __m256 second =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4)), _mm_loadu_ps(p + 12), 1);
    _mm256_storeu_ps(destination + j, _mm256_shuffle_ps(first, second, kLanes));
  }
  CopyStereoSse2<Channel>(frames + size_t{j} * 2, destination + j, count - j);
}

DZ_TARGET_AVX2 void CopyStereoAvx2(const float* frames, uint32_t, uint32_t channel,
                                   float* destination, uint32_t count) {
  if (channel == 0) {
    CopyStereoAvx2<0>(frames, destination, count);
  } else {
    CopyStereoAvx2<1>(frames, destination, count);
  }
}

}  // namespace

ChannelCopyFn VectorChannelCopier(uint32_t stride, SimdLevel level) {
  if (stride != 2) return nullptr;
  switch (level) {
    case SimdLevel::Sse2:
      return CopyStereoSse2;
    case SimdLevel::Avx2:
      return CopyStereoAvx2;
    case SimdLevel::Scalar:
      break;
  }
  return nullptr;
}

#else

ChannelCopyFn VectorChannelCopier(uint32_t, SimdLevel) { return nullptr; }

#endif
