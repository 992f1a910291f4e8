#!/bin/sh
# The real game under Xvfb on a 1280 x 1024 screen, with or without a window manager: the rules box
# on a fresh configuration, the title after OK, play after Space, P pauses and resumes, F12 and
# Shift+F12 write screenshots, Ctrl+Plus doubles the window and the factor is kept but never grows
# the window past the screen, Alt+F4 quits and the play time is written; a stored factor too large
# for the screen starts at one that fits.
# Usage: window_test.sh <kelvara-energy-saver> [openbox]
set -u
game=$1
wm=${2:-}
screen=1280x1024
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
find_window
width() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
# The first start took the largest factor that fits, twice; Ctrl+Minus goes back to once.
w2=$(width)
xdotool key ctrl+minus
wait_for 10 '[ "$(width)" -lt "$w2" ]' || fail "Ctrl+Minus did not make the window smaller ($w2)"
w1=$(width)
[ "$w2" -ge $((w1 * 2 - 8)) ] || fail "the first start did not take the factor 2 ($w1, $w2)"
xdotool key ctrl+plus
wait_for 10 '[ "$(width)" -ge $((w1 * 2 - 8)) ]' || fail "Ctrl+Plus did not double the window ($w1 -> $(width))"
wait_for 10 'grep -q "\"scale\"=dword:00000002" "$settings"' || fail "the factor 2 was not stored"
xdotool key shift+F12
wait_for 10 'ls "$HOME"/kelvara-energy-saver-*-window.png >/dev/null 2>&1' || fail "Shift+F12 wrote no screenshot"
size=$(identify -format '%wx%h' "$HOME"/kelvara-energy-saver-*-window.png 2>/dev/null)
[ "$size" = 908x880 ] || fail "the window's screenshot is $size, not 908x880"

# Three times would be 1362 pixels wide: Ctrl+Plus goes no further on this screen.
w2=$(width)
xdotool key ctrl+plus
sleep 1
xdotool key ctrl+plus
sleep 1
[ "$(width)" -eq "$w2" ] || fail "Ctrl+Plus made the window larger than the screen ($w2 -> $(width))"
grep -q '"scale"=dword:00000002' "$settings" || fail "a factor that does not fit was stored"

xdotool key alt+F4
expect_clean_end "Alt+F4"

# A factor stored on a larger screen: this one starts at the largest that fits, twice.
sed -i 's/"scale"=dword:0000000[0-9]/"scale"=dword:00000004/' "$settings"
start_game
wait_for 60 '[ "$(visible)" -ge 1 ]' || fail "the game did not start again"
find_window
wait_for 10 '[ "$(width)" -ge $((w1 * 2 - 8)) ]' || fail "the window did not open at twice its size"
[ "$(width)" -le 1280 ] || fail "a stored factor of 4 opened the window $(width) pixels wide"
xdotool key alt+F4
expect_clean_end "Alt+F4 after the second start"
echo "PASS"
