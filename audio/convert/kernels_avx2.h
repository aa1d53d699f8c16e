// The conversions with AVX2, chosen only where the CPU has it: eight samples
// at a time, each with the bits of its format's Read. A vector is loaded as
// two runs of four samples, one per 128-bit half, and one byte shuffle moves
// each sample to the top of its lane. Stereo picks the even and odd lanes of
// two vectors; other frames go eight at a time through 4 x 4 transposes
// within the halves, a row holding four channels of frame f in its low half
// and of frame f + 4 in its high half, so the picked samples come out in
// frame order. A step runs only while its loads stay inside the frames.
#pragma once

#include "audio/convert/kernels_ssse3.h"

#include <type_traits>
#include <utility>

#if DZ_X86_SIMD

namespace kernels {

// Consecutive samples in each half by default; stereo 16-bit samples are
// picked with a stride of one frame, at one channel.
template <typename Format, uint32_t Stride = Format::sizeInBytes, uint32_t At = 0, size_t... I>
DZ_TARGET_AVX2 inline __m256i LanePattern(std::index_sequence<I...>) {
  return _mm256_setr_epi8(LaneByte<Format>(I % 16, Stride, At)...);
}

// Lanes whose top bits hold the sample, or the float's bits, as floats.
template <typename Format>
DZ_TARGET_AVX2 inline __m256 Floats(__m256i lanes) {
  if constexpr (Format::isFloat) {
    return _mm256_castsi256_ps(lanes);
  } else {
    return _mm256_mul_ps(_mm256_cvtepi32_ps(lanes), _mm256_set1_ps(0x1p-31f));
  }
}

// Samples 0-3 at `low` and at `high` as eight lanes.
template <typename Format>
DZ_TARGET_AVX2 inline __m256 Pair(const uint8_t* low, const uint8_t* high) {
  const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(LoadFour<Format>(low)),
                                                LoadFour<Format>(high), 1);
  return Floats<Format>(
      _mm256_shuffle_epi8(bytes, LanePattern<Format>(std::make_index_sequence<32>{})));
}

// The low eight bytes of `bytes` as 8-bit samples.
DZ_TARGET_AVX2 inline __m256 EightInt8(__m128i bytes) {
  return _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(bytes)), _mm256_set1_ps(0x1p-7f));
}

template <typename Format>
DZ_TARGET_AVX2 void DecodeAvx2(const uint8_t* stored, float* out, uint32_t count) {
  constexpr uint32_t w = Format::sizeInBytes;
  uint32_t k = 0;
  if constexpr (std::is_same_v<Format, Int8>) {
    // 32 samples from one 32-byte load, widened eight at a time.
    for (; count - k >= 32; k += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stored + k));
      const __m128i low = _mm256_castsi256_si128(bytes);
      const __m128i high = _mm256_extracti128_si256(bytes, 1);
      _mm256_storeu_ps(out + k, EightInt8(low));
      _mm256_storeu_ps(out + k + 8, EightInt8(_mm_srli_si128(low, 8)));
      _mm256_storeu_ps(out + k + 16, EightInt8(high));
      _mm256_storeu_ps(out + k + 24, EightInt8(_mm_srli_si128(high, 8)));
    }
  }
  const uint32_t steps = k + FramesInSteps(count - k, w, 8, 4 * w + kFourBytes<Format>);
  for (; k < steps; k += 8) {
    const uint8_t* p = stored + size_t{k} * w;
    _mm256_storeu_ps(out + k, Pair<Format>(p, p + 4 * w));
  }
  PickEach<Format>(stored + size_t{k} * w, count - k, w, out + k);
}

