// One pass over consecutive samples of one format, the baseline conversion
// that the decoders of every SIMD level share.
#pragma once

#include "audio/sample_formats.h"
#include "audio/sample_formats_sse2.h"
#include "host/compiler.h"

#include <cstddef>
#include <cstdint>

namespace sample {

// Converts `count` consecutive samples. Formats with a ReadFour go four at a
// time while a whole 16-byte load stays inside the samples; the others in
// fixed runs of lanes, which the compiler vectorises at -O2 (its cost model
// refuses loops that need a scalar tail).
template <typename Format>
void DecodeSamples(const uint8_t* DZ_RESTRICT source, float* DZ_RESTRICT destination, uint32_t count) {
  constexpr uint32_t w = Format::sizeInBytes;
  uint32_t k = 0;
  if constexpr (requires { ReadFour(Format{}, source, destination); }) {
    for (; uint64_t{count - k} * w >= 16; k += 4) ReadFour(Format{}, source + size_t{k} * w, destination + k);
  } else {
    constexpr uint32_t kLanes = 16;
    for (; count - k >= kLanes; k += kLanes) {
      const uint8_t* run = source + size_t{k} * w;
      float* out = destination + k;
      for (uint32_t j = 0; j < kLanes; ++j) out[j] = Format::Read(run + size_t{j} * w);
    }
  }
  for (; k < count; ++k) destination[k] = Format::Read(source + size_t{k} * w);
}

}  // namespace sample
