#!/bin/sh
# What a player sees on the command line: --help, --version, bad options, and no display; and
# kes-tool's help, which goes to standard output like the game's.
# Usage: cli_test.sh <kelvara-energy-saver> <version> <kes-tool>
set -u
game=$1
version=$2
tool=$3
fail() { echo "FAIL: $*"; exit 1; }

# Help needs no display, goes to standard output with status 0, and keeps its plain form: a usage
# line, then one line per option (the manual page is made from it).
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" --help 2>/dev/null) || fail "--help must end with status 0"
printf '%s\n' "$help" | head -1 | grep -q '^Usage: kelvara-energy-saver ' || fail "--help: no usage line"
for option in --fullscreen --windowed "--scale N" "--lang en|sv" --nosound "--soundfont FILE" --help --version; do
    printf '%s\n' "$help" | grep -qF -- "  $option  " || fail "--help does not list $option"
done
[ "$(printf '%s\n' "$help" | grep -vc '^  --')" -eq 1 ] || fail "--help: only option lines follow the usage"
[ "$("$game" --version)" = "kelvara-energy-saver $version" ] || fail "--version"

# Refused with one line and status 2, before any display is touched.
for args in "--bogus" "--scale" "--scale 5" "--scale=0" "--lang fi" "--lang" "--soundfont" "--nosound=1"; do
    # shellcheck disable=SC2086
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" $args 2>&1)
    [ $? -eq 2 ] || fail "'$args' must end with status 2"
    [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "'$args': one line expected, got: $out"
done

for command in "" rle resources midi sim score-form register; do
    # shellcheck disable=SC2086
    out=$("$tool" $command --help 2>"${TMPDIR:-/tmp}/kes-tool-help.$$")
    status=$?
    err=$(cat "${TMPDIR:-/tmp}/kes-tool-help.$$"); rm -f "${TMPDIR:-/tmp}/kes-tool-help.$$"
    [ "$status" -eq 0 ] || fail "kes-tool $command --help: status $status"
    [ -n "$out" ] && [ -z "$err" ] || fail "kes-tool $command --help must print on standard output only"
done

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$game" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "without a display the status must be 1, was $status"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "without a display: one line expected, got: $out"

# A display that names no running server, and a Wayland session without a compositor there.
out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4093 "$game" 2>&1)
[ $? -eq 1 ] || fail "with a dead display the status must be 1"
out=$(env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=/nonexistent/wayland-9 "$game" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "with a dead Wayland display the status must be 1, was $status: $out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "dead Wayland display: one line expected, got: $out"
out=$(env -u DISPLAY WAYLAND_DISPLAY=/nonexistent/wayland-9 QT_QPA_PLATFORM=wayland "$game" 2>&1)
[ $? -eq 1 ] || fail "Wayland asked for without a compositor must end with status 1: $out"
echo "PASS"
