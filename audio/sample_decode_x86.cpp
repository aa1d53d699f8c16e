// The conversions with AVX2, chosen only where the CPU has it. Each handles
// whole vectors and leaves the rest to the baseline conversion, and every
// sample gets the same bits as there: the integer converted to the nearest
// float and multiplied by a power of two, or a float's bits moved unchanged.
#include "audio/sample_decode_vector.h"

#include "audio/decode_samples.h"
#include "audio/sample_formats_avx2.h"
#include "host/compiler.h"

#if DZ_X86_SIMD

namespace {

using sample::DecodeSamples;
using sample::Scaled;

// 32 samples from one 32-byte load, widened eight at a time.
DZ_TARGET_AVX2 void Int8Avx2(const uint8_t* source, float* destination, uint32_t count) {
  uint32_t k = 0;
  for (; count - k >= 32; k += 32) {
    const __m256i bytes = sample::Load32Bytes(source + k);
    const __m128i low = _mm256_castsi256_si128(bytes);
    const __m128i high = _mm256_extracti128_si256(bytes, 1);
    _mm256_storeu_ps(destination + k, Scaled(_mm256_cvtepi8_epi32(low), 0x1p-7f));
    _mm256_storeu_ps(destination + k + 8,
                     Scaled(_mm256_cvtepi8_epi32(_mm_srli_si128(low, 8)), 0x1p-7f));
    _mm256_storeu_ps(destination + k + 16, Scaled(_mm256_cvtepi8_epi32(high), 0x1p-7f));
    _mm256_storeu_ps(destination + k + 24,
                     Scaled(_mm256_cvtepi8_epi32(_mm_srli_si128(high, 8)), 0x1p-7f));
  }
  DecodeSamples<sample::Int8>(source + k, destination + k, count - k);
}

// Eight samples a step.
template <typename Format>
DZ_TARGET_AVX2 void EightsAvx2(const uint8_t* source, float* destination, uint32_t count) {
  constexpr uint32_t w = Format::sizeInBytes;
  uint32_t k = 0;
  for (; count - k >= 8; k += 8) {
    _mm256_storeu_ps(destination + k, sample::ReadEight(Format{}, source + size_t{k} * w));
  }
  DecodeSamples<Format>(source + size_t{k} * w, destination + k, count - k);
}

}  // namespace

DecodeFn Avx2Decoder(SampleType type) {
  switch (type) {
    case SampleType::Int8:
      return Int8Avx2;
    case SampleType::Int16BE:
      return EightsAvx2<sample::Int16BE>;
    case SampleType::Int24BE:
      return EightsAvx2<sample::Int24BE>;
    case SampleType::Int32BE:
      return EightsAvx2<sample::Int32BE>;
    case SampleType::Float32BE:
      return EightsAvx2<sample::Float32BE>;
    case SampleType::Int16LE:  // never the type of a file read; the baseline serves it
    case SampleType::Other:
      break;
  }
  return nullptr;
}

#else

DecodeFn Avx2Decoder(SampleType) { return nullptr; }

#endif
