/*
 * Builds a double from the sign, exponent and upper mantissa half of a big-endian 80-bit float.
 */
#include "aiff/extended_to_double.h"

#include "aiff/big_endian.h"

#include <cstdlib>

namespace aiff {

double ExtendedToDouble(const uint8_t* extended) {
  const bool negative = (extended[0] & 0x80u) != 0;
  const int biased = ((extended[0] & 0x7F) << 8) | extended[1];
  const int exponent = biased - 16383;
  const double mantissa = be32(extended + 2) / 2147483648.0;  // in [0, 2), exact

  // 2^|exponent| by square-and-multiply; it overflows to infinity from 2^1024 on.
  double power = 1.0;
  double factor = 2.0;
  for (unsigned bits = static_cast<unsigned>(std::abs(exponent)); bits != 0; bits >>= 1) {
    if (bits & 1u) power *= factor;
    if (bits > 1u) factor *= factor;
  }
  if (exponent < 0) power = 1.0 / power;

  // For 44100 the exponent is 15 and the mantissa 0xAC440000 / 2^31, about 1.3458; times 32768
  // that is 44100.
  const double value = mantissa * power;
  return negative ? value * -1.0 : value;
}

}  // namespace aiff
