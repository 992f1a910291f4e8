#!/usr/bin/env bash
# Configures and builds one configuration: release (default), asan (AddressSanitizer +
# UndefinedBehaviorSanitizer) or web (the core and the replay viewer for WebAssembly, with the song
# rendered by the release build's kes-tool, which it builds when missing). Prints the build
# directory's path on its last line. Release and asan are the trees CI tests, so a warning in a
# library held to the strict warnings fails them (KES_WERROR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
case "$config" in
  release) dir="$root/build/release"; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKES_WERROR=ON) ;;
  asan)    dir="$root/build/asan"; flags=(-DCMAKE_BUILD_TYPE=Debug -DKES_SANITIZE=ON -DKES_BUILD_BENCH=OFF -DKES_WERROR=ON) ;;
  web)     dir="$root/build/web" ;;
  *) echo "usage: $0 [release|asan|web]" >&2; exit 1 ;;
esac
if [ "$config" = web ]; then
  native=${KES_NATIVE_BUILD:-$root/build/release}
  if [ ! -f "$native/build.ninja" ]; then
    cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$native" --target kes-tool -j"${KES_JOBS:-$(nproc)}" >/dev/null
  # Debian's acorn is not on the search path of every node.
  export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
  emcmake cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKES_SONG_TOOL="$native/tools/kes-tool" >/dev/null
  cmake --build "$dir" -j"${KES_JOBS:-$(nproc)}"
  echo "$dir"
  exit 0
fi
cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j"${KES_JOBS:-$(nproc)}"
echo "$dir"
