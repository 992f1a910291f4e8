#!/bin/sh
# `cmake --install` into a home folder's prefix puts the program in bin/, which is on the user's
# PATH, and nothing of the score server; the package's /usr puts it in games/ (package.files).
# Usage: install_prefix_test.sh <build dir>
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cmake --install "$1" --prefix "$work/.local" >"$work/log" 2>&1 || { cat "$work/log"; fail "cmake --install"; }
[ -x "$work/.local/bin/kelvara-energy-saver" ] || fail "no bin/kelvara-energy-saver"
[ -e "$work/.local/games" ] && fail "games/ under a home prefix"
find "$work/.local" -name '*kes-server*' | grep -q . && fail "the score server was installed"
"$work/.local/bin/kelvara-energy-saver" --version >/dev/null || fail "the installed program does not run"
echo "PASS"
