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

// Eight frames per step; the shuffle works within 128-bit halves, so the
// 64-bit quarters are put back in order afterwards.
template <uint32_t Channel>
DZ_TARGET_AVX2 void CopyStereoAvx2(const float* frames, float* destination, uint32_t count) {
  constexpr int kLanes = Channel == 0 ? _MM_SHUFFLE(2, 0, 2, 0) : _MM_SHUFFLE(3, 1, 3, 1);
  uint32_t j = 0;
  for (; count - j >= 8; j += 8) {
    const float* p = frames + size_t{j} * 2;
    const __m256 mixed = _mm256_shuffle_ps(_mm256_loadu_ps(p), _mm256_loadu_ps(p + 8), kLanes);
    const __m256d ordered =
        _mm256_permute4x64_pd(_mm256_castps_pd(mixed), _MM_SHUFFLE(3, 1, 2, 0));
    _mm256_storeu_ps(destination + j, _mm256_castpd_ps(ordered));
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
