// The conversion of stored samples to floats, chosen per SampleType.
#pragma once

#include "audio/sample_type.h"
#include "audio/simd_level.h"

#include <cstdint>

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
