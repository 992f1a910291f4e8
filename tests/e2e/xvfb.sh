# Sourced by the tests that need an X server. start_xvfb <work dir> [WIDTHxHEIGHT] starts Xvfb
# (1024x768 unless given), exports DISPLAY and sets xvfb_pid; it fails, showing the server's log,
# when the server does not start.
# Xvfb picks a display number nobody uses and writes it once it accepts connections; a number
# chosen here could be taken by another test starting at the same moment. Without -noreset the
# server resets when its first client (the check below) leaves, and a client connecting during
# the reset on a loaded machine is turned away.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${2:-1024x768}x24" -nolisten tcp -noreset 3>"$1/display" >"$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # A loaded machine may take many seconds to start the server.
    t=0
    while [ "$t" -lt 600 ] && [ ! -s "$1/display" ] && kill -0 "$xvfb_pid" 2>/dev/null; do
        sleep 0.1
        t=$((t + 1))
    done
    [ -s "$1/display" ] || { cat "$1/xvfb.log"; echo "Xvfb did not start"; return 1; }
    export DISPLAY=":$(cat "$1/display")"
    xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "Xvfb at $DISPLAY does not answer"; return 1; }
}
