// The conversions with AVX2, chosen only where the CPU has it. Each handles
// whole vectors and leaves the rest to the baseline conversion, and every
// sample gets the same bits as there: the integer converted to the nearest
// float and multiplied by a power of two, or a float's bits moved unchanged.
#include "audio/sample_decode_vector.h"

#include "audio/decode_samples.h"

#include "audio/simd_x86.h"

#if DZ_X86_SIMD

namespace {

using sample::DecodeSamples;
using sample::Load128;

DZ_TARGET_AVX2 void StoreScaled8(float* out, __m256i integers, __m256 scale) {
  _mm256_storeu_ps(out, _mm256_mul_ps(_mm256_cvtepi32_ps(integers), scale));
}

DZ_TARGET_AVX2 __m256i Load256(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

DZ_TARGET_AVX2 void Int8Avx2(const uint8_t* source, float* destination, uint32_t count) {
  const __m256 scale = _mm256_set1_ps(0x1p-7f);
  uint32_t k = 0;
  for (; count - k >= 32; k += 32) {
    const __m256i bytes = Load256(source + k);
    const __m128i low = _mm256_castsi256_si128(bytes);
    const __m128i high = _mm256_extracti128_si256(bytes, 1);
    StoreScaled8(destination + k, _mm256_cvtepi8_epi32(low), scale);
    StoreScaled8(destination + k + 8, _mm256_cvtepi8_epi32(_mm_srli_si128(low, 8)), scale);
    StoreScaled8(destination + k + 16, _mm256_cvtepi8_epi32(high), scale);
    StoreScaled8(destination + k + 24, _mm256_cvtepi8_epi32(_mm_srli_si128(high, 8)), scale);
  }
  DecodeSamples<sample::Int8>(source + k, destination + k, count - k);
}

// Eight samples from each 16-byte load, read twice into both halves: each
// lane takes its sample's two bytes into its upper half, so the integer is
// the sample times 2^16, converted exactly and scaled by 2^-31.
DZ_TARGET_AVX2 void Int16Avx2(const uint8_t* source, float* destination, uint32_t count) {
  const __m256 scale = _mm256_set1_ps(0x1p-31f);
  const __m256i place = _mm256_setr_epi8(-1, -1, 1, 0, -1, -1, 3, 2, -1, -1, 5, 4, -1, -1, 7, 6,  //
                                         -1, -1, 9, 8, -1, -1, 11, 10, -1, -1, 13, 12, -1, -1, 15, 14);
  uint32_t k = 0;
  for (; count - k >= 8; k += 8) {
    const __m256i both = _mm256_broadcastsi128_si256(Load128(source + size_t{k} * 2));
    StoreScaled8(destination + k, _mm256_shuffle_epi8(both, place), scale);
  }
  DecodeSamples<sample::Int16BE>(source + size_t{k} * 2, destination + k, count - k);
}

// Eight samples, 24 bytes, as two overlapping 16-byte loads: bytes 0-15 and
// 8-23, so nothing past the eighth sample is read. Each lane takes the three
// bytes of its sample, most significant first, above a zero byte.
DZ_TARGET_AVX2 void Int24Avx2(const uint8_t* source, float* destination, uint32_t count) {
  const __m256 scale = _mm256_set1_ps(0x1p-31f);
  const __m256i place = _mm256_setr_epi8(-1, 2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9,  //
                                         -1, 6, 5, 4, -1, 9, 8, 7, -1, 12, 11, 10, -1, 15, 14, 13);
  uint32_t k = 0;
  for (; count - k >= 8; k += 8) {
    const uint8_t* p = source + size_t{k} * 3;
    const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(Load128(p)), Load128(p + 8), 1);
    StoreScaled8(destination + k, _mm256_shuffle_epi8(bytes, place), scale);
  }
  DecodeSamples<sample::Int24BE>(source + size_t{k} * 3, destination + k, count - k);
}

DZ_TARGET_AVX2 __m256i SwapBytes32Avx2(__m256i v) {
  const __m256i swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,  //
                                        3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  return _mm256_shuffle_epi8(v, swap);
}

DZ_TARGET_AVX2 void Int32Avx2(const uint8_t* source, float* destination, uint32_t count) {
  const __m256 scale = _mm256_set1_ps(0x1p-31f);
  uint32_t k = 0;
  for (; count - k >= 8; k += 8) {
    StoreScaled8(destination + k, SwapBytes32Avx2(Load256(source + size_t{k} * 4)), scale);
  }
  DecodeSamples<sample::Int32BE>(source + size_t{k} * 4, destination + k, count - k);
}

DZ_TARGET_AVX2 void Float32Avx2(const uint8_t* source, float* destination, uint32_t count) {
  uint32_t k = 0;
  for (; count - k >= 8; k += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + k),
                        SwapBytes32Avx2(Load256(source + size_t{k} * 4)));
  }
  DecodeSamples<sample::Float32BE>(source + size_t{k} * 4, destination + k, count - k);
}

}  // namespace

DecodeFn Avx2Decoder(SampleType type) {
  switch (type) {
    case SampleType::Int8:
      return Int8Avx2;
    case SampleType::Int16BE:
      return Int16Avx2;
    case SampleType::Int24BE:
      return Int24Avx2;
    case SampleType::Int32BE:
      return Int32Avx2;
    case SampleType::Float32BE:
      return Float32Avx2;
    case SampleType::Int16LE:  // never the type of a file read; the baseline serves it
    case SampleType::Other:
      break;
  }
  return nullptr;
}

#else

DecodeFn Avx2Decoder(SampleType) { return nullptr; }

#endif