// Eight frames a step: frames 0-1 beside 4-5, and 2-3 beside 6-7. Eight
// 16-bit frames are one 32-byte load, whose halves hold frames 0-3 and 4-7:
// one shuffle each picks a channel's samples, in frame order.
template <typename Format>
DZ_TARGET_AVX2 void StereoAvx2(const uint8_t* stored, uint32_t count, float* left, float* right) {
  constexpr uint32_t w = Format::sizeInBytes;
  float* const out[2] = {left, right};
  if constexpr (w == 2) {
    const auto frames = std::make_index_sequence<32>{};
    const __m256i leftLanes = LanePattern<Format, 2 * w, 0>(frames);
    const __m256i rightLanes = LanePattern<Format, 2 * w, w>(frames);
    uint32_t j = 0;
    for (; count - j >= 8; j += 8) {
      const __m256i bytes =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stored + size_t{j} * 2 * w));
      _mm256_storeu_ps(left + j, Floats<Format>(_mm256_shuffle_epi8(bytes, leftLanes)));
      _mm256_storeu_ps(right + j, Floats<Format>(_mm256_shuffle_epi8(bytes, rightLanes)));
    }
    return Rest<Format>(stored, count, 2 * w, 0, out, 2, j);
  }
  const uint32_t steps = FramesInSteps(count, 2 * w, 8, 12 * w + kFourBytes<Format>);
  for (uint32_t j = 0; j < steps; j += 8) {
    const uint8_t* p = stored + size_t{j} * 2 * w;
    const __m256 a = Pair<Format>(p, p + 8 * w);
    const __m256 b = Pair<Format>(p + 4 * w, p + 12 * w);
    _mm256_storeu_ps(left + j, _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm256_storeu_ps(right + j, _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  Rest<Format>(stored, count, 2 * w, 0, out, 2, steps);
}

template <typename Format, uint32_t N>
DZ_TARGET_AVX2 void GroupAvx2Of(const uint8_t* stored, uint32_t count, uint32_t frameBytes,
                                uint32_t first, float* const* out) {
  constexpr uint32_t w = Format::sizeInBytes;
  const size_t at = size_t{first} * w;
  const size_t f = frameBytes;
  const uint32_t steps = FramesInSteps(count, frameBytes, 8, 7 * f + at + kFourBytes<Format>);
  float* o[N];
  for (uint32_t c = 0; c < N; ++c) o[c] = out[c];
  for (uint32_t j = 0; j < steps; j += 8) {
    const uint8_t* p = stored + j * f + at;
    const __m256 r0 = Pair<Format>(p, p + 4 * f);
    const __m256 r1 = Pair<Format>(p + f, p + 5 * f);
    const __m256 r2 = Pair<Format>(p + 2 * f, p + 6 * f);
    const __m256 r3 = Pair<Format>(p + 3 * f, p + 7 * f);
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
    const __m256 t2 = _mm256_unpacklo_ps(r2, r3);
    constexpr int kLow = _MM_SHUFFLE(1, 0, 1, 0);
    constexpr int kHigh = _MM_SHUFFLE(3, 2, 3, 2);
    _mm256_storeu_ps(o[0] + j, _mm256_shuffle_ps(t0, t2, kLow));
    if constexpr (N > 1) _mm256_storeu_ps(o[1] + j, _mm256_shuffle_ps(t0, t2, kHigh));
    if constexpr (N > 2) {
      const __m256 t1 = _mm256_unpackhi_ps(r0, r1);
      const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
      _mm256_storeu_ps(o[2] + j, _mm256_shuffle_ps(t1, t3, kLow));
      if constexpr (N > 3) _mm256_storeu_ps(o[3] + j, _mm256_shuffle_ps(t1, t3, kHigh));
    }
  }
  Rest<Format>(stored, count, frameBytes, first, o, N, steps);
}

template <typename Format>
DZ_TARGET_AVX2 void GroupAvx2(const uint8_t* stored, uint32_t count, uint32_t frameBytes,
                              uint32_t first, float* const* out, uint32_t n) {
  switch (n) {
    case 1:
      return GroupAvx2Of<Format, 1>(stored, count, frameBytes, first, out);
    case 2:
      return GroupAvx2Of<Format, 2>(stored, count, frameBytes, first, out);
    case 3:
      return GroupAvx2Of<Format, 3>(stored, count, frameBytes, first, out);
    default:
      return GroupAvx2Of<Format, 4>(stored, count, frameBytes, first, out);
  }
}

}  // namespace kernels

#endif
