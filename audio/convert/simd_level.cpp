/*
 * Decides which SIMD level the conversions use, from the build, the CPU and an optional
 * environment cap. SimdLevelRuns answers for one level, and the choice of the best level builds on
 * it. The CPU query and the final choice sit in function-local statics, so later changes to the
 * environment have no effect.
 */
#include "audio/convert/simd_level.h"

#include "host/compiler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

#if DZ_X86_SIMD
// Asked once: the answer cannot change while the process runs.
bool CpuHasAvx2() {
  static const bool avx2 = compiler::CpuHasAvx2();
  return avx2;
}
#endif

SimdLevel HighestRunning() {
  return SimdLevelRuns(SimdLevel::Avx2)   ? SimdLevel::Avx2
         : SimdLevelRuns(SimdLevel::Sse2) ? SimdLevel::Sse2
                                          : SimdLevel::Scalar;
}

}  // namespace

bool SimdLevelRuns(SimdLevel level) {
  switch (level) {
    case SimdLevel::Scalar:
      return true;
#if DZ_X86_SIMD
    case SimdLevel::Sse2:
      return true;
    case SimdLevel::Avx2:
      return CpuHasAvx2();
#else
    case SimdLevel::Sse2:
    case SimdLevel::Avx2:
      return false;
#endif
  }
  return false;
}

std::optional<SimdLevel> SimdLevelNamed(const char* name) {
  if (name == nullptr) return std::nullopt;
  for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2}) {
    // The match is exact and case-sensitive: "AVX2" finds no level.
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
    case SimdLevel::Avx2:
      return "avx2";
  }
  return "?";
}

SimdLevel BestSimdLevel() {
  static const SimdLevel best = [] {
    const std::optional<SimdLevel> cap = SimdLevelNamed(std::getenv("DZ_SIMD_LEVEL"));
    // std::min relies on the enum values rising with capability: a cap of avx2 where only SSE2
    // runs gives Sse2.
    return cap ? std::min(*cap, HighestRunning()) : HighestRunning();
  }();
  return best;
}
