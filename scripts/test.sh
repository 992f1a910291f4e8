#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Usage: scripts/test.sh [release|asan]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
dir=$("$root/scripts/build.sh" "${1:-release}" | tail -n 1)
cd "$dir"
# A test that fails is run once more before the run counts as failed: the real-time audio,
# window and server tests keep wall-clock pacing, which a machine busy with other builds can
# miss. The first failure stays in the output.
ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2 ${KES_CTEST_ARGS:-}
