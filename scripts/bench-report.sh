#!/usr/bin/env bash
# The library page at 50,000 files: scans a library made of the test
# fixtures' files, copied (as hard links) until it holds at least FILES
# (default 50000), writes its page with and without thumbnails, and opens
# each in headless Chromium pinned to one core, where the page's own
# benchmark ("#bench") times each verdict's filter and a search, every one
# once per round in a rotating order, and says the median of each. Prints
# the page's bytes per file too. --cpu=N sets the core (default 0).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

files=50000
cpu=0
for arg in "$@"; do
  case "$arg" in
    --files=*) files="${arg#--files=}" ;;
    --cpu=*) cpu="${arg#--cpu=}" ;;
    *) echo "usage: $0 [--files=N] [--cpu=N]" >&2; exit 2 ;;
  esac
done

install_missing cmake ninja-build pkg-config g++ libgtest-dev libsndfile1-dev nlohmann-json3-dev \
  chromium
log "Linux build"
configure_and_build linux

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
seeds="$work/seeds"
mkdir -p "$seeds"
cp "$BUILD"/linux/tests/aiff_fixtures/*.aif "$seeds/"
# A truncated file and one that is no AIFF, beside those that import and
# those refused.
first="$(ls "$seeds"/*.aif | head -n 1)"
head -c "$(( $(stat -c %s "$first") / 2 ))" "$first" > "$seeds/truncated.aif"
printf 'not sound' > "$seeds/notes.aif"
count=$(ls "$seeds" | wc -l)
copies=$(( (files + count - 1) / count ))
mkdir -p "$work/library"
for ((i = 0; i < copies; i++)); do cp -al "$seeds" "$work/library/set$i"; done
total=$(( copies * count ))

chrome=(chromium --headless --disable-gpu --no-first-run --disable-background-networking
        --disable-component-update --disable-sync)
[ "$(id -u)" = 0 ] && chrome+=(--no-sandbox)

for kind in plain thumbnails; do
  page="$work/$kind.html"
  options=()
  [ "$kind" = thumbnails ] && options=(--thumbnails)
  log "scan of $total files, page $kind"
  start=$(date +%s%N)
  "$BUILD/linux/hvxhost" scan -q --html "$page" "${options[@]}" "$work/library" >/dev/null || true
  echo "scan: $(( ($(date +%s%N) - start) / 1000000 )) ms"
  bytes=$(stat -c %s "$page")
  echo "page: $bytes bytes, $(( bytes / total )) bytes per file"
  profile="$(mktemp -d)"
  taskset -c "$cpu" "${chrome[@]}" --user-data-dir="$profile" --dump-dom "file://$page#bench" \
    2>/dev/null | sed -n 's/.*<pre id="selftest"[^>]*>\(.*\)<\/pre>.*/\1/p'
  rm -rf "$profile"
done
