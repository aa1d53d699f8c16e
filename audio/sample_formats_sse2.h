// Four samples at a time with SSE2, for the formats that need a byte swap:
// the compiler does not vectorise one without SSSE3. Each gives the same
// conversion and rounding as the format's Read.
#pragma once

#include "audio/sample_formats.h"
#include "host/compiler.h"

#if DZ_X86_SIMD

namespace sample {

// Big-endian 32-bit lanes to native ones.
inline __m128i ByteSwap32(__m128i x) {
  x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
  x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_shufflehi_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
}
inline __m128i Load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreScaled(float* out, __m128i integers) {
  _mm_storeu_ps(out, _mm_mul_ps(_mm_cvtepi32_ps(integers), _mm_set1_ps(0x1p-31f)));
}

// Four samples from one 16-byte load: each moved to a lane of its own,
// swapped, and the byte that follows it cleared.
inline void ReadFour(Int24BE, const uint8_t* p, float* out) {
  const __m128i bytes = Load128(p);
  const __m128i first = _mm_unpacklo_epi32(bytes, _mm_srli_si128(bytes, 3));
  const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(bytes, 6), _mm_srli_si128(bytes, 9));
  const __m128i lanes = ByteSwap32(_mm_unpacklo_epi64(first, second));
  StoreScaled(out, _mm_and_si128(lanes, _mm_set1_epi32(static_cast<int32_t>(0xFFFFFF00u))));
}

inline void ReadFour(Int32BE, const uint8_t* p, float* out) { StoreScaled(out, ByteSwap32(Load128(p))); }

inline void ReadFour(Float32BE, const uint8_t* p, float* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), ByteSwap32(Load128(p)));
}

}  // namespace sample

#endif
