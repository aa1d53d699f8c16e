#!/usr/bin/env bash
# A long fuzzing run: both targets at once, each over its own corpus in
# fuzz-corpus/ (kept between runs and started from the seeds and the corpus
# kept in the repository, fuzz/corpus/), in parallel worker processes that
# share it. Crashes go to fuzz-corpus/crashes/, the fuzzers' reports to
# fuzz-corpus/logs/.
#   scripts/fuzz.sh [SECONDS] [WORKERS]   defaults: 3600 s, 4 workers in all
#   scripts/fuzz.sh keep                  adds to fuzz/corpus/ the inputs of fuzz-corpus/
#                                         that reach code the seeds and fuzz/corpus/ miss
#                                         (libFuzzer's merge: a minimal set), for a commit
# A long run, as done before a release:
#   scripts/fuzz.sh 7200 8 && scripts/fuzz.sh keep
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

OUT="${FUZZ_OUT:-$ROOT/fuzz-corpus}"
KEPT="$ROOT/fuzz/corpus"

install_missing
log "building the fuzz targets"
fuzz_build

if [ "${1:-}" = keep ]; then
  mkdir -p "$OUT/logs" "$OUT/crashes"
  for target in "${FUZZ_TARGETS[@]}"; do
    [ -d "$OUT/$target" ] || continue
    # The merge adds to its first folder what the others reach beyond it.
    base="$(mktemp -d)"
    cp "$BUILD/fuzz/seeds/$target"/. "$base" -r
    cp "$KEPT/$target"/. "$base" -r 2>/dev/null || true
    before="$(mktemp)"
    ls "$base" | sort >"$before"
    # Inputs that fail on the way are left out, their reports in crashes/.
    "$BUILD/fuzz/fuzz/fuzz_$target" -merge=1 -timeout=10 -artifact_prefix="$OUT/crashes/$target-" \
      "$base" "$OUT/$target" \
      >"$OUT/logs/$target-merge.log" 2>&1 || true
    mkdir -p "$KEPT/$target"
    added=0
    for name in $(ls "$base" | sort | comm -13 "$before" -); do
      cp "$base/$name" "$KEPT/$target/$name"
      added=$((added + 1))
    done
    echo "fuzz_$target: $added inputs added to fuzz/corpus/$target"
    rm -rf "$base" "$before"
  done
  du -sh --apparent-size "$KEPT"
  exit 0
fi

SECONDS_TO_RUN="${1:-3600}"
WORKERS="${2:-4}"
mkdir -p "$OUT/crashes" "$OUT/logs"

# The whole import has far more to explore than the chunk walk: it gets all
# workers but one.
workers_for() {
  if [ "$1" = chunks ] || [ "$WORKERS" -lt 2 ]; then echo 1; else echo $((WORKERS - 1)); fi
}

log "fuzzing for $SECONDS_TO_RUN s with $WORKERS workers"
pids=()
for target in "${FUZZ_TARGETS[@]}"; do
  mkdir -p "$OUT/$target" "$KEPT/$target"
  "$BUILD/fuzz/fuzz/fuzz_$target" -fork="$(workers_for "$target")" -ignore_crashes=1 \
    -max_total_time="$SECONDS_TO_RUN" -timeout=10 -dict="$ROOT/fuzz/aiff.dict" \
    -artifact_prefix="$OUT/crashes/$target-" "$OUT/$target" "$BUILD/fuzz/seeds/$target" \
    "$KEPT/$target" >"$OUT/logs/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

for target in "${FUZZ_TARGETS[@]}"; do
  echo "fuzz_$target: $(grep -E '^#[0-9]+: cov' "$OUT/logs/$target.log" | tail -n 1)"
done
crashes=$(find "$OUT/crashes" -type f | wc -l)
echo "crash inputs in $OUT/crashes: $crashes"
[ "$crashes" -eq 0 ] && [ "$status" -eq 0 ]
