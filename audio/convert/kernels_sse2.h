// The conversions with SSE2, which every x86-64 CPU has: four samples at a
// time, each with the bits of its format's Read. Stereo picks the even and
// odd lanes of two vectors; other frames go four at a time through a 4 x 4
// transpose in registers, each row the four channels of one frame from the
// group's first on. A step runs only while its loads stay inside the frames;
// the frames after the last step go one sample at a time.
#pragma once

#include "audio/convert/kernels_scalar.h"
#include "host/compiler.h"

#include <cstring>

#if DZ_X86_SIMD

namespace kernels {

using sample::Float32BE;
using sample::Int16BE;
using sample::Int16LE;
using sample::Int24BE;
using sample::Int32BE;
using sample::Int8;

// Bytes that four samples' load reads from the first one: the samples
// themselves, or a whole 16-byte load for 3-byte samples.
template <typename Format>
inline constexpr uint32_t kFourBytes = Format::sizeInBytes == 3 ? 16 : 4 * Format::sizeInBytes;

template <typename Format>
inline __m128i LoadFour(const uint8_t* p) {
  if constexpr (Format::sizeInBytes == 1) {
    int32_t bytes = 0;
    std::memcpy(&bytes, p, sizeof bytes);
    return _mm_cvtsi32_si128(bytes);
  } else if constexpr (Format::sizeInBytes == 2) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
}

inline __m128i SwapBytes16(__m128i x) {
  return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

inline __m128i SwapBytes32(__m128i x) {
  x = SwapBytes16(x);
  x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_shufflehi_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
}

// Integers whose top bits hold the sample, scaled by 2^-31: the sample
// times its format's scale, exactly.
inline __m128 Scaled(__m128i integers) {
  return _mm_mul_ps(_mm_cvtepi32_ps(integers), _mm_set1_ps(0x1p-31f));
}

// Four consecutive samples, each moved to the top of a 32-bit lane.
inline __m128 Four(Int8, const uint8_t* p) {
  const __m128i zero = _mm_setzero_si128();
  return Scaled(_mm_unpacklo_epi16(zero, _mm_unpacklo_epi8(zero, LoadFour<Int8>(p))));
}
inline __m128 Four(Int16LE, const uint8_t* p) {
  return Scaled(_mm_unpacklo_epi16(_mm_setzero_si128(), LoadFour<Int16LE>(p)));
}
inline __m128 Four(Int16BE, const uint8_t* p) {
  return Scaled(_mm_unpacklo_epi16(_mm_setzero_si128(), SwapBytes16(LoadFour<Int16BE>(p))));
}
// Each sample moved to a lane of its own, swapped, and the byte that
// follows it cleared.
inline __m128 Four(Int24BE, const uint8_t* p) {
  const __m128i bytes = LoadFour<Int24BE>(p);
  const __m128i first = _mm_unpacklo_epi32(bytes, _mm_srli_si128(bytes, 3));
  const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(bytes, 6), _mm_srli_si128(bytes, 9));
  const __m128i lanes = SwapBytes32(_mm_unpacklo_epi64(first, second));
  return Scaled(_mm_and_si128(lanes, _mm_set1_epi32(static_cast<int32_t>(0xFFFFFF00u))));
}
inline __m128 Four(Int32BE, const uint8_t* p) { return Scaled(SwapBytes32(LoadFour<Int32BE>(p))); }
inline __m128 Four(Float32BE, const uint8_t* p) {
  return _mm_castsi128_ps(SwapBytes32(LoadFour<Float32BE>(p)));
}

template <typename Format>
void DecodeSse2(const uint8_t* stored, float* out, uint32_t count) {
  constexpr uint32_t w = Format::sizeInBytes;
  const uint32_t steps = FramesInSteps(count, w, 4, kFourBytes<Format>);
  for (uint32_t k = 0; k < steps; k += 4) {
    _mm_storeu_ps(out + k, Four(Format{}, stored + size_t{k} * w));
  }
  PickEach<Format>(stored + size_t{steps} * w, count - steps, w, out + steps);
}

// Four frames a step: samples 0-3 and 4-7, their even and odd lanes.
template <typename Format>
void StereoSse2(const uint8_t* stored, uint32_t count, float* left, float* right) {
  constexpr uint32_t w = Format::sizeInBytes;
  const uint32_t steps = FramesInSteps(count, 2 * w, 4, 4 * w + kFourBytes<Format>);
  for (uint32_t j = 0; j < steps; j += 4) {
    const uint8_t* p = stored + size_t{j} * 2 * w;
    const __m128 a = Four(Format{}, p);
    const __m128 b = Four(Format{}, p + 4 * w);
    _mm_storeu_ps(left + j, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(right + j, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  float* const out[2] = {left, right};
  Rest<Format>(stored, count, 2 * w, 0, out, 2, steps);
}

template <typename Format, uint32_t N>
void GroupSse2Of(const uint8_t* stored, uint32_t count, uint32_t frameBytes, uint32_t first,
                 float* const* out) {
  constexpr uint32_t w = Format::sizeInBytes;
  const size_t at = size_t{first} * w;
  const uint32_t steps =
      FramesInSteps(count, frameBytes, 4, 3 * uint64_t{frameBytes} + at + kFourBytes<Format>);
  float* o[N];
  for (uint32_t c = 0; c < N; ++c) o[c] = out[c];
  for (uint32_t j = 0; j < steps; j += 4) {
    const uint8_t* p = stored + size_t{j} * frameBytes + at;
    __m128 r0 = Four(Format{}, p);
    __m128 r1 = Four(Format{}, p + frameBytes);
    __m128 r2 = Four(Format{}, p + 2 * size_t{frameBytes});
    __m128 r3 = Four(Format{}, p + 3 * size_t{frameBytes});
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(o[0] + j, r0);
    if constexpr (N > 1) _mm_storeu_ps(o[1] + j, r1);
    if constexpr (N > 2) _mm_storeu_ps(o[2] + j, r2);
    if constexpr (N > 3) _mm_storeu_ps(o[3] + j, r3);
  }
  Rest<Format>(stored, count, frameBytes, first, o, N, steps);
}

template <typename Format>
void GroupSse2(const uint8_t* stored, uint32_t count, uint32_t frameBytes, uint32_t first,
               float* const* out, uint32_t n) {
  switch (n) {
    case 1:
      return GroupSse2Of<Format, 1>(stored, count, frameBytes, first, out);
    case 2:
      return GroupSse2Of<Format, 2>(stored, count, frameBytes, first, out);
    case 3:
      return GroupSse2Of<Format, 3>(stored, count, frameBytes, first, out);
    default:
      return GroupSse2Of<Format, 4>(stored, count, frameBytes, first, out);
  }
}

}  // namespace kernels

#endif
