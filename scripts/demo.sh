#!/usr/bin/env bash
# The main job: the command-line host loads the built plug-in and imports a
# sample AIFF that sox writes: its format and file information, the decoded
# audio as a WAV file, a trimmed AIFF, waveform pictures, a comparison of
# every sample with libsndfile's reading, and a scan of the folder.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "${DEMO_PACKAGES[@]}"

log "building the plug-in and hvxhost"
configure_and_build linux --target hvxhost >/dev/null
HVXHOST="$BUILD/linux/hvxhost"

OUT="$BUILD/demo"
rm -rf "$OUT"
mkdir -p "$OUT"
run() {
  printf '\n$ hvxhost %s\n' "$*" | sed "s|$OUT/||g"
  "$HVXHOST" "$@"
}

log "writing the samples with sox"
# 2 s of 24-bit stereo at 48 kHz: a rising sweep on the left, a tone with
# tremolo on the right; and the same as 32-bit float AIFF-C.
sox -n -r 48000 -b 24 -c 2 "$OUT/sample.aif" \
    synth 2 sine 220-880 sine 330 tremolo 3 60 fade 0.05 2 0.3 gain -3
sox "$OUT/sample.aif" -e floating-point -b 32 -t aifc "$OUT/sample-float.aif"
echo "sample.aif, sample-float.aif"

log "hvxhost"
cd "$OUT"
run --version | sed "s|$ROOT/||"
run info sample.aif | sed "s|$ROOT/||"
run decode sample.aif -o sample.wav
printf '\n$ soxi sample.wav   # another tool opens the WAV\n'
soxi sample.wav | grep -E 'Channels|Sample Rate|Duration|Sample Encoding'
run trim sample.aif 24000 48000 -o sample-trim.aif
run info --no-levels --chunks sample-trim.aif | sed "s|$ROOT/||"
run waveform sample.aif -o sample.png
run waveform sample.aif --start 24000 --frames 960 --width 800 -o sample-detail.png
run waveform sample.aif -o sample.svg
run verify sample.aif sample-float.aif sample-trim.aif
# A WAV file under an AIFF name, for scan to find and explain.
cp sample.wav not-really.aif
run scan . || true

log "files in $OUT"
ls -l "$OUT" | tail -n +2
