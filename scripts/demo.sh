#!/usr/bin/env bash
# The main job: the command-line host loads the built plug-in and imports a sample.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
echo "The command-line host is not built yet; run scripts/test.sh for the tests." >&2
exit 1
