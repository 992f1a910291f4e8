#!/usr/bin/env bash
# Rebuilds the resource generator and rewrites every generated resource from resources/src:
# resources/generated/ (embedded in the game) and resources/icons/ (installed for the desktop).
#   resources/regenerate.sh [--preview DIR]   also writes a PNG of every picture into DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${KES_RESGEN_BUILD:-$root/build/resgen}
cmake -S "$root" -B "$build" -G Ninja -DKES_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target kes-resgen -j4 >/dev/null
# Start from empty folders so that a resource dropped from the pipeline disappears as well.
rm -rf "$here/generated" "$here/icons"
mkdir -p "$here/generated"/{RCDATA,WAVE,BITMAP,ICON} "$here/icons"
"$build/resources/pipeline/kes-resgen" --src "$here/src" --out "$here/generated" --icons "$here/icons" "$@"
