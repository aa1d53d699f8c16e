// Whether the x86 vector versions are built: on x86-64 with GCC or Clang,
// which compile AVX2 functions by attribute into a baseline build.
#pragma once

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#  define DZ_X86_SIMD 1
#  include <immintrin.h>
#  define DZ_TARGET_AVX2 __attribute__((target("avx2")))
#else
#  define DZ_X86_SIMD 0
#endif
