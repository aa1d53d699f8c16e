#!/usr/bin/env bash
# hvxhost.exe under Wine beside the Linux hvxhost, on the same files: builds
# both, makes a library of FILES small AIFF files (default 10000: the test
# fixtures' kinds, a truncated file and one that is no AIFF, hard-linked
# into folders of 100), then runs each command once per round with both
# builds, the commands' order rotated each round and the two builds taking
# turns, and prints for each command the median time of each build and the
# median of the ratios Wine / Linux within a round. --rounds=N (default 3),
# --files=N, --cpu=N: the core that the commands of one process are pinned
# to (default 0; a scan with workers is given every core); --no-build takes
# the builds in build/linux and build/windows as they are. One Wine server
# is kept running for the whole run, as it is between the commands of a
# session, so that no command pays for its start. It is pinned with each
# command, to the command's core, as Linux does a system call on the core
# that makes it: each request is then a switch on one core rather than a
# wake-up on another; --free-server leaves it every core, as Wine starts
# it. A bare static program, built for each system, is run in the same
# rounds: what Wine's own start of a process costs beside Linux's, below
# which no command can go.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

rounds=3
files=10000
cpu=0
build=yes
free_server=no
for arg in "$@"; do
  case "$arg" in
    --rounds=*) rounds="${arg#--rounds=}" ;;
    --files=*) files="${arg#--files=}" ;;
    --cpu=*) cpu="${arg#--cpu=}" ;;
    --no-build) build=no ;;
    --free-server) free_server=yes ;;
    *) echo "usage: $0 [--rounds=N] [--files=N] [--cpu=N] [--no-build] [--free-server]" >&2; exit 2 ;;
  esac
done

if [ "$build" = yes ]; then
  install_missing
  log "Linux and Windows builds"
  configure_and_build linux
  configure_and_build windows
fi

work="$(mktemp -d)"
export WINEDEBUG=-all WINEPREFIX="$BUILD/windows/wineprefix"
"$ROOT/cmake/wine-run.sh" "$WINEPREFIX" cmd /c exit 0 >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k; rm -rf "$work"' EXIT
# The server of this prefix, among those of other prefixes.
server=""
for pid in $(pgrep -x -u "$(id -u)" wineserver64); do
  if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
    server=$pid
  fi
done
[ -n "$server" ] || { echo "the Wine server of $WINEPREFIX is not found" >&2; exit 1; }
every_core="0-$(($(nproc) - 1))"

