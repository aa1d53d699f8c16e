#!/usr/bin/env bash
# Formats every C++ source with .clang-format, by the one clang-format the
# scripts install (another version formats differently). With --check it
# changes nothing: it names each file that is not formatted and fails if
# there is one.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

case "${1:-}" in
  "" | --check) ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

install_missing "$CLANG_FORMAT_PACKAGE"
mapfile -t files < <(git -C "$ROOT" ls-files '*.h' '*.cpp')
cd "$ROOT"
if [ "${1:-}" != --check ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$JOBS" "$CLANG_FORMAT" -i
  exit 0
fi
unformatted=0
for file in "${files[@]}"; do
  if ! "$CLANG_FORMAT" --dry-run --Werror "$file" 2>/dev/null; then
    echo "not formatted: $file"
    unformatted=1
  fi
done
[ "$unformatted" -eq 0 ] || echo "scripts/format.sh formats them" >&2
exit "$unformatted"
