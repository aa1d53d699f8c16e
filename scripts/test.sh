#!/usr/bin/env bash
# Every test: installs what is missing, builds, runs the whole suite.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing

log "Linux build and tests"
configure_and_build "$BUILD/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$BUILD/linux" --output-on-failure -j "$JOBS"

log "benchmarks, quick run (no time is checked)"
"$BUILD/linux/bench/dz_bench" --quick >"$BUILD/bench-quick.txt" || { cat "$BUILD/bench-quick.txt"; exit 1; }
sed -n '/^Goals/,$p' "$BUILD/bench-quick.txt"

# The whole suite again with the plug-in, the stand-in and the tests built
# with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer; any
# finding ends its test with a failure.
sanitizer_stage() {
  log "Sanitizer build and tests"
  configure_and_build "$BUILD/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDZ_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$BUILD/asan" --output-on-failure -j "$JOBS"
}
sanitizer_stage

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

log "all tests passed"
