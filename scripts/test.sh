#!/usr/bin/env bash
# Every test: installs what is missing, builds, runs the whole suite.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing

log "Linux build and tests"
configure_and_build "$BUILD/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$BUILD/linux" --output-on-failure -j "$JOBS"

log "all tests passed"