log "a library of $files files"
seeds="$work/seeds"
"$BUILD/linux/tests/make_fixtures" "$seeds" >/dev/null
rm -f "$seeds"/*.f32 "$seeds"/manifest.txt
first="$seeds/pcm16_stereo_48000.aif"
head -c "$(( $(stat -c %s "$first") / 2 ))" "$first" > "$seeds/truncated.aif"
printf 'not sound' > "$seeds/notes.aif"
mapfile -t kinds < <(ls "$seeds")
for ((i = 0; i < files; i++)); do
  folder="$work/library/$(printf 'd%03d' $((i / 100)))"
  [ $((i % 100)) -eq 0 ] && mkdir -p "$folder"
  kind="${kinds[$((i % ${#kinds[@]}))]}"
  ln "$seeds/$kind" "$folder/$(printf 'f%02d' $((i % 100)))-$kind"
done
# A thousand of them, for the commands that write or compare every sample.
mkdir -p "$work/thousand"
for folder in $(ls "$work/library" | head -n 10); do cp -al "$work/library/$folder" "$work/thousand/"; done
one="$seeds/aifc_none_pcm16_stereo.aif"
printf 'int main(void) { return 0; }\n' >"$work/bare.c"
gcc -O2 -static -o "$work/bare" "$work/bare.c"
x86_64-w64-mingw32-gcc-posix -O2 -static -s -o "$work/bare.exe" "$work/bare.c"
bare="a bare static program"

win() { "$ROOT/cmake/wine-run.sh" "$WINEPREFIX" winepath -w "$1" | tr -d '\r'; }
wlib="$(win "$work/library")"
wthousand="$(win "$work/thousand")"
wone="$(win "$one")"
wout="$(win "$work")"

# name|pinned|Linux arguments|Windows arguments (the outputs are removed
# after each run); the bare program takes none.
commands=(
  "$bare|yes||"
  "scan|no|scan -q $work/library|scan -q $wlib"
  "scan -j 1 --timeout 0|yes|scan -q -j 1 --timeout 0 $work/library|scan -q -j 1 --timeout 0 $wlib"
  "scan -j 1|yes|scan -q -j 1 $work/library|scan -q -j 1 $wlib"
  "scan --verify, 1000 files|no|scan -q --verify $work/thousand|scan -q --verify $wthousand"
  "mend -o, 1000 files|no|mend -q -o $work/out $work/thousand|mend -q -o $wout\\out $wthousand"
  "mend -o -j 1, 1000 files|yes|mend -q -j 1 -o $work/out $work/thousand|mend -q -j 1 -o $wout\\out $wthousand"
  "--version|yes|--version|--version"
  "info, one file|yes|info $one|info $wone"
  "verify, one file|yes|verify $one|verify $wone"
  "decode, one file|yes|decode $one -o $work/out.wav|decode $wone -o $wout\\out.wav"
  "trim, one file|yes|trim $one 0 1000 -o $work/out.aif|trim $wone 0 1000 -o $wout\\out.aif"
  "waveform SVG, one file|yes|waveform $one -o $work/out.svg|waveform $wone -o $wout\\out.svg"
  "waveform PNG, one file|yes|waveform $one -o $work/out.png|waveform $wone -o $wout\\out.png"
)

# Milliseconds of one run; its output is thrown away, its status too (a
# scan of a library with refused files ends with 1).
run_ms() {
  local pinned="$1" start
  shift
  local prefix=()
  [ "$pinned" = yes ] && prefix=(taskset -c "$cpu")
  if [ "$free_server" = no ]; then
    taskset -a -p -c "$([ "$pinned" = yes ] && echo "$cpu" || echo "$every_core")" "$server" >/dev/null
  fi
  start=$(date +%s%N)
  "${prefix[@]}" "$@" >/dev/null 2>&1 || true
  echo $(( ($(date +%s%N) - start) / 1000000 ))
  rm -rf "$work/out" "$work"/out.*
}

times="$work/times"
count=${#commands[@]}
for ((round = 0; round < rounds; round++)); do
  echo "round $((round + 1)) of $rounds" >&2
  for ((k = 0; k < count; k++)); do
    IFS='|' read -r name pinned linux windows <<<"${commands[$(((k + round) % count))]}"
    linux_program="$BUILD/linux/hvxhost" windows_program="$BUILD/windows/hvxhost.exe"
    if [ "$name" = "$bare" ]; then linux_program="$work/bare" windows_program="$work/bare.exe"; fi
    # shellcheck disable=SC2086
    if (( (round + k) % 2 == 0 )); then
      l=$(run_ms "$pinned" "$linux_program" $linux)
      w=$(run_ms "$pinned" "$ROOT/cmake/wine-run.sh" "$WINEPREFIX" "$windows_program" $windows)
    else
      w=$(run_ms "$pinned" "$ROOT/cmake/wine-run.sh" "$WINEPREFIX" "$windows_program" $windows)
      l=$(run_ms "$pinned" "$linux_program" $linux)
    fi
    echo "$name|$round|$l|$w" >>"$times"
  done
done

log "hvxhost under Wine beside Linux: medians of $rounds rounds, $files files"
printf "    %-28s %10s %10s %12s\n" "command" "Linux ms" "Wine ms" "Wine / Linux"
awk -F'|' '
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  !($1 in seen) { seen[$1] = 1; order[++names] = $1 }
  { l[$1] = l[$1] " " $3; w[$1] = w[$1] " " $4; r[$1] = r[$1] " " ($4 / ($3 > 0 ? $3 : 1)) }
  END {
    for (k = 1; k <= names; k++) {
      name = order[k]
      printf "    %-28s %10.0f %10.0f %11.1fx\n", name, median(l[name]), median(w[name]), median(r[name])
    }
  }' "$times"
