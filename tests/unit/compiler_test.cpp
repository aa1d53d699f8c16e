// The portable fallbacks of host/compiler.h give the compiler's answers.
#include "host/compiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Builds the operands where overflow can flip: zero and small values, the limits, both sides of
// half the maximum, and both sides of a power of two near the square root of the range. For
// uint64_t that power is 2^32, whose square just overflows, while the square of 2^32 - 1 still
// fits.
template <typename T>
std::vector<T> EdgeValues() {
  using Limits = std::numeric_limits<T>;
  std::vector<T> values = {0,
                           1,
                           2,
                           3,
                           Limits::max(),
                           static_cast<T>(Limits::max() - 1),
                           static_cast<T>(Limits::max() / 2),
                           static_cast<T>(Limits::max() / 2 + 1),
                           T{1} << (Limits::digits / 2),
                           static_cast<T>(T{1} << (Limits::digits / 2)) - 1};
  if constexpr (Limits::is_signed) {
    // Walks a copy, since push_back may reallocate the vector being read. The minimum joins only
    // afterwards, because negating it would itself overflow.
    for (T v : std::vector<T>(values)) values.push_back(static_cast<T>(-v));
    values.push_back(Limits::min());
    values.push_back(Limits::min() / 2);
  }
  return values;
}

// Every pair of edge values, against the exact arithmetic of the builtins
// where the compiler has them (elsewhere both sides are the fallback, and the
// known cases below carry the check).
template <typename T>
void ExpectSameAsCompiler() {
  for (T a : EdgeValues<T>()) {
    for (T b : EdgeValues<T>()) {
      SCOPED_TRACE(testing::Message() << a << ", " << b);
      T portable = 0;
      T reference = 0;
      const bool mul = compiler::PortableMulOverflows(a, b, portable);
      ASSERT_EQ(mul, compiler::MulOverflows(a, b, reference));
      // The stored results are compared only without overflow; after an overflow the two sides
      // need agree on the returned flag alone.
      if (!mul) {
        EXPECT_EQ(portable, reference);
      }
      const bool add = compiler::PortableAddOverflows(a, b, portable);
      ASSERT_EQ(add, compiler::AddOverflows(a, b, reference));
      if (!add) {
        EXPECT_EQ(portable, reference);
      }
    }
  }
}

TEST(PortableOverflow, AgreesWithTheCompilerOnEdgeValues) {
  ExpectSameAsCompiler<int64_t>();
  ExpectSameAsCompiler<uint64_t>();
  ExpectSameAsCompiler<int32_t>();
  ExpectSameAsCompiler<uint32_t>();
}

TEST(PortableOverflow, KnownCases) {
  int64_t product = 0;
  // The exact product is 2^63, one more than INT64_MAX.
  EXPECT_TRUE(compiler::PortableMulOverflows(INT64_MIN, int64_t{-1}, product));
  EXPECT_FALSE(compiler::PortableMulOverflows(INT64_MIN, int64_t{1}, product));
  EXPECT_EQ(product, INT64_MIN);
  // 3037000500 squared is 9223372037000250000, just above INT64_MAX; 3037000499 squared still
  // fits, so the expected product below can be computed in int64_t.
  EXPECT_TRUE(compiler::PortableMulOverflows(int64_t{3037000500}, int64_t{3037000500}, product));
  EXPECT_FALSE(compiler::PortableMulOverflows(int64_t{-3037000499}, int64_t{3037000499}, product));
  EXPECT_EQ(product, int64_t{-3037000499} * 3037000499);
  uint64_t sum = 0;
  EXPECT_TRUE(compiler::PortableAddOverflows(UINT64_MAX, uint64_t{1}, sum));
  EXPECT_FALSE(compiler::PortableAddOverflows(UINT64_MAX - 1, uint64_t{1}, sum));
  EXPECT_EQ(sum, UINT64_MAX);
}

}  // namespace
