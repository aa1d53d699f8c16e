/*
 * Chooses the function that turns stored samples into floats. A baseline table pairs each sample
 * type's function with its byte width; for the AVX2 level a second lookup may replace the function
 * while the width stays. An empty decoder comes back for a type outside the table or a level this
 * CPU cannot run.
 */
#include "audio/sample_decode.h"

#include "audio/decode_samples.h"
#include "audio/sample_decode_vector.h"

#include <cstddef>

namespace {

// The reference: one sample at a time, nothing but Read.
template <typename Format>
void DecodeEach(const uint8_t* source, float* destination, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    // The offset is formed in size_t: in 32 bits, k = 2^30 with 4-byte samples would wrap to 0.
    destination[k] = Format::Read(source + size_t{k} * Format::sizeInBytes);
  }
}

template <typename Format>
SampleDecoder DecoderOf(SimdLevel level) {
  // Only Scalar gets the plain loop; Sse2 and Avx2 both start from DecodeSamples.
  return {level == SimdLevel::Scalar ? DecodeEach<Format> : sample::DecodeSamples<Format>,
          Format::sizeInBytes};
}

// The scalar and the baseline (SSE2 on x86-64) conversions.
SampleDecoder BaselineDecoderFor(SampleType type, SimdLevel level) {
  switch (type) {
    case SampleType::Int8:
      return DecoderOf<sample::Int8>(level);
    case SampleType::Int16LE:
      return DecoderOf<sample::Int16LE>(level);
    case SampleType::Int16BE:
      return DecoderOf<sample::Int16BE>(level);
    case SampleType::Int24BE:
      return DecoderOf<sample::Int24BE>(level);
    case SampleType::Int32BE:
      return DecoderOf<sample::Int32BE>(level);
    case SampleType::Float32BE:
      return DecoderOf<sample::Float32BE>(level);
    case SampleType::Other:
      break;
  }
  return {};
}

}  // namespace

SampleDecoder DecoderFor(SampleType type) { return DecoderFor(type, BestSimdLevel()); }

SampleDecoder DecoderFor(SampleType type, SimdLevel level) {
  if (!SimdLevelRuns(level)) return {};
  SampleDecoder decoder = BaselineDecoderFor(type, level);
  if (level == SimdLevel::Avx2) {
    // A null answer, as for Int16LE, keeps the baseline function.
    if (const DecodeFn avx2 = Avx2Decoder(type)) decoder.decode = avx2;
  }
  return decoder;
}
