#!/bin/sh
# The menu bar under Xvfb, with or without a window manager: a menu opened with the mouse, with
# F10 or with Alt and a title's letter and closed with Escape, or Alt pressed alone, leaves the
# keys with the game, so Down and Return do not run "New game" over the running one; an outside
# resize does not stick; F10 opens the menu on purpose, and its Quit ends the game. Prints how
# long the quit took, from the key to the end of the process.
# Usage: menu_keys_test.sh <kelvara-energy-saver> [openbox]
set -u
game=$1
wm=${2:-}
. "$(dirname "$0")/xvfb_game.sh"

start_playing

# Still playing: the picture is nearer the play screen than the title screen.
still_playing() {
    shot "$1"
    [ "$(differ play "$1")" -lt "$(differ title "$1")" ] || fail "$2 replaced the running game"
}

# Down and Return after the keys of the menu bar ($1: "Escape" or nothing): the game plays on.
down_return_still_playing() {
    [ -n "$1" ] && { xdotool key "$1"; sleep 0.3; }
    xdotool key Down
    sleep 0.3
    xdotool key Return
    sleep 1.5
    still_playing "$2" "$3"
}

# The first title of the menu bar, at the top-left corner of the window's client.
xdotool mousemove $((area_x + 15)) $((area_y + 10)) click 1
sleep 0.5
down_return_still_playing Escape after-escape "Escape, Down, Return after a mouse-opened menu"

xdotool key alt
sleep 0.3
down_return_still_playing "" after-alt "Alt alone, Down, Return"

# Opened from the keyboard on purpose and closed with Escape: the menu bar lets go of the keys.
for opener in F10 alt+g; do
    xdotool key "$opener"
    sleep 0.5
    down_return_still_playing Escape "after-$opener" "$opener, Escape, Down, Return"
done

# An outside resize (no window manager refuses it here) does not stick: the window keeps its
# size and the play area its place.
find_window
size() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p'; }
before=$(size)
xdotool windowsize "$wid" 800 700
wait_for 10 '[ "$(size)" = "$before" ]' || fail "the window took an outside resize: $before -> $(size)"
still_playing after-resize "An outside resize"

# F10 opens the game menu; its last item is Quit.
xdotool key F10
sleep 0.5
xdotool key Up
sleep 0.3
start=$(date +%s%N)
xdotool key Return
# Looked at every 10 ms, so that the figure is the quit's and not the polling's.
t=0
while kill -0 "$game_pid" 2>/dev/null && [ "$t" -lt 3000 ]; do sleep 0.01; t=$((t + 1)); done
end=$(date +%s%N)
echo "quit took $(((end - start) / 1000000)) ms (from the key to the end of the process)"
expect_clean_end "Quit in the menu"
echo "PASS"
