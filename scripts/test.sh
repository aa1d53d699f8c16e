#!/usr/bin/env bash
# Every test: installs what is missing, builds the configurations of
# CMakePresets.json with warnings as errors (the ci-* presets), runs the whole
# suite, and packages the Windows build.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
enable_source_packages

log "Formatting"
"$ROOT/scripts/format.sh" --check

log "Linux build and tests"
configure_and_build ci-linux
run_tests ci-linux

log "Linux install"
rm -rf "$BUILD/linux/staged"
cmake --install "$BUILD/linux" --prefix "$BUILD/linux/staged" >/dev/null
"$BUILD/linux/staged/bin/hvxhost" --version
"$BUILD/linux/staged/bin/hvxhost" info \
  "$BUILD/linux/tests/aiff_fixtures/aifc_none_pcm16_stereo.aif" >/dev/null

# The tests labelled simd (conversions, delivery, the differential tests) again
# with every conversion held to each lower SIMD level (the run above uses the
# highest the CPU has).
for level in scalar sse2 ssse3; do
  log "Linux conversions and differential tests at SIMD level $level"
  DZ_SIMD_LEVEL=$level run_tests ci-linux -L simd
done

log "benchmarks, quick run (no time is checked)"
"$BUILD/linux/bench/dz_bench" --quick >"$BUILD/bench-quick.txt" || { cat "$BUILD/bench-quick.txt"; exit 1; }
sed -n '/^Goals/,$p' "$BUILD/bench-quick.txt"

# The whole suite again with the plug-in, the stand-in and the tests built
# with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer; any
# finding ends its test with a failure, and so does an allocation of more than
# 1 GiB, which no test needs and a file's sizes must not cause (the test
# preset's environment).
log "Sanitizer build and tests"
configure_and_build ci-asan
run_tests ci-asan

# The tests whose names hold "Concurrency" (many threads using the plug-in and
# the stand-in at once) in a ThreadSanitizer build; a report ends its test
# with a failure (the test preset's filter and environment). Only the programs
# that hold such tests are built: a program with new ones joins the targets of
# the tsan build preset.
tsan_stage() {
  log "ThreadSanitizer build and concurrency tests"
  configure_and_build ci-tsan
  run_tests ci-tsan
}
tsan_stage

# The same suite for Windows: cross-built with mingw-w64, every test program
# run under Wine in a prefix inside the build folder, which the first program
# to run creates; the build writes its differential fixtures with a writer
# built for this machine. Then the ZIP package, unpacked and run.
windows_stage() {
  log "Windows build and tests, under Wine"
  export WINEDEBUG=-all
  configure_and_build ci-windows
  # Under load a Wine program now and then fails to reach the Wine server
  # and ends at once, before its test starts; so a test that fails is run
  # once more, and fails the stage only if it fails again.
  run_tests ci-windows --repeat until-pass:2

  log "Windows package"
  (cd "$BUILD/windows" && cpack >/dev/null)
  local package unpacked
  package="$(ls "$BUILD"/windows/DeduroziZodi-*-win64.zip)"
  unpacked="$(mktemp -d)"
  (cd "$unpacked" && cmake -E tar xf "$package")
  echo "$(basename "$package"):"
  (cd "$unpacked" && find . -type f | sort | sed 's|^\./|  |')
  # Its programs and libraries are stripped, hvxhost.exe is under 8 MB and
  # needs only the system's DLLs and the stand-in, and they run: a file read
  # through the plug-in, a scan in parallel worker processes, verify and a
  # mend (each beside libsndfile), to a folder and in place, and a PNG waveform.
  local binary
  for binary in "$unpacked"/*/bin/*.exe "$unpacked"/*/bin/*.dll "$unpacked"/*/bin/*.hvx; do
    [ -f "$binary" ] || continue
    if x86_64-w64-mingw32-objdump -h "$binary" | grep -q '\.debug_'; then
      echo "$(basename "$binary") in the package is not stripped" >&2
      return 1
    fi
  done
  local exe size
  exe="$(ls "$unpacked"/*/bin/hvxhost.exe)"
  size=$(stat -c %s "$exe")
  if [ "$size" -ge $((8 * 1024 * 1024)) ]; then
    echo "hvxhost.exe in the package is $size bytes, 8 MB or more" >&2
    return 1
  fi
  if x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
      grep -viE '^(kernel32|msvcrt|hostsim)\.dll$'; then
    echo "hvxhost.exe in the package needs the DLLs above" >&2
    return 1
  fi
  local wine=("$ROOT/cmake/wine-run.sh" "$BUILD/windows/wineprefix")
  local fixtures="Z:$BUILD/windows/tests/aiff_fixtures" work
  work="$(mktemp -d)"
  "${wine[@]}" "$exe" info "$fixtures/aifc_none_pcm16_stereo.aif" >/dev/null
  "${wine[@]}" "$exe" verify "$fixtures/aifc_none_pcm16_stereo.aif" | grep -q ': identical'
  "${wine[@]}" "$exe" waveform "$fixtures/aifc_none_pcm16_stereo.aif" -o "Z:$work/wave.png" >/dev/null
  [ "$(head -c 8 "$work/wave.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
  cp "$BUILD/windows/tests/aiff_fixtures/refused_aifc_sowt.aif" "$work/sowt.aif"
  "${wine[@]}" "$exe" mend "Z:$work/sowt.aif" -o "Z:$work/mended" | grep -q '1 mended'
  # In place, the source replaced by its checked copy, which then needs nothing.
  "${wine[@]}" "$exe" mend --in-place "Z:$work/sowt.aif" | grep -q '1 mended'
  "${wine[@]}" "$exe" mend --in-place "Z:$work/sowt.aif" | grep -q '1 need nothing'
  rm -rf "$work"
  # Some fixtures are refused by design: 1 is the answer, a crash is not.
  "${wine[@]}" "$exe" scan -j 2 "$fixtures" >/dev/null || [ $? -eq 1 ]
  rm -rf "$unpacked"
}
windows_stage

# A short fuzzing run of each target from its seeds and the corpus kept in
# fuzz/corpus/; a crash, a leak or a failed check of the target fails the
# stage. scripts/fuzz.sh runs long.
fuzz_smoke_stage() {
  log "Fuzzing smoke run, ${FUZZ_SECONDS:-45} s per target"
  fuzz_build ci-fuzz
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
