/*
 * Tells which SIMD levels can run here and which is best. The build decides whether the x86 levels
 * exist at all, and the CPU is then asked about AVX2 alone; both the AVX2 answer and the best
 * level are kept in statics.
 */
#include "audio/simd_level.h"

#include "audio/simd_x86.h"

namespace {

#if DZ_X86_SIMD
// Asked once: the answer cannot change while the process runs.
bool CpuHasAvx2() {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
}
#endif

}  // namespace

bool SimdLevelRuns(SimdLevel level) {
  switch (level) {
    case SimdLevel::Scalar:
      return true;
#if DZ_X86_SIMD
    case SimdLevel::Sse2:
      // SSE2 belongs to every x86-64 CPU, so nothing is asked.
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

SimdLevel BestSimdLevel() {
  // Tested from the widest level down, so the first that runs is the best.
  static const SimdLevel best = SimdLevelRuns(SimdLevel::Avx2)   ? SimdLevel::Avx2
                                : SimdLevelRuns(SimdLevel::Sse2) ? SimdLevel::Sse2
                                                                 : SimdLevel::Scalar;
  return best;
}
