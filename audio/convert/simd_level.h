// The vector instruction sets the conversions have versions for. The best
// one the CPU runs is chosen once, at first use; every version gives the same
// bits.
#pragma once

#include <cstdint>
#include <optional>

enum class SimdLevel : uint32_t {
  Scalar = 0,  // plain C++, any target
  Sse2 = 1,    // every x86-64 CPU
  Ssse3 = 2,   // the byte shuffle; chosen where the CPU has it
  Avx2 = 3,    // chosen only where the CPU has it
};

// Every level, lowest first.
inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Ssse3,
                                            SimdLevel::Avx2};

// Whether this build has the level and this CPU runs it.
bool SimdLevelRuns(SimdLevel level);

// The highest level that runs here, kept at or below the level that the
// environment variable DZ_SIMD_LEVEL names ("scalar", "sse2", "ssse3" or
// "avx2"), so that tests and measurements can hold every conversion to one
// level. The variable is read once; any other value is ignored.
SimdLevel BestSimdLevel();

// The level that `name` names, as DZ_SIMD_LEVEL takes it, and the name of
// `level`.
std::optional<SimdLevel> SimdLevelNamed(const char* name);
const char* SimdLevelName(SimdLevel level);
