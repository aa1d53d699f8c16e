// What depends on the compiler, in one place, each with a portable fallback
// for a compiler that has none of it: library exports, the x86 vector
// extensions and the CPU query that picks them, non-aliasing pointers, and
// overflow-checked arithmetic. Everything else is standard C++20.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

// Symbols a dynamic library exports, or that its users import.
#if defined(_WIN32)
#  define DZ_EXPORT __declspec(dllexport)
#  define DZ_IMPORT __declspec(dllimport)
#elif defined(__GNUC__)
#  define DZ_EXPORT __attribute__((visibility("default")))
#  define DZ_IMPORT __attribute__((visibility("default")))
#else
#  define DZ_EXPORT
#  define DZ_IMPORT
#endif

// Pointers whose targets do not overlap.
#if defined(__GNUC__) || defined(_MSC_VER)
#  define DZ_RESTRICT __restrict
#else
#  define DZ_RESTRICT
#endif

// Inlined wherever it is called, however large: for the few functions that
// stand between a request and its file calls; and never inlined, for the
// rare path out of a hot loop.
#if defined(__GNUC__)
#  define DZ_ALWAYS_INLINE [[gnu::always_inline]] inline
#  define DZ_NOINLINE [[gnu::noinline]]
#else
#  define DZ_ALWAYS_INLINE inline
#  define DZ_NOINLINE
#endif

// The x86 vector versions: built on x86-64 with GCC or Clang, which compile
// SSSE3 and AVX2 functions by attribute into a baseline build (SSE2, which
// every x86-64 CPU has). Elsewhere only the scalar versions are built.
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
#  define DZ_X86_SIMD 1
#  include <immintrin.h>
#  define DZ_TARGET_SSSE3 __attribute__((target("ssse3")))
#  define DZ_TARGET_AVX2 __attribute__((target("avx2")))
#else
#  define DZ_X86_SIMD 0
#endif

namespace compiler {

#if DZ_X86_SIMD
inline bool CpuHasSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}

inline bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
#endif

// a * b and a + b into `out`; true when the exact result does not fit, and
// `out` is then unspecified. The portable versions are the fallback and are
// tested against the compiler's.
template <typename T>
bool PortableMulOverflows(T a, T b, T& out) {
  static_assert(std::is_integral_v<T>);
  constexpr T kMax = std::numeric_limits<T>::max();
  constexpr T kMin = std::numeric_limits<T>::min();
  bool overflows = false;
  if constexpr (std::is_unsigned_v<T>) {
    overflows = a != 0 && b > kMax / a;
  } else if (a > 0) {
    overflows = b > 0 ? a > kMax / b : b < kMin / a;
  } else {
    overflows = b > 0 ? a < kMin / b : a != 0 && b < kMax / a;
  }
  if (!overflows) out = static_cast<T>(a * b);
  return overflows;
}

template <typename T>
bool PortableAddOverflows(T a, T b, T& out) {
  static_assert(std::is_integral_v<T>);
  constexpr T kMax = std::numeric_limits<T>::max();
  constexpr T kMin = std::numeric_limits<T>::min();
  bool overflows = false;
  if constexpr (std::is_unsigned_v<T>) {
    overflows = a > kMax - b;
  } else {
    overflows = b > 0 ? a > kMax - b : a < kMin - b;
  }
  if (!overflows) out = static_cast<T>(a + b);
  return overflows;
}

template <typename T>
bool MulOverflows(T a, T b, T& out) {
#if defined(__GNUC__)
  return __builtin_mul_overflow(a, b, &out);
#else
  return PortableMulOverflows(a, b, out);
#endif
}

template <typename T>
bool AddOverflows(T a, T b, T& out) {
#if defined(__GNUC__)
  return __builtin_add_overflow(a, b, &out);
#else
  return PortableAddOverflows(a, b, out);
#endif
}

}  // namespace compiler
