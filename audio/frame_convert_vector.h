// The vector versions of the spread over channel buffers, for TransposeFor.
#pragma once

#include "audio/frame_convert.h"

// Null where `level` has no version for `channels`.
TransposeFn VectorTransposer(uint32_t channels, SimdLevel level);

// The direct conversion of `type` in frames of `channels` samples at `level`;
// null where there is none.
DirectFn VectorDirectConverter(SampleType type, uint32_t channels, SimdLevel level);
