#!/bin/sh
# The game unpacked from its package into a clean root starts under Xvfb (with a Wayland display
# named that does not answer), shows its window with the class its desktop entry names, and ends
# with status 0 when closed.
# Usage: installed_game_test.sh <package dir> <version> <desktop id>
set -u
deb="$1/kelvara-energy-saver_$2_amd64.deb"
id=$3
for tool in Xvfb xdotool xprop import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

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

dpkg -x "$deb" "$work/root" || fail "dpkg -x $deb"
. "$(dirname "$0")/../e2e/xvfb.sh"
start_xvfb "$work" || fail "no X server"

export XDG_CONFIG_HOME="$work/config"
export SDL_AUDIODRIVER=dummy
# A Wayland session whose compositor does not answer, as where Qt's Wayland plugin (only
# recommended) is missing: the game falls back to the X server.
WAYLAND_DISPLAY="$work/no-compositor" "$work/root/usr/games/kelvara-energy-saver" >"$work/game.log" 2>&1 &
game_pid=$!

wait_for() {  # wait_for <seconds> <shell test>
    t=0
    while [ "$t" -lt "$(($1 * 10))" ]; do eval "$2" && return 0; sleep 0.1; t=$((t + 1)); done
    return 1
}
wait_for 60 '[ -n "$(xdotool search --onlyvisible --name "Kelvara Energy Saver" 2>/dev/null)" ]' ||
    fail "the installed game showed no window"
window=$(xdotool search --onlyvisible --name "Kelvara Energy Saver" | head -n 1)
# An X11 desktop finds the window's entry, and so its icon, by the entry's StartupWMClass.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$work/root/usr/share/applications/$id.desktop")
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"
xprop -id "$window" WM_CLASS | grep -q "\"$wm_class\"$" ||
    fail "the window's class is not $wm_class: $(xprop -id "$window" WM_CLASS)"

# Drawn, not an empty frame: the title picture and the rules box hold many colours.
wait_for 30 'import -window root "$work/shot.png" 2>/dev/null &&
    [ "$(convert "$work/shot.png" -format %k info:)" -gt 64 ]' || fail "the window stayed empty"

# The first start shows the rules box; Return closes it, then Alt+F4 ends the game.
xdotool key Return
wait_for 30 '[ "$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | wc -l)" -eq 1 ]' ||
    fail "Return did not close the rules box"
xdotool key alt+F4
wait_for 30 '! kill -0 "$game_pid" 2>/dev/null' || fail "Alt+F4 did not end the game"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status"
echo "PASS"
