// The vector versions of the conversions, for DecoderFor.
#pragma once

#include "audio/sample_decode.h"
#include "audio/simd_level.h"

// The conversion of `type` with the instructions of `level`; null for the
// scalar level, for a type without a conversion, and where the build has no
// vector versions. The caller makes sure the level runs.
DecodeFn VectorDecoder(SampleType type, SimdLevel level);
