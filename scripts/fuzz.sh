#!/usr/bin/env bash
# A long fuzzing run: both targets at once, each over its own corpus in
# fuzz-corpus/ (kept between runs and started from the seeds), in parallel
# worker processes that share it. Crashes go to fuzz-corpus/crashes/, the
# fuzzers' reports to fuzz-corpus/logs/.
#   scripts/fuzz.sh [SECONDS] [WORKERS]      defaults: 3600 s, 4 workers in all
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

SECONDS_TO_RUN="${1:-3600}"
WORKERS="${2:-4}"
OUT="${FUZZ_OUT:-$ROOT/fuzz-corpus}"

install_missing
log "building the fuzz targets"
fuzz_build
mkdir -p "$OUT/crashes" "$OUT/logs"

# The whole import has far more to explore than the chunk walk: it gets all
# workers but one.
workers_for() {
  if [ "$1" = chunks ] || [ "$WORKERS" -lt 2 ]; then echo 1; else echo $((WORKERS - 1)); fi
}

log "fuzzing for $SECONDS_TO_RUN s with $WORKERS workers"
pids=()
for target in "${FUZZ_TARGETS[@]}"; do
  mkdir -p "$OUT/$target"
  "$BUILD/fuzz/fuzz/fuzz_$target" -fork="$(workers_for "$target")" -ignore_crashes=1 \
    -max_total_time="$SECONDS_TO_RUN" -timeout=10 -dict="$ROOT/fuzz/aiff.dict" \
    -artifact_prefix="$OUT/crashes/$target-" "$OUT/$target" "$BUILD/fuzz/seeds/$target" \
    >"$OUT/logs/$target.log" 2>&1 &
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
