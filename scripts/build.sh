#!/usr/bin/env bash
# Configures and builds one configuration: release (default) or asan (AddressSanitizer +
# UndefinedBehaviorSanitizer). Both are the trees CI tests, so a warning in a library held to the
# strict warnings fails them (KES_WERROR). Prints the build directory's path on its last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
case "$config" in
  release) dir="$root/build/release"; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKES_WERROR=ON) ;;
  asan)    dir="$root/build/asan"; flags=(-DCMAKE_BUILD_TYPE=Debug -DKES_SANITIZE=ON -DKES_BUILD_BENCH=OFF -DKES_WERROR=ON) ;;
  *) echo "usage: $0 [release|asan]" >&2; exit 1 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
echo "$dir"
