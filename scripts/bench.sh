#!/usr/bin/env bash
# The plug-in beside libsndfile and bare reading: builds, then runs the
# benchmarks in one process pinned to one core (about 100 MB per file;
# --quick for small files and a short run). --rounds=N sets the rounds,
# --cpu=N the core; --every-level runs them once per SIMD level of the
# conversions (scalar, sse2, ssse3, avx2) that the CPU runs; other arguments go to
# Google Benchmark, e.g. --benchmark_filter=i16x2.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

levels=("")
arguments=()
for arg in "$@"; do
  case "$arg" in
    --every-level) levels=(scalar sse2 ssse3 avx2) ;;
    *) arguments+=("$arg") ;;
  esac
done

install_missing

log "Linux build"
configure_and_build linux

for level in "${levels[@]}"; do
  log "benchmarks${level:+, conversions at SIMD level $level}"
  DZ_SIMD_LEVEL="$level" "$BUILD/linux/bench/dz_bench" "${arguments[@]}"
done
