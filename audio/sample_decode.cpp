#include "audio/sample_decode.h"

#include "audio/sample_decode_vector.h"

namespace {

template <typename Format>
constexpr SampleDecoder DecoderOf() {
  return {sample::DecodeSamples<Format>, Format::sizeInBytes};
}

SampleDecoder ScalarDecoderFor(SampleType type) {
  switch (type) {
    case SampleType::Int8:
      return DecoderOf<sample::Int8>();
    case SampleType::Int16LE:
      return DecoderOf<sample::Int16LE>();
    case SampleType::Int16BE:
      return DecoderOf<sample::Int16BE>();
    case SampleType::Int24BE:
      return DecoderOf<sample::Int24BE>();
    case SampleType::Int32BE:
      return DecoderOf<sample::Int32BE>();
    case SampleType::Float32BE:
      return DecoderOf<sample::Float32BE>();
    case SampleType::Other:
      break;
  }
  return {};
}

}  // namespace

SampleDecoder DecoderFor(SampleType type) { return DecoderFor(type, BestSimdLevel()); }

SampleDecoder DecoderFor(SampleType type, SimdLevel level) {
  if (!SimdLevelRuns(level)) return {};
  SampleDecoder decoder = ScalarDecoderFor(type);
  if (decoder.decode == nullptr || level == SimdLevel::Scalar) return decoder;
  if (const DecodeFn vector = VectorDecoder(type, level)) decoder.decode = vector;
  return decoder;
}
