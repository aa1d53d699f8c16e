/*
 * Picks the SIMD level for the sample conversions from what the build and the CPU support,
 * optionally capped by an environment variable. The CPU answers and the final choice sit in
 * function-local statics, so each is worked out on first use, once even with several threads, and
 * then reused.
 */
#include "audio/convert/simd_level.h"

#include "host/compiler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

#if DZ_X86_SIMD
// Asked once: the answer cannot change while the process runs.
bool CpuHasSsse3() {
  static const bool ssse3 = compiler::CpuHasSsse3();
  return ssse3;
}

bool CpuHasAvx2() {
  static const bool avx2 = compiler::CpuHasAvx2();
  return avx2;
}
#endif

SimdLevel HighestRunning() {
  SimdLevel highest = SimdLevel::Scalar;
  // The array runs from lowest to highest, so the last level that passes wins; another order would
  // break this.
  for (SimdLevel level : kSimdLevels) {
    if (SimdLevelRuns(level)) highest = level;
  }
  return highest;
}

}  // namespace

bool SimdLevelRuns(SimdLevel level) {
  switch (level) {
    case SimdLevel::Scalar:
      return true;
#if DZ_X86_SIMD
    case SimdLevel::Sse2:
      return true;
    case SimdLevel::Ssse3:
      return CpuHasSsse3();
    case SimdLevel::Avx2:
      return CpuHasAvx2();
#else
    case SimdLevel::Sse2:
    case SimdLevel::Ssse3:
    case SimdLevel::Avx2:
      return false;
#endif
  }
  return false;
}

std::optional<SimdLevel> SimdLevelNamed(const char* name) {
  if (name == nullptr) return std::nullopt;
  for (SimdLevel level : kSimdLevels) {
    if (std::strcmp(name, SimdLevelName(level)) == 0) return level;
  }
  return std::nullopt;
}

const char* SimdLevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::Scalar:
      return "scalar";
    case SimdLevel::Sse2:
      return "sse2";
    case SimdLevel::Ssse3:
      return "ssse3";
    case SimdLevel::Avx2:
      return "avx2";
  }
  return "?";
}

SimdLevel BestSimdLevel() {
  static const SimdLevel best = [] {
    // An unset variable arrives as null and gives no cap. A cap can only lower the result: "avx2"
    // on a CPU that stops at SSSE3 still gives Ssse3.
    const std::optional<SimdLevel> cap = SimdLevelNamed(std::getenv("DZ_SIMD_LEVEL"));
    return cap ? std::min(*cap, HighestRunning()) : HighestRunning();
  }();
  return best;
}
