// The spread of interleaved frames over channel buffers with SSE2 and AVX2,
// and the direct stereo conversions with AVX2.
// Stereo picks the even or odd lanes of two vectors. Three to eight channels
// transpose 4 x 4 blocks: four frames (SSE2) or two groups of four frames side
// by side (AVX2), each frame's channels 0-3 and then 4-7 loaded as one row.
// A row may reach into the next frame; a step runs only while a frame follows
// it, or the rows end exactly at the step's last frame, so no load leaves the
// frames. The frames left over go through the scalar walk.
#include "audio/frame_convert_vector.h"

#include "audio/sample_formats_avx2.h"

#include <cstddef>

#if DZ_X86_SIMD

namespace {

template <uint32_t Channels>
void TransposeTail(const float* frames, uint32_t count, float* const* out, uint32_t delivered,
                   uint32_t j) {
  for (uint32_t c = 0; c < delivered; ++c) {
    for (uint32_t f = j; f < count; ++f) out[c][f] = frames[size_t{f} * Channels + c];
  }
}

// Whether a step of `step` frames may run with `left` frames left: its rows
// stay inside the frames when they end with the frame (4 or 8 channels) or
// the following frame is there to cover them.
template <uint32_t Channels>
bool StepFits(uint32_t left, uint32_t step) {
  return Channels % 4 == 0 ? left >= step : left > step;
}

// Four frames per step: the even or odd lanes of two vectors.
void TransposeStereoSse2(const float* frames, uint32_t count, float* const* out,
                         uint32_t delivered) {
  uint32_t j = 0;
  for (; count - j >= 4; j += 4) {
    const __m128 first = _mm_loadu_ps(frames + size_t{j} * 2);
    const __m128 second = _mm_loadu_ps(frames + size_t{j} * 2 + 4);
    _mm_storeu_ps(out[0] + j, _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
    if (delivered > 1)
      _mm_storeu_ps(out[1] + j, _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  TransposeTail<2>(frames, count, out, delivered, j);
}

template <uint32_t Channels>
void TransposeSse2(const float* frames, uint32_t count, float* const* out, uint32_t delivered) {
  uint32_t j = 0;
  for (; StepFits<Channels>(count - j, 4); j += 4) {
    const float* p = frames + size_t{j} * Channels;
    for (uint32_t first = 0; first < delivered; first += 4) {
      __m128 r0 = _mm_loadu_ps(p + first);
      __m128 r1 = _mm_loadu_ps(p + Channels + first);
      __m128 r2 = _mm_loadu_ps(p + 2 * Channels + first);
      __m128 r3 = _mm_loadu_ps(p + 3 * Channels + first);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      const __m128 rows[4] = {r0, r1, r2, r3};
      const uint32_t n = delivered - first < 4 ? delivered - first : 4;
      for (uint32_t k = 0; k < n; ++k) _mm_storeu_ps(out[first + k] + j, rows[k]);
    }
  }
  TransposeTail<Channels>(frames, count, out, delivered, j);
}

// Eight frames per step. The shuffle works within 128-bit halves, so each
// vector is loaded as two halves four frames apart: frames 0-1 and 4-5, then
// 2-3 and 6-7, which leaves the picked samples in frame order.
DZ_TARGET_AVX2 void TransposeStereoAvx2(const float* frames, uint32_t count, float* const* out,
                                        uint32_t delivered) {
  uint32_t j = 0;
  for (; count - j >= 8; j += 8) {
    const float* p = frames + size_t{j} * 2;
    const __m256 first =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 8), 1);
    const __m256 second =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4)), _mm_loadu_ps(p + 12), 1);
    _mm256_storeu_ps(out[0] + j, _mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
    if (delivered > 1)
      _mm256_storeu_ps(out[1] + j, _mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  float* rest[2] = {out[0] + j, delivered > 1 ? out[1] + j : nullptr};
  TransposeStereoSse2(frames + size_t{j} * 2, count - j, rest, delivered);
}

// Frames f and f + 4 as one row: channels `first` to `first` + 3 of each.
template <uint32_t Channels>
DZ_TARGET_AVX2 __m256 Row(const float* p, uint32_t f, uint32_t first) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + f * Channels + first)),
                              _mm_loadu_ps(p + (f + 4) * Channels + first), 1);
}

