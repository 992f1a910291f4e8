#!/bin/sh
# The real game under Xvfb, without a window manager: the rules box on a fresh configuration, the
# title after OK, play after Space, P pauses and resumes, F12 and Shift+F12 write screenshots,
# Ctrl+Plus doubles the window and the factor is kept, Alt+F4 quits and the play time is written.
# Usage: window_test.sh <kelvara-energy-saver>
set -u
game=$1
. "$(dirname "$0")/xvfb_game.sh"

start_playing
grep -q '"hasDisplayedInstructions"=dword:00000001' "$settings" || fail "the first start was not recorded"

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
expect_clean_end "Alt+F4"
echo "PASS"
