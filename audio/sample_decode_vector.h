// The AVX2 versions of the conversions, for DecoderFor.
#pragma once

#include "audio/sample_decode.h"

// The AVX2 conversion of `type`; null for a type without one (the baseline
// conversion serves it) and where the build has no AVX2 versions. The caller makes sure the CPU has AVX2.
DecodeFn Avx2Decoder(SampleType type);
