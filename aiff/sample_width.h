// Bytes of one stored sample: the reader and the trim writer must agree on it.
#pragma once

#include <cstdint>

// Samples are stored left-justified in whole bytes, so 12 bits take 2 bytes
// and 20 bits take 3; "fl32" samples take 4 whatever the size field says.
// 0 for a size below 1 bit, which no frame can be built from.
inline uint32_t StoredSampleBytes(int16_t sampleSize, bool float32) {
  if (float32) return 4;
  if (sampleSize <= 0) return 0;
  return (static_cast<uint32_t>(sampleSize) + 7u) / 8u;
}
