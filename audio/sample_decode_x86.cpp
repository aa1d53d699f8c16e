// The conversions with SSE2, which every x86-64 CPU has, and with AVX2, chosen
// only where the CPU has it. Each handles whole vectors and leaves the rest to
// the scalar conversion, so every sample gets the same bits as there: the
// integer converted to the nearest float and multiplied by a power of two.
#include "audio/sample_decode_vector.h"

#include "audio/simd_x86.h"

#if DZ_X86_SIMD

namespace {

using sample::DecodeSamples;

// ---- SSE2 ----

// Swaps the two bytes of every 16-bit lane.
__m128i SwapBytes16(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); }

// Swaps the four bytes of every 32-bit lane.
__m128i SwapBytes32(__m128i v) {
  const __m128i halves = SwapBytes16(v);
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(halves, 0xB1), 0xB1);
}

void StoreScaled(float* out, __m128i integers, __m128 scale) {
  _mm_storeu_ps(out, _mm_mul_ps(_mm_cvtepi32_ps(integers), scale));
}

// Eight 16-bit lanes, sign-extended to 32 bits, converted and scaled.
void StoreScaled16(float* out, __m128i v, __m128 scale) {
  StoreScaled(out, _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16), scale);
  StoreScaled(out + 4, _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16), scale);
}

__m128i Load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

void Int8Sse2(const uint8_t* source, float* destination, uint32_t count) {
  const __m128 scale = _mm_set1_ps(0x1p-7f);
  uint32_t k = 0;
  for (; count - k >= 16; k += 16) {
    const __m128i bytes = Load128(source + k);
    // Each byte doubled into a 16-bit lane, then shifted down with its sign.
    StoreScaled16(destination + k, _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8), scale);
    StoreScaled16(destination + k + 8, _mm_srai_epi16(_mm_unpackhi_epi8(bytes, bytes), 8), scale);
  }
  DecodeSamples<sample::Int8>(source + k, destination + k, count - k);
}

template <bool BigEndian>
void Int16Sse2(const uint8_t* source, float* destination, uint32_t count) {
  const __m128 scale = _mm_set1_ps(0x1p-15f);
  uint32_t k = 0;
  for (; count - k >= 8; k += 8) {
    const __m128i words = Load128(source + size_t{k} * 2);
    StoreScaled16(destination + k, BigEndian ? SwapBytes16(words) : words, scale);
  }
  if constexpr (BigEndian) {
    DecodeSamples<sample::Int16BE>(source + size_t{k} * 2, destination + k, count - k);
  } else {
    DecodeSamples<sample::Int16LE>(source + size_t{k} * 2, destination + k, count - k);
  }
}

int32_t Word(const uint8_t* p) { return static_cast<int32_t>(sample::LoadBe32(p)); }

// Four samples from four word loads; the last word of a run reads the byte
// after its sample, so the run stops one sample short of the end.
void Int24Sse2(const uint8_t* source, float* destination, uint32_t count) {
  const __m128 scale = _mm_set1_ps(0x1p-31f);
  const __m128i upper = _mm_set1_epi32(static_cast<int32_t>(0xFFFFFF00u));
  uint32_t k = 0;
  for (; count - k > 4; k += 4) {
    const uint8_t* p = source + size_t{k} * 3;
    const __m128i words = _mm_set_epi32(Word(p + 9), Word(p + 6), Word(p + 3), Word(p));
    StoreScaled(destination + k, _mm_and_si128(words, upper), scale);
  }
  DecodeSamples<sample::Int24BE>(source + size_t{k} * 3, destination + k, count - k);
}

void Int32Sse2(const uint8_t* source, float* destination, uint32_t count) {
  const __m128 scale = _mm_set1_ps(0x1p-31f);
  uint32_t k = 0;
  for (; count - k >= 4; k += 4) {
    StoreScaled(destination + k, SwapBytes32(Load128(source + size_t{k} * 4)), scale);
  }
  DecodeSamples<sample::Int32BE>(source + size_t{k} * 4, destination + k, count - k);
}

// Integer moves only: NaN payloads pass unchanged.
void Float32Sse2(const uint8_t* source, float* destination, uint32_t count) {
  uint32_t k = 0;
  for (; count - k >= 4; k += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + k),
                     SwapBytes32(Load128(source + size_t{k} * 4)));
  }
  DecodeSamples<sample::Float32BE>(source + size_t{k} * 4, destination + k, count - k);
}

// ---- AVX2 ----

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
  Int8Sse2(source + k, destination + k, count - k);
}

template <bool BigEndian>
DZ_TARGET_AVX2 void Int16Avx2(const uint8_t* source, float* destination, uint32_t count) {
  const __m256 scale = _mm256_set1_ps(0x1p-15f);
  const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,  //
                                        1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  uint32_t k = 0;
  for (; count - k >= 16; k += 16) {
    __m256i words = Load256(source + size_t{k} * 2);
    if constexpr (BigEndian) words = _mm256_shuffle_epi8(words, swap);
    StoreScaled8(destination + k, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(words)), scale);
    StoreScaled8(destination + k + 8, _mm256_cvtepi16_epi32(_mm256_extracti128_si256(words, 1)), scale);
  }
  Int16Sse2<BigEndian>(source + size_t{k} * 2, destination + k, count - k);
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
  Int24Sse2(source + size_t{k} * 3, destination + k, count - k);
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
  Int32Sse2(source + size_t{k} * 4, destination + k, count - k);
}

DZ_TARGET_AVX2 void Float32Avx2(const uint8_t* source, float* destination, uint32_t count) {
  uint32_t k = 0;
  for (; count - k >= 8; k += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + k),
                        SwapBytes32Avx2(Load256(source + size_t{k} * 4)));
  }
  Float32Sse2(source + size_t{k} * 4, destination + k, count - k);
}

}  // namespace

DecodeFn VectorDecoder(SampleType type, SimdLevel level) {
  const bool avx2 = level == SimdLevel::Avx2;
  if (!avx2 && level != SimdLevel::Sse2) return nullptr;
  switch (type) {
    case SampleType::Int8:
      return avx2 ? Int8Avx2 : Int8Sse2;
    case SampleType::Int16LE:
      return avx2 ? Int16Avx2<false> : Int16Sse2<false>;
    case SampleType::Int16BE:
      return avx2 ? Int16Avx2<true> : Int16Sse2<true>;
    case SampleType::Int24BE:
      return avx2 ? Int24Avx2 : Int24Sse2;
    case SampleType::Int32BE:
      return avx2 ? Int32Avx2 : Int32Sse2;
    case SampleType::Float32BE:
      return avx2 ? Float32Avx2 : Float32Sse2;
    case SampleType::Other:
      break;
  }
  return nullptr;
}

#else

DecodeFn VectorDecoder(SampleType, SimdLevel) { return nullptr; }

#endif
