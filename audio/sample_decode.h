// Stored sample formats and their conversion to floats, one tiny type per
// format. Integers are converted to the nearest float and scaled by a power of
// two, so full scale is -1.0 and the product is exact.
#pragma once

#include "aiff/big_endian.h"
#include "audio/sample_type.h"
#include "audio/simd_level.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sample {

#if defined(__SSE2__)
// Big-endian 32-bit lanes to native ones. The compiler does not vectorise a
// byte swap without SSSE3, so the formats that need one convert four samples
// at a time by hand (ReadFour), with the same conversion and rounding as Read.
inline __m128i ByteSwap32(__m128i x) {
  x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
  x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_shufflehi_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
}
inline __m128i Load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreScaled(float* out, __m128i integers) {
  _mm_storeu_ps(out, _mm_mul_ps(_mm_cvtepi32_ps(integers), _mm_set1_ps(0x1p-31f)));
}
#endif

struct Int8 {
  static constexpr uint32_t sizeInBytes = 1;
  static float Read(const uint8_t* p) { return static_cast<float>(static_cast<int8_t>(p[0])) * 0x1p-7f; }
};

struct Int16LE {
  static constexpr uint32_t sizeInBytes = 2;
  static float Read(const uint8_t* p) {
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)))) * 0x1p-15f;
  }
};

struct Int16BE {
  static constexpr uint32_t sizeInBytes = 2;
  static float Read(const uint8_t* p) {
    return static_cast<float>(static_cast<int16_t>(be16(p))) * 0x1p-15f;
  }
};

// The sample fills the upper three bytes of a 32-bit integer.
struct Int24BE {
  static constexpr uint32_t sizeInBytes = 3;
  static float Read(const uint8_t* p) {
    const uint32_t value = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8);
    return static_cast<float>(static_cast<int32_t>(value)) * 0x1p-31f;
  }
#if defined(__SSE2__)
  // Four samples from one 16-byte load: each moved to a lane of its own,
  // swapped, and the byte that follows it cleared.
  static void ReadFour(const uint8_t* p, float* out) {
    const __m128i bytes = Load128(p);
    const __m128i first = _mm_unpacklo_epi32(bytes, _mm_srli_si128(bytes, 3));
    const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(bytes, 6), _mm_srli_si128(bytes, 9));
    const __m128i lanes = ByteSwap32(_mm_unpacklo_epi64(first, second));
    StoreScaled(out, _mm_and_si128(lanes, _mm_set1_epi32(static_cast<int32_t>(0xFFFFFF00u))));
  }
#endif
};

struct Int32BE {
  static constexpr uint32_t sizeInBytes = 4;
  static float Read(const uint8_t* p) {
    return static_cast<float>(static_cast<int32_t>(be32(p))) * 0x1p-31f;
  }
#if defined(__SSE2__)
  static void ReadFour(const uint8_t* p, float* out) { StoreScaled(out, ByteSwap32(Load128(p))); }
#endif
};

// The bits are the value: NaN payloads and infinities pass unchanged.
struct Float32BE {
  static constexpr uint32_t sizeInBytes = 4;
  static float Read(const uint8_t* p) { return std::bit_cast<float>(be32(p)); }
#if defined(__SSE2__)
  static void ReadFour(const uint8_t* p, float* out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), ByteSwap32(Load128(p)));
  }
#endif
};

// Converts `count` consecutive samples in one pass. Formats with ReadFour go
// four at a time while a whole 16-byte load stays inside the samples; the
// others in fixed runs of lanes, which the compiler vectorises at -O2 (its
// cost model refuses loops that need a scalar tail).
template <typename Format>
void DecodeSamples(const uint8_t* __restrict source, float* __restrict destination, uint32_t count) {
  constexpr uint32_t w = Format::sizeInBytes;
  uint32_t k = 0;
  if constexpr (requires { Format::ReadFour(source, destination); }) {
    for (; uint64_t{count - k} * w >= 16; k += 4) Format::ReadFour(source + size_t{k} * w, destination + k);
  } else {
    constexpr uint32_t kLanes = 16;
    for (; count - k >= kLanes; k += kLanes) {
      const uint8_t* run = source + size_t{k} * w;
      float* out = destination + k;
      for (uint32_t j = 0; j < kLanes; ++j) out[j] = Format::Read(run + size_t{j} * w);
    }
  }
  for (; k < count; ++k) destination[k] = Format::Read(source + size_t{k} * w);
}

}  // namespace sample

using DecodeFn = void (*)(const uint8_t* source, float* destination, uint32_t count);

// The conversion of one SampleType and the bytes of a stored sample it reads.
struct SampleDecoder {
  DecodeFn decode = nullptr;
  uint32_t sizeInBytes = 0;
};

// Chosen once per block; empty (null, width 0) for a type the decoder does not
// convert. Uses the best SIMD level the CPU runs.
SampleDecoder DecoderFor(SampleType type);

// The conversion of one SIMD level; empty also when the level does not run
// here. Every level gives the same bits as the scalar one.
SampleDecoder DecoderFor(SampleType type, SimdLevel level);
