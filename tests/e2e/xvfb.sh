# Sourced by the tests that need an X server: start_xvfb starts Xvfb on a display number nobody
# uses, exports DISPLAY and sets xvfb_pid. Numbers start high, where desktops and other tests'
# servers are rare; a number another server took meanwhile (its lock names another
# process) moves on to the next.
# Usage: start_xvfb <log file>
start_xvfb() {
    n=$((300 + $$ % 3000))
    for attempt in $(seq 20); do
        n=$((n + 1))
        { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >"$1" 2>&1 &
        xvfb_pid=$!
        for i in $(seq 50); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            # The server that answers must be ours: the display's lock names its process.
            if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$xvfb_pid" ] &&
                DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    done
    xvfb_pid=
    return 1
}
