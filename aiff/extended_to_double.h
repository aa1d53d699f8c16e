// The 80-bit extended sample rate of a COMM chunk.
#pragma once

#include <cstdint>

namespace aiff {

// Sign, 15-bit biased exponent, then a 64-bit mantissa with an explicit
// integer bit, of which the upper 32 bits are used; 10 bytes as stored.
double ExtendedToDouble(const uint8_t* extended);

}  // namespace aiff
