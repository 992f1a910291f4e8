#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Usage: scripts/test.sh [release|asan]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
dir=$("$root/scripts/build.sh" "${1:-release}" | tail -n 1)
cd "$dir"
ctest --output-on-failure -j"$(nproc)" ${KES_CTEST_ARGS:-}
