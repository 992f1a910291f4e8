#!/usr/bin/env bash
# Builds the release configuration and makes its Debian packages into build/packages/. Prints
# the packages' paths on its last lines.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
dir=$("$root/scripts/build.sh" release | tail -n 1)
out="$root/build/packages"
rm -rf "$out"
mkdir -p "$out"
(cd "$dir" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb
