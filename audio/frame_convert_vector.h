// The vector versions of the spread over channel buffers, for TransposeFor.
#pragma once

#include "audio/frame_convert.h"

// Null where `level` has no version for `channels`.
TransposeFn VectorTransposer(uint32_t channels, SimdLevel level);
