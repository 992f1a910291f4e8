#!/bin/sh
# The register question at game over under Xvfb, with or without a window manager: played with
# random keys until a game with points ends, the keys pressed as it comes up and a key held through
# it (Return, which would choose Yes) do not answer it. Then, by the way asked for:
#   escape    Escape answers No: the question goes, no login follows, the game runs on
#   quit      a quit request (the quit signal) during the question ends the game cleanly
#   register  Yes, a login the score server refuses for its password: the dialog stays, its OK
#             button reads "Try again", the reason is written under the fields and the password
#             page is opened
# Usage: question_test.sh <kelvara-energy-saver> escape|quit|register [openbox]
set -u
game=$1
mode=$2
wm=${3:-}
. "$(dirname "$0")/xvfb_game.sh"

if [ "$mode" = register ]; then
    command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed"; exit 77; }
    # A score server that knows the account but not the password: its answer is the code 3.
    cat >"$work/server.py" <<'EOF'
import http.server, sys
class Refuse(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        body = b"3\n"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Refuse)
print(server.server_address[1], flush=True)
server.serve_forever()
EOF
    python3 "$work/server.py" >"$work/port" 2>"$work/server.log" &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null; cleanup' EXIT
    wait_for 20 '[ -s "$work/port" ]' || fail "the score server did not start"
    export KES_SCORE_HOST="127.0.0.1:$(cat "$work/port")"
    # The pages the game opens are written down instead of shown.
    printf '#!/bin/sh\necho "$@" >>"%s/pages"\n' "$work" >"$work/browser"
    chmod +x "$work/browser"
    export BROWSER="$work/browser"
    # xdg-open must not find a desktop's browser first.
    export PATH="$work/bin:$PATH"
    mkdir -p "$work/bin"
    printf '#!/bin/sh\nexit 3\n' >"$work/bin/xdg-open"
    chmod +x "$work/bin/xdg-open"
fi

start_playing

# Return goes down and stays down through the game over (it would choose Yes); random presses of
# the other keys, as a hurried player's, play meanwhile, and a game that ends without points is
# restarted by them. They stop as soon as the question stands over the window, well within its
# first half second: a press after that would be a true answer.
xdotool keydown Return
keys="Left Right Up Down space space space"
asked=0
end=$(($(date +%s) + 240))
while [ "$asked" = 0 ] && [ "$(date +%s)" -lt "$end" ]; do
    for k in $(echo $keys | tr ' ' '\n' | shuf -n 3); do
        xdotool key "$k"
        [ "$(visible)" -ge 2 ] && { asked=1; break; }
    done
done
[ "$asked" = 1 ] || { xdotool keyup Return; fail "no game with points ended in four minutes"; }
# Held on through the question's first moments, then let go.
sleep 1.5
xdotool keyup Return
sleep 1
shot question
[ "$(visible)" -ge 2 ] || fail "the keys of the game answered the question"
# Still the question and not the login dialog a Yes would have opened: the question is the smaller.
find_window
for w in $(xdotool search --onlyvisible --pid "$game_pid"); do [ "$w" = "$wid" ] || asking=$w; done
asked_height=$(xdotool getwindowgeometry "$asking" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
[ "$asked_height" -lt 250 ] || fail "the keys of the game answered Yes: a window $asked_height high stands open"

case "$mode" in
escape)
    xdotool key Escape
    wait_for 10 '[ "$(visible)" -eq 1 ]' || fail "Escape did not answer the question"
    sleep 2
    [ "$(visible)" -eq 1 ] || fail "Escape answered Yes: a dialog followed the question"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended"
    xdotool key alt+F4
    expect_clean_end "Alt+F4 after the question"
    ;;
quit)
    start=$(date +%s%N)
    kill "$game_pid"
    expect_clean_end "a quit request during the question"
    end=$(date +%s%N)
    echo "quit during the question took $(((end - start) / 1000000)) ms"
    ;;
register)
    # Yes (Return, pressed afresh) opens the login; typing a login and Return sends it.
    xdotool key Return
    wait_for 10 '[ "$(visible)" -ge 2 ]' || fail "Yes opened no login dialog"
    sleep 1
    xdotool type --delay 20 "player@example.org"
    xdotool key Tab
    xdotool type --delay 20 "not-my-password"
    shot before-attempt
    xdotool key Return
    wait_for 30 'grep -q getpass "$work/pages" 2>/dev/null' || fail "no password page was opened"
    sleep 1
    shot refused
    [ "$(visible)" -ge 2 ] || fail "the refused login closed the dialog"
    # The line under the fields (template units 7,130 189x10 of 200x187) was empty before the
    # attempt and holds the reason now.
    for w in $(xdotool search --onlyvisible --pid "$game_pid"); do
        [ "$w" = "$wid" ] || login=$w
    done
    # Where the dialog's client is on the screen, inside a window manager's frame too.
    info=$(xwininfo -id "$login")
    lx=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *\([0-9]*\).*/\1/p')
    ly=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *\([0-9]*\).*/\1/p')
    lw=$(echo "$info" | sed -n 's/.*Width: *\([0-9]*\).*/\1/p')
    lh=$(echo "$info" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')
    line="$((lw * 189 / 200))x$((lh * 12 / 187))+$((lx + lw * 7 / 200))+$((ly + lh * 129 / 187))"
    convert "$work/refused.png" -crop "$line" "$work/reason.png"
    changed=$(compare -metric AE -crop "$line" "$work/before-attempt.png" "$work/refused.png" null: 2>&1 | cut -d' ' -f1)
    [ "${changed%.*}" -gt 100 ] || fail "no reason under the fields ($changed pixels changed in $line)"
    kill "$game_pid"
    expect_clean_end "the quit signal"
    ;;
*) fail "unknown mode $mode" ;;
esac
echo "PASS"
