#!/usr/bin/env bash
# Every test: installs what is missing, builds, runs the whole suite.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing

log "Linux build and tests"
configure_and_build "$BUILD/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$BUILD/linux" --output-on-failure -j "$JOBS"

# The conversions and the differential tests again with every conversion held
# to each lower SIMD level (the run above uses the highest the CPU has).
for level in scalar sse2; do
  log "Linux conversions and differential tests at SIMD level $level"
  DZ_SIMD_LEVEL=$level ctest --test-dir "$BUILD/linux" --output-on-failure -j "$JOBS" \
    -R '^(DifferentialImport|FrameConvert|SimdLevelCap|SimdVariants|Delivery|Sequential|LoadBlockTest|RequestAllocation|FaultSweep|HostileFiles)\.'
done

log "benchmarks, quick run (no time is checked)"
"$BUILD/linux/bench/dz_bench" --quick >"$BUILD/bench-quick.txt" || { cat "$BUILD/bench-quick.txt"; exit 1; }
sed -n '/^Goals/,$p' "$BUILD/bench-quick.txt"

# The whole suite again with the plug-in, the stand-in and the tests built
# with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer; any
# finding ends its test with a failure, and so does an allocation of more than
# 1 GiB, which no test needs and a file's sizes must not cause.
sanitizer_stage() {
  log "Sanitizer build and tests"
  configure_and_build "$BUILD/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDZ_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:max_allocation_size_mb=1024 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$BUILD/asan" --output-on-failure -j "$JOBS"
}
sanitizer_stage

# The tests whose names hold "Concurrency" (many threads using the plug-in and
# the stand-in at once) in a ThreadSanitizer build; a report ends its test
# with a failure. Only the programs that hold such tests are built: a program
# with new ones joins TSAN_TARGETS.
TSAN_TARGETS=(unit_tests concurrency_tests)
tsan_stage() {
  log "ThreadSanitizer build and concurrency tests"
  cmake -S "$ROOT" -B "$BUILD/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDZ_TSAN=ON >/dev/null
  cmake --build "$BUILD/tsan" -j "$JOBS" --target "${TSAN_TARGETS[@]}"
  TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1 \
    ctest --test-dir "$BUILD/tsan" -R Concurrency --no-tests=error --output-on-failure -j "$JOBS"
}
tsan_stage

# The same suite for Windows: cross-built with mingw-w64, every test program
# run under Wine in a prefix inside the build folder, which the first program
# to run creates.
windows_stage() {
  log "Windows build and tests, under Wine"
  export WINEDEBUG=-all
  configure_and_build "$BUILD/windows" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake"
  # The differential fixtures are written by the Linux build, with
  # libsndfile; the Windows programs read them through Wine's name of that folder.
  DZ_FIXTURE_DIR="$("$ROOT/cmake/wine-run.sh" "$BUILD/windows/wineprefix" \
    winepath -w "$BUILD/linux/tests/aiff_fixtures" | tr -d '\r')"
  export DZ_FIXTURE_DIR
  ctest --test-dir "$BUILD/windows" --output-on-failure -j "$JOBS"
}
windows_stage

# A short fuzzing run of each target from its seeds and the corpus kept in
# fuzz/corpus/; a crash, a leak or a failed check of the target fails the
# stage. scripts/fuzz.sh runs long.
fuzz_smoke_stage() {
  log "Fuzzing smoke run, ${FUZZ_SECONDS:-45} s per target"
  fuzz_build
  for target in "${FUZZ_TARGETS[@]}"; do
    local corpus output="$BUILD/fuzz/smoke-$target.log"
    corpus="$(mktemp -d)"
    if ! "$BUILD/fuzz/fuzz/fuzz_$target" -max_total_time="${FUZZ_SECONDS:-45}" -timeout=10 \
        -dict="$ROOT/fuzz/aiff.dict" -artifact_prefix="$BUILD/fuzz/crash-$target-" \
        "$corpus" "$BUILD/fuzz/seeds/$target" "$ROOT/fuzz/corpus/$target" >"$output" 2>&1; then
      tail -n 60 "$output"
      rm -rf "$corpus"
      return 1
    fi
    grep -E '^#[0-9]+[[:space:]]+DONE' "$output" | sed "s/^/fuzz_$target: /"
    rm -rf "$corpus"
  done
}
fuzz_smoke_stage

log "all tests passed"
