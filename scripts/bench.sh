#!/usr/bin/env bash
# The plug-in beside libsndfile and bare reading: builds, then runs the
# benchmarks (about 100 MB per file; --quick for small files and a short run).
# --rounds=N sets the rounds; other arguments go to Google Benchmark, e.g.
# --benchmark_filter=i16x2.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing

log "Linux build"
configure_and_build linux

log "benchmarks"
"$BUILD/linux/bench/dz_bench" "$@"
