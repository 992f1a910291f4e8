#!/bin/sh
# The song under Xvfb through SDL's disk driver, with or without a window manager: it plays on
# while the rules box of the first start is open (the game stands still behind it), and the
# player's own pause silences it. Prints the loudness measured in each stretch.
# Usage: song_test.sh <kelvara-energy-saver> [openbox]
set -u
game=$1
wm=${2:-}
. "$(dirname "$0")/xvfb_game.sh"
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed"; exit 77; }

export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$work/mix.raw"
export XDG_CACHE_HOME="$work/cache"
size() { stat -c %s "$SDL_DISKAUDIOFILE" 2>/dev/null || echo 0; }
# The root mean square of the 16-bit samples written from byte $1 to byte $2, in sample units.
loudness() {
    python3 - "$SDL_DISKAUDIOFILE" "$1" "$2" <<'EOF'
import array, math, sys
path, start, end = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "rb") as f:
    f.seek(start - start % 4)
    data = f.read(max(0, end - start) // 4 * 4)
samples = array.array("h", data)
print(int(math.sqrt(sum(s * s for s in samples) / len(samples))) if samples else 0)
EOF
}
# The song needs a soundfont; without one the game is silent by design.
ls /usr/share/sounds/sf2/*.sf2 >/dev/null 2>&1 || [ -n "${KES_SOUNDFONT:-}" ] ||
    { echo "SKIP: no soundfont"; exit 77; }

start_game
wait_for 60 '[ "$(visible)" -ge 2 ]' || fail "the window with the rules box did not appear"
sleep 2
from=$(size)
sleep 4
to=$(size)
[ "$to" -gt "$from" ] || fail "nothing was mixed while the rules box was open"
boxed=$(loudness "$from" "$to")
echo "loudness under the rules box: $boxed (of 32767), $(((to - from) / 4)) frames"
[ "$boxed" -gt 300 ] || fail "the song is silent behind the rules box (loudness $boxed)"

xdotool key Return
wait_for 30 '[ "$(visible)" -eq 1 ]' || fail "OK did not close the rules box"
# A window manager gives the window the keyboard back a moment after the box is gone.
sleep 1.5
xdotool key p
sleep 1
from=$(size)
sleep 3
to=$(size)
paused=$(loudness "$from" "$to")
echo "loudness while paused: $paused"
[ "$paused" -lt 30 ] || fail "the player's pause did not silence the song (loudness $paused)"

xdotool key alt+F4
expect_clean_end "Alt+F4"
echo "PASS"
