#!/usr/bin/env bash
# Rebuilds the resource generator and rewrites every generated resource from resources/src:
# resources/generated/ (embedded in the game) and resources/icons/ (installed for the desktop).
#   resources/regenerate.sh [--preview DIR]   also writes a PNG of every picture into DIR
# The new files are made beside the old ones and swapped in only when the generator succeeds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${KES_RESGEN_BUILD:-$root/build/resgen}
cmake -S "$root" -B "$build" -G Ninja -DKES_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target kes-resgen -j4 >/dev/null
work=$(mktemp -d "$here/.regenerate.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/generated"/{RCDATA,WAVE,BITMAP,ICON} "$work/icons"
"$build/resources/pipeline/kes-resgen" --src "$here/src" --out "$work/generated" --icons "$work/icons" "$@"
# Whole folders are replaced, so that a resource dropped from the pipeline disappears as well.
rm -rf "$here/generated" "$here/icons"
mv "$work/generated" "$here/generated"
mv "$work/icons" "$here/icons"
