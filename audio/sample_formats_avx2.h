// Eight consecutive samples at a time with AVX2, for the decoders and the
// direct stereo conversion: each reads the eight samples' bytes and no
// others, and gives the conversion and rounding of the format's Read. Only
// called where the CPU has AVX2.
#pragma once

#include "audio/sample_formats.h"
#include "host/compiler.h"

#if DZ_X86_SIMD

namespace sample {

DZ_TARGET_AVX2 inline __m256 Scaled(__m256i integers, float scale) {
  return _mm256_mul_ps(_mm256_cvtepi32_ps(integers), _mm256_set1_ps(scale));
}

DZ_TARGET_AVX2 inline __m256i SwapBytes32(__m256i v) {
  const __m256i swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,  //
                                        3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  return _mm256_shuffle_epi8(v, swap);
}

DZ_TARGET_AVX2 inline __m128i Load16Bytes(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

DZ_TARGET_AVX2 inline __m256i Load32Bytes(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

DZ_TARGET_AVX2 inline __m256 ReadEight(Int8, const uint8_t* p) {
  return Scaled(_mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))),
                0x1p-7f);
}

// The 16 bytes in both halves; each lane takes its sample's two bytes into
// its upper half, so the integer is the sample times 2^16, scaled by 2^-31.
DZ_TARGET_AVX2 inline __m256 ReadEight(Int16BE, const uint8_t* p) {
  const __m256i place = _mm256_setr_epi8(-1, -1, 1, 0, -1, -1, 3, 2, -1, -1, 5, 4, -1, -1, 7, 6,  //
                                         -1, -1, 9, 8, -1, -1, 11, 10, -1, -1, 13, 12, -1, -1, 15, 14);
  return Scaled(_mm256_shuffle_epi8(_mm256_broadcastsi128_si256(Load16Bytes(p)), place), 0x1p-31f);
}

// 24 bytes as two overlapping 16-byte loads, bytes 0-15 and 8-23; each lane
// takes the three bytes of its sample, most significant first, above a zero
// byte.
DZ_TARGET_AVX2 inline __m256 ReadEight(Int24BE, const uint8_t* p) {
  const __m256i place = _mm256_setr_epi8(-1, 2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9,  //
                                         -1, 6, 5, 4, -1, 9, 8, 7, -1, 12, 11, 10, -1, 15, 14, 13);
  const __m256i bytes =
      _mm256_inserti128_si256(_mm256_castsi128_si256(Load16Bytes(p)), Load16Bytes(p + 8), 1);
  return Scaled(_mm256_shuffle_epi8(bytes, place), 0x1p-31f);
}

DZ_TARGET_AVX2 inline __m256 ReadEight(Int32BE, const uint8_t* p) {
  return Scaled(SwapBytes32(Load32Bytes(p)), 0x1p-31f);
}

DZ_TARGET_AVX2 inline __m256 ReadEight(Float32BE, const uint8_t* p) {
  return _mm256_castsi256_ps(SwapBytes32(Load32Bytes(p)));
}

}  // namespace sample

#endif
