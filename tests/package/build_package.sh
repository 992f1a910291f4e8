#!/bin/sh
# Makes the Debian packages of a build into a folder of their own, for the package tests.
# Usage: build_package.sh <build dir> <output dir>
set -eu
rm -rf "$2"
mkdir -p "$2"
cd "$1"
cpack -G DEB -B "$2" >"$2/cpack.log" 2>&1 || { cat "$2/cpack.log"; exit 1; }
ls "$2"/*.deb
