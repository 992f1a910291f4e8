#!/bin/sh
# The menu bar under Xvfb, without a window manager: a menu opened with the mouse and closed with
# Escape, or Alt pressed alone, leaves the keys with the game, so Down and Return do not run "New
# game" over the running one; F10 opens the menu on purpose, and its Quit ends the game. Prints how
# long the quit took, from the key to the end of the process.
# Usage: menu_keys_test.sh <kelvara-energy-saver>
set -u
game=$1
. "$(dirname "$0")/xvfb_game.sh"

start_playing

# Still playing: the picture is nearer the play screen than the title screen.
still_playing() {
    shot "$1"
    [ "$(differ play "$1")" -lt "$(differ title "$1")" ] || fail "$2 replaced the running game"
}

# The first title of the menu bar, with the window at the top-left corner of the screen.
xdotool mousemove 15 10 click 1
sleep 0.5
xdotool key Escape
sleep 0.3
xdotool key Down
sleep 0.3
xdotool key Return
sleep 1.5
still_playing after-escape "Escape, Down, Return after a mouse-opened menu"

xdotool key alt
sleep 0.3
xdotool key Down
sleep 0.3
xdotool key Return
sleep 1.5
still_playing after-alt "Alt alone, Down, Return"

# F10 opens the game menu; its last item is Quit.
xdotool key F10
sleep 0.5
xdotool key Up
sleep 0.3
start=$(date +%s%N)
xdotool key Return
wait_for 30 '! kill -0 "$game_pid" 2>/dev/null'
end=$(date +%s%N)
echo "quit took $(((end - start) / 1000000)) ms"
expect_clean_end "Quit in the menu"
echo "PASS"
