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
  if (std::strcmp(name, "scalar") == 0) return SimdLevel::Scalar;
  if (std::strcmp(name, "sse2") == 0) return SimdLevel::Sse2;
  if (std::strcmp(name, "avx2") == 0) return SimdLevel::Avx2;
  return std::nullopt;
}

SimdLevel BestSimdLevel() {
  static const SimdLevel best = [] {
    const std::optional<SimdLevel> cap = SimdLevelNamed(std::getenv("DZ_SIMD_LEVEL"));
    return cap ? std::min(*cap, HighestRunning()) : HighestRunning();
  }();
  return best;
}
