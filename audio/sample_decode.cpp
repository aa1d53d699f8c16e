#include "audio/sample_decode.h"

DecodeFn DecoderFor(SampleType type) {
  switch (type) {
    case SampleType::Int8:
      return sample::DecodeSamples<sample::Int8>;
    case SampleType::Int16LE:
      return sample::DecodeSamples<sample::Int16LE>;
    case SampleType::Int16BE:
      return sample::DecodeSamples<sample::Int16BE>;
    case SampleType::Int24BE:
      return sample::DecodeSamples<sample::Int24BE>;
    case SampleType::Int32BE:
      return sample::DecodeSamples<sample::Int32BE>;
    case SampleType::Float32BE:
      return sample::DecodeSamples<sample::Float32BE>;
    case SampleType::Other:
      break;
  }
  return nullptr;
}
