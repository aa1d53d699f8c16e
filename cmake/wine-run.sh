#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program under Wine in
# the prefix PREFIX, which is created on first use (once, even when several
# programs start together). A relative PREFIX is taken from the current
# folder; Wine itself accepts only an absolute one.
set -eu
prefix="$1"
shift
case "$prefix" in
  /*) ;;
  *) prefix="$(pwd)/$prefix" ;;
esac
WINEPREFIX="$prefix"
WINEDEBUG="${WINEDEBUG:--all}"
export WINEPREFIX WINEDEBUG

if [ ! -f "$prefix/.dz-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.dz-ready" ]; then
      # Without the .NET and HTML engines, which nothing here needs and
      # which would be offered for download.
      WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >"$prefix.boot.log" 2>&1
      # The registry reaches the disk when the server ends.
      wineserver -w
      touch "$prefix/.dz-ready"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
