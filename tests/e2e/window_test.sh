#!/bin/sh
# The real game under Xvfb, without a window manager: the rules box on a fresh configuration, the
# title after OK, play after Space, Alt+F4 quits and the play time is written.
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

# A display nobody uses: no lock file, no socket, and no abstract socket either, which a server
# in another mount namespace may hold unseen in /tmp. Numbers are drawn from a wide range so that
# tests starting at the same moment rarely try the same one; one that fails to start is left.
free_display() {
    [ ! -e "/tmp/.X$1-lock" ] && [ ! -e "/tmp/.X11-unix/X$1" ] &&
        ! grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}
for attempt in 1 2 3 4 5; do
    n=$(( (($$ * 31 + attempt * 7919 + $(date +%N | sed 's/^0*//;s/^$/0/')) % 20000) + 1000 ))
    free_display "$n" || continue
    : >"$work/display"
    Xvfb ":$n" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # Ready once it writes its number; a loaded machine may take many seconds.
    wait_for 60 '[ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null'
    [ -s "$work/display" ] && break
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=
done
[ -n "$xvfb_pid" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$n"
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb at $DISPLAY does not answer"

export XDG_CONFIG_HOME="$work/config"
export SDL_AUDIODRIVER=dummy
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

xdotool key alt+F4
wait_for 30 '! kill -0 "$game_pid" 2>/dev/null' || fail "Alt+F4 did not end the game"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status"
grep -q '"time"=dword:' "$settings" || fail "the play time was not written"
echo "PASS"
