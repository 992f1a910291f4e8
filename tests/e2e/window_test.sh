#!/bin/sh
# The real game under Xvfb, without a window manager: the rules box on a fresh configuration, the
# title after OK, play after Space, P pauses and resumes, F12 and Shift+F12 write screenshots,
# Ctrl+Plus doubles the window and the factor is kept, Alt+F4 quits and the play time is written.
# Usage: window_test.sh <kelvara-energy-saver>
set -u
game=$1
for tool in Xvfb xdotool import compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

# Under the leak checker: what libdbus keeps until exit is not a leak of ours.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/game.log" ] && cat "$work/game.log"; exit 1; }
wait_for() {  # wait_for <seconds> <shell test>: polls, so a quick machine does not wait long
    t=0
    while [ "$t" -lt "$(($1 * 10))" ]; do eval "$2" && return 0; sleep 0.1; t=$((t + 1)); done
    return 1
}

. "$here/xvfb.sh"
start_xvfb "$work" || fail "no X server"

export XDG_CONFIG_HOME="$work/config"
export SDL_AUDIODRIVER=dummy
# Without a pictures folder of the desktop, screenshots go to the home folder.
export HOME="$work/home"
mkdir -p "$HOME"
settings="$XDG_CONFIG_HOME/ovista/Kelvara_Energy_Saver"
"$game" >"$work/game.log" 2>&1 &
game_pid=$!

visible() { xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | wc -l; }
shot() { import -window root "$work/$1.png" 2>/dev/null || fail "no screenshot $1"; }
# How many pixels differ between two screenshots, inside the play area's corner region.
differ() { compare -metric AE -crop 332x440+0+0 "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }

wait_for 60 '[ "$(visible)" -ge 2 ]' || fail "the window with the rules box did not appear"
grep -q '"hasDisplayedInstructions"=dword:00000001' "$settings" || fail "the first start was not recorded"
shot rules

xdotool key Return
wait_for 30 '[ "$(visible)" -eq 1 ]' || fail "OK did not close the rules box"
# A loaded machine may take a while to paint: look again until the picture has changed.
wait_for 30 'shot title; [ "$(differ rules title)" -gt 1000 ]' || fail "the title screen did not replace the rules box"

xdotool key space
wait_for 30 'shot play; [ "$(differ title play)" -gt 5000 ]' || fail "Space did not start the game"

# P: the picture stands still (the tenants, the level clock) with PAUSE over it; P again goes on.
xdotool key p
sleep 0.5
shot paused1
sleep 1.5
shot paused2
[ "$(differ paused1 paused2)" -eq 0 ] || fail "the paused picture still moves"
[ "$(differ play paused1)" -gt 3000 ] || fail "no PAUSE over the play area"

# F12 while paused: the play area at its own size, in the pictures folder.
xdotool key F12
wait_for 10 'ls "$HOME"/kelvara-energy-saver-*.png >/dev/null 2>&1' || fail "F12 wrote no screenshot"
size=$(identify -format '%wx%h' "$HOME"/kelvara-energy-saver-*.png 2>/dev/null)
[ "$size" = 332x440 ] || fail "the screenshot is $size, not 332x440"
grep -q 'Screenshot saved: '"$HOME"'/kelvara-energy-saver-' "$work/game.log" || fail "F12 did not say where"

xdotool key p
wait_for 10 'shot resumed; [ "$(differ paused2 resumed)" -gt 3000 ]' || fail "P did not resume the game"

# Ctrl+Plus: the window twice as large, the factor stored; Shift+F12 writes it as shown.
wid=$(xdotool search --onlyvisible --pid "$game_pid" | head -1)
width() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
w1=$(width)
xdotool key ctrl+plus
wait_for 10 '[ "$(width)" -ge $((w1 * 2 - 8)) ]' || fail "Ctrl+Plus did not double the window ($w1 -> $(width))"
wait_for 10 'grep -q "\"scale\"=dword:00000002" "$settings"' || fail "the factor 2 was not stored"
xdotool key shift+F12
wait_for 10 'ls "$HOME"/kelvara-energy-saver-*-window.png >/dev/null 2>&1' || fail "Shift+F12 wrote no screenshot"
size=$(identify -format '%wx%h' "$HOME"/kelvara-energy-saver-*-window.png 2>/dev/null)
[ "$size" = 908x880 ] || fail "the window's screenshot is $size, not 908x880"

xdotool key alt+F4
wait_for 30 '! kill -0 "$game_pid" 2>/dev/null' || fail "Alt+F4 did not end the game"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status"
grep -q '"time"=dword:' "$settings" || fail "the play time was not written"
echo "PASS"
