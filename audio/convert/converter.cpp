/*
 * Picks the conversion functions for a sample type, channel count and SIMD level, and converts one
 * channel on its own. ConverterFor turns the runtime type into a compile-time format, for which
 * ConverterOf fills in the functions.
 */
#include "audio/convert/converter.h"

#include "audio/convert/kernels_avx2.h"
#include "audio/convert/kernels_scalar.h"
#include "audio/convert/kernels_sse2.h"
#include "audio/convert/kernels_ssse3.h"
#include "audio/convert/sample_formats.h"

#include <algorithm>

namespace {

template <typename Format>
Converter ConverterOf(uint32_t channels, SimdLevel level) {
  Converter converter;
  converter.channels = channels;
  converter.sampleBytes = Format::sizeInBytes;
  switch (level) {
    case SimdLevel::Scalar:
      // The stereo function stays null here, so ConvertFrames sends stereo through group.
      converter.decode = kernels::DecodeScalar<Format>;
      converter.group = kernels::GroupScalar<Format>;
      return converter;
#if DZ_X86_SIMD
    case SimdLevel::Sse2:
      converter.decode = kernels::DecodeSse2<Format>;
      converter.stereo = kernels::StereoSse2<Format>;
      converter.group = kernels::GroupSse2<Format>;
      return converter;
    case SimdLevel::Ssse3:
      converter.decode = kernels::DecodeSsse3<Format>;
      converter.stereo = kernels::StereoSsse3<Format>;
      converter.group = kernels::GroupSsse3<Format>;
      return converter;
    case SimdLevel::Avx2:
      converter.decode = kernels::DecodeAvx2<Format>;
      converter.stereo = kernels::StereoAvx2<Format>;
      converter.group = kernels::GroupAvx2<Format>;
      return converter;
#else
    case SimdLevel::Sse2:
    case SimdLevel::Ssse3:
    case SimdLevel::Avx2:
      break;
#endif
  }
  // Drops the partly filled converter, so that channels and sampleBytes are zero too.
  return {};
}

}  // namespace

Converter ConverterFor(SampleType type, uint32_t channels, SimdLevel level) {
  // The level is checked first because its kernels use instructions that other CPUs fault on.
  if (channels == 0 || !SimdLevelRuns(level)) return {};
  return sample::WithFormat(
      type, [&](auto format) { return ConverterOf<decltype(format)>(channels, level); },
      Converter{});
}

Converter ConverterFor(SampleType type, uint32_t channels) {
  return ConverterFor(type, channels, BestSimdLevel());
}

void ConvertChannel(const Converter& converter, const uint8_t* stored, uint32_t count,
                    uint32_t channel, float* out) {
  // Mono samples lie back to back, so decode suffices and `channel` is ignored.
  if (converter.channels == 1) {
    converter.decode(stored, out, count);
  } else {
    // A group of one: channel 3 of six 16-bit channels starts at byte 6 and advances 12 bytes a
    // frame.
    converter.group(stored, count, converter.FrameBytes(), channel, &out, 1);
  }
}