template <uint32_t Channels>
DZ_TARGET_AVX2 void TransposeAvx2(const float* frames, uint32_t count, float* const* out,
                                  uint32_t delivered) {
  uint32_t j = 0;
  for (; StepFits<Channels>(count - j, 8); j += 8) {
    const float* p = frames + size_t{j} * Channels;
    for (uint32_t first = 0; first < delivered; first += 4) {
      const __m256 r0 = Row<Channels>(p, 0, first);
      const __m256 r1 = Row<Channels>(p, 1, first);
      const __m256 r2 = Row<Channels>(p, 2, first);
      const __m256 r3 = Row<Channels>(p, 3, first);
      const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
      const __m256 t1 = _mm256_unpackhi_ps(r0, r1);
      const __m256 t2 = _mm256_unpacklo_ps(r2, r3);
      const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
      const __m256 rows[4] = {_mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0)),
                              _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2)),
                              _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0)),
                              _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2))};
      const uint32_t n = delivered - first < 4 ? delivered - first : 4;
      for (uint32_t k = 0; k < n; ++k) _mm256_storeu_ps(out[first + k] + j, rows[k]);
    }
  }
  float* rest[kMaxTransposeChannels];
  for (uint32_t c = 0; c < delivered; ++c) rest[c] = out[c] + j;
  TransposeSse2<Channels>(frames + size_t{j} * Channels, count - j, rest, delivered);
}

template <template <uint32_t> class Pick>
TransposeFn ForChannels(uint32_t channels) {
  switch (channels) {
    case 3:
      return Pick<3>::fn;
    case 4:
      return Pick<4>::fn;
    case 5:
      return Pick<5>::fn;
    case 6:
      return Pick<6>::fn;
    case 7:
      return Pick<7>::fn;
    case 8:
      return Pick<8>::fn;
    default:
      return nullptr;
  }
}

template <uint32_t Channels>
struct Sse2Version {
  static constexpr TransposeFn fn = TransposeSse2<Channels>;
};
template <uint32_t Channels>
struct Avx2Version {
  static constexpr TransposeFn fn = TransposeAvx2<Channels>;
};

// Stereo, eight frames a step: sixteen samples converted in two vectors,
// their even and odd lanes picked within 128-bit halves and the 64-bit pairs
// put back in frame order.
template <typename Format>
DZ_TARGET_AVX2 void StereoAvx2(const uint8_t* stored, uint32_t count, float* const* out,
                               uint32_t delivered) {
  constexpr uint32_t w = Format::sizeInBytes;
  uint32_t j = 0;
  for (; count - j >= 8; j += 8) {
    const uint8_t* p = stored + size_t{j} * 2 * w;
    const __m256 first = sample::ReadEight(Format{}, p);
    const __m256 second = sample::ReadEight(Format{}, p + 8 * w);
    const __m256 left = _mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
    _mm256_storeu_ps(out[0] + j, _mm256_castpd_ps(_mm256_permute4x64_pd(
                                     _mm256_castps_pd(left), _MM_SHUFFLE(3, 1, 2, 0))));
    if (delivered > 1) {
      const __m256 right = _mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
      _mm256_storeu_ps(out[1] + j, _mm256_castpd_ps(_mm256_permute4x64_pd(
                                       _mm256_castps_pd(right), _MM_SHUFFLE(3, 1, 2, 0))));
    }
  }
  for (uint32_t c = 0; c < delivered; ++c) {
    PickEach<Format>(stored + (size_t{j} * 2 + c) * w, count - j, 2 * w, out[c] + j);
  }
}

}  // namespace

TransposeFn VectorTransposer(uint32_t channels, SimdLevel level) {
  switch (level) {
    case SimdLevel::Sse2:
      return channels == 2 ? TransposeStereoSse2 : ForChannels<Sse2Version>(channels);
    case SimdLevel::Avx2:
      return channels == 2 ? TransposeStereoAvx2 : ForChannels<Avx2Version>(channels);
    case SimdLevel::Scalar:
      break;
  }
  return nullptr;
}

DirectFn VectorDirectConverter(SampleType type, uint32_t channels, SimdLevel level) {
  if (level != SimdLevel::Avx2 || channels != 2) return nullptr;
  switch (type) {
    case SampleType::Int8:
      return StereoAvx2<sample::Int8>;
    case SampleType::Int16BE:
      return StereoAvx2<sample::Int16BE>;
    case SampleType::Int24BE:
      return StereoAvx2<sample::Int24BE>;
    case SampleType::Int32BE:
      return StereoAvx2<sample::Int32BE>;
    case SampleType::Float32BE:
      return StereoAvx2<sample::Float32BE>;
    case SampleType::Int16LE:
    case SampleType::Other:
      break;
  }
  return nullptr;
}

#else

TransposeFn VectorTransposer(uint32_t, SimdLevel) { return nullptr; }
DirectFn VectorDirectConverter(SampleType, uint32_t, SimdLevel) { return nullptr; }

#endif
