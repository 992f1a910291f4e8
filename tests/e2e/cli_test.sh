#!/bin/sh
# What a player sees on the command line: --help, --version, a bad option, and no display.
# Usage: cli_test.sh <kelvara-energy-saver> <version>
set -u
game=$1
version=$2
fail() { echo "FAIL: $*"; exit 1; }

"$game" --help | grep -q -- "--version" || fail "--help does not list the options"
[ "$("$game" --version)" = "kelvara-energy-saver $version" ] || fail "--version"

"$game" --bogus >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown option must end with status 2"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$game" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "without a display the status must be 1, was $status"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "without a display: one line expected, got: $out"

# A display that names no running server.
out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4093 "$game" 2>&1)
[ $? -eq 1 ] || fail "with a dead display the status must be 1"
echo "PASS"
