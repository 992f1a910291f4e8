# Shared by the window tests: an Xvfb display of its own, the game on it, and the helpers that
# drive and look at it. Source after setting `game` and optionally `screen` (WIDTHxHEIGHT, 1024x768
# unless set) and `wm` (openbox: a window manager on the display; empty: none); it sets `work`,
# `game_pid` and `settings`.
for tool in Xvfb xdotool xwininfo import compare ${wm:-}; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=
wm_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "${KES_E2E_KEEP:-}" ] && cp "$work"/*.png "$KES_E2E_KEEP"/ 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# Stopped from outside (a test's time-out), the cleanup still runs.
trap 'exit 143' INT TERM HUP
fail() { echo "FAIL: $*"; [ -f "$work/game.log" ] && cat "$work/game.log"; exit 1; }
wait_for() {  # wait_for <seconds> <shell test>: polls, so a quick machine does not wait long
    t=0
    while [ "$t" -lt "$(($1 * 10))" ]; do eval "$2" && return 0; sleep 0.1; t=$((t + 1)); done
    return 1
}

# Under the leak checker: what libdbus keeps until exit is not a leak of ours.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

. "$here/xvfb.sh"
start_xvfb "$work" "${screen:-1024x768}" || fail "no X server"
if [ -n "${wm:-}" ]; then
    HOME="$work" "$wm" --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    # The manager is up once it names itself on the root window.
    wait_for 30 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
        fail "$wm did not start: $(cat "$work/wm.log")"
fi

export XDG_CONFIG_HOME="$work/config"
export SDL_AUDIODRIVER=dummy
# Without a pictures folder of the desktop, screenshots go to the home folder.
export HOME="$work/home"
mkdir -p "$HOME"
settings="$XDG_CONFIG_HOME/ovista/Kelvara_Energy_Saver"

start_game() {
    "$game" >"$work/game.log" 2>&1 &
    game_pid=$!
}
visible() { xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | wc -l; }
shot() { import -window root "$work/$1.png" 2>/dev/null || fail "no screenshot $1"; }
# Where the game's window shows its client on the screen: the corner without a window manager,
# inside the manager's frame with one. Set by find_window once the window is up.
area_x=0
area_y=0
# The widest of the game's windows is the main one (a dialog may stand over it); sets `wid`.
find_window() {
    wid=
    best=0
    for w in $(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null); do
        width=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
        [ "${width:-0}" -gt "$best" ] && { best=$width; wid=$w; }
    done
    [ -n "$wid" ] || fail "no window of the game"
    area_x=$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left X: *\([0-9]*\).*/\1/p')
    area_y=$(xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left Y: *\([0-9]*\).*/\1/p')
}
# How many pixels differ between two screenshots, inside the play area's corner region.
differ() {
    compare -metric AE -crop "332x440+$area_x+$area_y" "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1
}

# From the first start to play: OK on the rules box, then Space on the title. Leaves the shots
# `rules`, `title` and `play`.
start_playing() {
    start_game
    wait_for 60 '[ "$(visible)" -ge 2 ]' || fail "the window with the rules box did not appear"
    find_window
    shot rules
    xdotool key Return
    wait_for 30 '[ "$(visible)" -eq 1 ]' || fail "OK did not close the rules box"
    # A loaded machine may take a while to paint: look again until the title is there.
    wait_for 30 'shot title; [ "$(differ rules title)" -gt 1000 ] && painted title' ||
        fail "the title screen did not replace the rules box"
    # The title takes Space once its first ticks have passed; ask again until play shows.
    tries=0
    # A window manager may hand the keyboard back late: a click on the play area asks for it.
    until { [ -z "${wm:-}" ] || xdotool mousemove $((area_x + 166)) $((area_y + 300)) click 1; } &&
        xdotool key space && wait_for 3 'shot play; [ "$(differ title play)" -gt 5000 ]'; do
        tries=$((tries + 1))
        [ "$tries" -lt 10 ] || fail "Space did not start the game"
    done
}
# True when the play area of a screenshot is not (nearly) black.
painted() {
    [ "$(convert "$work/$1.png" -crop "332x400+$area_x+$((area_y + 30))" -format '%[fx:mean > 0.1]' info: 2>/dev/null)" = 1 ]
}

# Waits for the game to end and checks that it ended well and wrote the play time.
expect_clean_end() {
    wait_for 30 '! kill -0 "$game_pid" 2>/dev/null' || fail "$1 did not end the game"
    wait "$game_pid"
    status=$?
    game_pid=
    [ "$status" -eq 0 ] || fail "the game ended with status $status"
    grep -q '"time"=dword:' "$settings" || fail "the play time was not written"
}
