#!/usr/bin/env bash
# The Windows library under Wine beside the Linux one, on the same files:
# builds both, has sox write one file per format, then times both with
# dz_read_timing in rounds, taking turns, and prints per file and way of
# reading the medians (millions of frames per second) and the median of the
# ratios Windows / Linux within a round. --rounds=N (default 10),
# --seconds=S of audio at 48 kHz per file (default 120).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

rounds=10
seconds=120
for arg in "$@"; do
  case "$arg" in
    --rounds=*) rounds="${arg#--rounds=}" ;;
    --seconds=*) seconds="${arg#--seconds=}" ;;
    *) echo "unknown argument: $arg" >&2; exit 2 ;;
  esac
done

install_missing

log "Linux and Windows builds"
configure_and_build linux
configure_and_build windows

folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
log "writing ${seconds} s per format with sox"
# name, then sox's options for the samples
formats=("i16x2.aif -b 16 -c 2" "i24x2.aif -b 24 -c 2" "i32x2.aif -b 32 -c 2"
         "f32x2.aifc -e floating-point -b 32 -c 2" "i8x1.aif -b 8 -c 1" "i24x8.aif -b 24 -c 8")
files=()
for format in "${formats[@]}"; do
  read -r name options <<<"$format"
  # shellcheck disable=SC2086
  sox -D -n -r 48000 $options "$folder/$name" synth "$seconds" noise vol 0.5
  files+=("$folder/$name")
done

export WINEDEBUG=-all
prefix="$BUILD/windows/wineprefix"
wine_path() { "$ROOT/cmake/wine-run.sh" "$prefix" winepath -w "$1" | tr -d '\r'; }
windowsFiles=()
for file in "${files[@]}"; do windowsFiles+=("$(wine_path "$file")"); done
windowsPlugin="$(wine_path "$BUILD/windows/DeduroziZodi.hvx")"

for round in $(seq "$rounds"); do
  echo "round $round of $rounds" >&2
  "$BUILD/linux/bench/timing/dz_read_timing" "$BUILD/linux/DeduroziZodi.hvx" 3 "${files[@]}" |
    sed "s/^/$round linux /" >>"$folder/times"
  "$ROOT/cmake/wine-run.sh" "$prefix" "$BUILD/windows/dz_read_timing.exe" "$windowsPlugin" 3 \
    "${windowsFiles[@]}" | tr -d '\r' | sed "s/^/$round windows /" >>"$folder/times"
done

log "Windows under Wine beside Linux, millions of frames per second: medians"
printf "    %-24s %10s %10s %16s\n" "file, reading" "Linux" "Wine" "Wine / Linux"
awk '
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { key = $3 " " $4; rate[$1, $2, key] = $5; keys[key] = 1; rounds[$1] = 1 }
  END {
    for (key in keys) {
      l = w = r = ""
      for (round in rounds) {
        if (!((round, "linux", key) in rate) || !((round, "windows", key) in rate)) continue
        l = l " " rate[round, "linux", key]; w = w " " rate[round, "windows", key]
        r = r " " rate[round, "windows", key] / rate[round, "linux", key]
      }
      printf "    %-24s %10.1f %10.1f %15.2fx\n", key, median(l), median(w), median(r)
    }
  }' "$folder/times" | sort
