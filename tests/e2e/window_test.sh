#!/bin/sh
# The real game under Xvfb, without a window manager: the rules box on a fresh configuration, the
# title after OK, play after Space, Alt+F4 quits and the play time is written.
# Usage: window_test.sh <kelvara-energy-saver>
set -u
game=$1
. "$(dirname "$0")/xvfb_game.sh"

start_playing
grep -q '"hasDisplayedInstructions"=dword:00000001' "$settings" || fail "the first start was not recorded"

xdotool key alt+F4
expect_clean_end "Alt+F4"
echo "PASS"
