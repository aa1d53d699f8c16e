# Shared by the README's commands: installs what the machine lacks and builds.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The build folders are those of CMakePresets.json: build/linux, build/asan,
# build/tsan, build/windows, build/fuzz.
BUILD="$ROOT/build"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Debian packages the build, the tests, the demo and the benchmarks use.
# hvxhost reads and writes JSON with nlohmann/json, draws PNG pictures
# with cairo and reads ID3 text with TagLib; its library page is tested in
# headless Chromium; the Windows build makes its libsndfile and TagLib from
# their source packages, unpacked by dpkg-source.
PACKAGES=(cmake ninja-build pkg-config g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
          googletest libbenchmark-dev libsndfile1-dev sndfile-tools sox libcairo2-dev
          nlohmann-json3-dev libtag1-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine wine64 valgrind clang-format-14 chromium dpkg-dev)
# What the demo alone needs: the Linux build (its tests are configured too),
# libsndfile for verify, sox for the sample, cairo, TagLib and nlohmann/json
# for hvxhost.
DEMO_PACKAGES=(cmake ninja-build pkg-config g++ libgtest-dev libsndfile1-dev sox libcairo2-dev
               libtag1-dev nlohmann-json3-dev)
# What scripts/install.sh needs: the demo's packages but sox.
INSTALL_PACKAGES=(cmake ninja-build pkg-config g++ libgtest-dev libsndfile1-dev libcairo2-dev
                  libtag1-dev nlohmann-json3-dev)

# The formatter of scripts/format.sh, pinned: each version formats a little
# differently.
CLANG_FORMAT_PACKAGE=clang-format-14
CLANG_FORMAT=clang-format-14

log() { printf '\n== %s\n' "$*"; }

# install_missing [PACKAGE...]: the packages named, or all of PACKAGES.
install_missing() {
  local missing=() wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# enable_source_packages: `apt-get source`, with which the Windows build
# fetches the sources of libsndfile and TagLib, needs deb-src lines; they
# are added beside Debian's own deb lines, for its archives only, where apt
# has none yet.
SOURCE_LIST=/etc/apt/sources.list.d/deduro-zodi-sources
enable_source_packages() {
  apt-cache showsrc libsndfile 2>/dev/null | grep -q '^Package:' && return 0
  log "adding deb-src lines for Debian's archives"
  local sudo="" lists=() stanzas=()
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && [ "${file#"$SOURCE_LIST"}" = "$file" ] || continue
    case "$file" in
      *.list) lists+=("$file") ;;
      *) stanzas+=("$file") ;;
    esac
  done
  # One-line form: each deb line of a debian.org archive again as deb-src.
  [ ${#lists[@]} -gt 0 ] &&
    sed -n 's/^deb \(.*debian\.org.*\)$/deb-src \1/p' "${lists[@]}" | $sudo tee "$SOURCE_LIST.list" >/dev/null
  # deb822 form: each stanza of type deb with a debian.org URI, as deb-src.
  [ ${#stanzas[@]} -gt 0 ] &&
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /(^|\n)URIs:[^\n]*debian\.org/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
      "${stanzas[@]}" | $sudo tee "$SOURCE_LIST.sources" >/dev/null
  $sudo apt-get update -qq
}

# configure_and_build PRESET [build options...]: a configuration of
# CMakePresets.json, configured and built.
configure_and_build() {
  local preset="$1"
  shift
  (cd "$ROOT" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$JOBS" "$@")
}

# run_tests PRESET [ctest options...]: its build's tests.
run_tests() {
  local preset="$1"
  shift
  (cd "$ROOT" && ctest --preset "$preset" -j "$JOBS" "$@")
}

# The fuzz targets, built with clang and libFuzzer in their own directory
# (preset fuzz, or ci-fuzz), and the seed corpus they start from. Only they are
# built there: they reach the plug-in's code in process.
FUZZ_TARGETS=(import chunks)  # as in the fuzz build preset
fuzz_build() {
  configure_and_build "${1:-fuzz}"
  rm -rf "$BUILD/fuzz/seeds"
  "$BUILD/fuzz/fuzz/fuzz_seeds" "$BUILD/fuzz/seeds" >/dev/null
}
