// The conversions with SSSE3, which nearly every x86-64 CPU without AVX2 has:
// the steps of the SSE2 versions, with one byte shuffle moving four samples
// to the tops of their lanes, each with the bits of its format's Read. Where
// a 16-byte load holds whole groups of four samples (1, 2 and 4 bytes wide,
// and stereo frames of 1 and 2 bytes), each group is one shuffle of the same
// load, already in frame order.
#pragma once

#include "audio/convert/kernels_sse2.h"

#include <utility>

#if DZ_X86_SIMD

namespace kernels {

// The shuffle byte that fills byte i (0 to 15) of a 16-byte half: lane i / 4
// takes the sample at byte (i / 4) * stride + at, most significant byte at
// the top, zeros below.
template <typename Format>
constexpr char LaneByte(size_t i, uint32_t stride, uint32_t at) {
  constexpr int w = static_cast<int>(Format::sizeInBytes);
  const int lane = static_cast<int>(i / 4);
  const int b = static_cast<int>(i % 4);
  const int m = Format::littleEndian ? b - (4 - w) : 3 - b;
  return m >= 0 && m < w
             ? static_cast<char>(lane * static_cast<int>(stride) + static_cast<int>(at) + m)
             : static_cast<char>(-1);
}

// Lanes whose top bits hold the sample, or the float's bits, as floats.
template <typename Format>
inline __m128 Floats(__m128i lanes) {
  if constexpr (Format::isFloat) {
    return _mm_castsi128_ps(lanes);
  } else {
    return Scaled(lanes);
  }
}

// Four samples `Stride` bytes apart from byte `At` of `bytes`, as floats.
template <typename Format, uint32_t Stride, uint32_t At, size_t... I>
DZ_TARGET_SSSE3 inline __m128 PickedOf(__m128i bytes, std::index_sequence<I...>) {
  return Floats<Format>(_mm_shuffle_epi8(bytes, _mm_setr_epi8(LaneByte<Format>(I, Stride, At)...)));
}
template <typename Format, uint32_t Stride = Format::sizeInBytes, uint32_t At = 0>
DZ_TARGET_SSSE3 inline __m128 Picked(__m128i bytes) {
  return PickedOf<Format, Stride, At>(bytes, std::make_index_sequence<16>{});
}

template <typename Format>
DZ_TARGET_SSSE3 inline __m128 FourSsse3(const uint8_t* p) {
  return Picked<Format>(LoadFour<Format>(p));
}

DZ_TARGET_SSSE3 inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The samples of one 16-byte load, four at a time.
template <typename Format, size_t... G>
DZ_TARGET_SSSE3 inline void DecodeLoad(const uint8_t* p, float* out, std::index_sequence<G...>) {
  constexpr uint32_t w = Format::sizeInBytes;
  const __m128i bytes = Load16(p);
  (_mm_storeu_ps(out + 4 * G, Picked<Format, w, 4 * w * G>(bytes)), ...);
}

template <typename Format>
DZ_TARGET_SSSE3 void DecodeSsse3(const uint8_t* stored, float* out, uint32_t count) {
  constexpr uint32_t w = Format::sizeInBytes;
  uint32_t k = 0;
  if constexpr (16 % w == 0) {
    constexpr uint32_t step = 16 / w;
    for (; count - k >= step; k += step) {
      DecodeLoad<Format>(stored + size_t{k} * w, out + k, std::make_index_sequence<step / 4>{});
    }
  } else {
    const uint32_t steps = FramesInSteps(count, w, 4, kFourBytes<Format>);
    for (; k < steps; k += 4) _mm_storeu_ps(out + k, FourSsse3<Format>(stored + size_t{k} * w));
  }
  PickEach<Format>(stored + size_t{k} * w, count - k, w, out + k);
}

// The stereo frames of one 16-byte load, four at a time, each channel one
// shuffle.
template <typename Format, size_t... G>
DZ_TARGET_SSSE3 inline void StereoLoad(const uint8_t* p, float* left, float* right,
                                       std::index_sequence<G...>) {
  constexpr uint32_t w = Format::sizeInBytes;
  const __m128i bytes = Load16(p);
  ((_mm_storeu_ps(left + 4 * G, Picked<Format, 2 * w, 8 * w * G>(bytes)),
    _mm_storeu_ps(right + 4 * G, Picked<Format, 2 * w, 8 * w * G + w>(bytes))),
   ...);
}

// Frames of 1 and 2 bytes a sample from one load of 8 or 4 frames; wider
// ones four frames a step, samples 0-3 and 4-7, their even and odd lanes.
template <typename Format>
DZ_TARGET_SSSE3 void StereoSsse3(const uint8_t* stored, uint32_t count, float* left, float* right) {
  constexpr uint32_t w = Format::sizeInBytes;
  uint32_t j = 0;
  if constexpr (w <= 2) {
    constexpr uint32_t step = 16 / (2 * w);
    for (; count - j >= step; j += step) {
      StereoLoad<Format>(stored + size_t{j} * 2 * w, left + j, right + j,
                         std::make_index_sequence<step / 4>{});
    }
  } else {
    const uint32_t steps = FramesInSteps(count, 2 * w, 4, 4 * w + kFourBytes<Format>);
    for (; j < steps; j += 4) {
      const uint8_t* p = stored + size_t{j} * 2 * w;
      const __m128 a = FourSsse3<Format>(p);
      const __m128 b = FourSsse3<Format>(p + 4 * w);
      _mm_storeu_ps(left + j, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
      _mm_storeu_ps(right + j, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
  }
  float* const out[2] = {left, right};
  Rest<Format>(stored, count, 2 * w, 0, out, 2, j);
}

template <typename Format, uint32_t N>
DZ_TARGET_SSSE3 void GroupSsse3Of(const uint8_t* stored, uint32_t count, uint32_t frameBytes,
                                  uint32_t first, float* const* out) {
  constexpr uint32_t w = Format::sizeInBytes;
  const size_t at = size_t{first} * w;
  const uint32_t steps =
      FramesInSteps(count, frameBytes, 4, 3 * uint64_t{frameBytes} + at + kFourBytes<Format>);
  float* o[N];
  for (uint32_t c = 0; c < N; ++c) o[c] = out[c];
  for (uint32_t j = 0; j < steps; j += 4) {
    const uint8_t* p = stored + size_t{j} * frameBytes + at;
    __m128 r0 = FourSsse3<Format>(p);
    __m128 r1 = FourSsse3<Format>(p + frameBytes);
    __m128 r2 = FourSsse3<Format>(p + 2 * size_t{frameBytes});
    __m128 r3 = FourSsse3<Format>(p + 3 * size_t{frameBytes});
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(o[0] + j, r0);
    if constexpr (N > 1) _mm_storeu_ps(o[1] + j, r1);
    if constexpr (N > 2) _mm_storeu_ps(o[2] + j, r2);
    if constexpr (N > 3) _mm_storeu_ps(o[3] + j, r3);
  }
  Rest<Format>(stored, count, frameBytes, first, o, N, steps);
}

template <typename Format>
DZ_TARGET_SSSE3 void GroupSsse3(const uint8_t* stored, uint32_t count, uint32_t frameBytes,
                                uint32_t first, float* const* out, uint32_t n) {
  switch (n) {
    case 1:
      return GroupSsse3Of<Format, 1>(stored, count, frameBytes, first, out);
    case 2:
      return GroupSsse3Of<Format, 2>(stored, count, frameBytes, first, out);
    case 3:
      return GroupSsse3Of<Format, 3>(stored, count, frameBytes, first, out);
    default:
      return GroupSsse3Of<Format, 4>(stored, count, frameBytes, first, out);
  }
}

}  // namespace kernels

#endif
