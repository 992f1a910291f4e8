#!/usr/bin/env bash
# SIGTERM and SIGINT end the game within a second wherever its start is when they come: before the
# window, while the sound and the song's recording are opened, and once the loop runs. Headless:
# Qt's offscreen platform, SDL's dummy audio driver.
set -euo pipefail
# Job control: a background job of a script would otherwise start with SIGINT ignored.
set -m
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
unset KES_RECORDING_FILE
failed=0
# Sends SIG$2 to a start $3 seconds in, with the game's output in $work/out; fails if it runs on a
# second later.
ends_in_time() {
  local what=$1 signal=$2 delay=$3 pid ended=no
  "$game" --windowed >"$work/out" 2>&1 &
  pid=$!
  sleep "$delay"
  kill -s "$signal" "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then ended=yes; break; fi
    sleep 0.01
  done
  if [ "$ended" = no ]; then
    echo "$what: SIG$signal after ${delay}s, still running a second later" >&2
    kill -s KILL "$pid" 2>/dev/null || true
    failed=1
  fi
  wait "$pid" 2>/dev/null || true
}

for signal in TERM INT; do
  for delay in 0 0.01 0.03 0.06 0.1 0.15 0.25 0.4 0.7 1.2; do
    ends_in_time start "$signal" "$delay"
  done
done

# The song's recording replaced by a FIFO, which no one writes: the start neither waits on it nor
# holds the signal up. The first run records the song (about 10 s; skipped without a soundfont).
"$game" --windowed >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 600); do
  recording=$(ls "$work/cache/kelvara-energy-saver"/song-*.pcm 2>/dev/null | head -n 1 || true)
  [ -n "$recording" ] && break
  sleep 0.1
done
kill -s TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [ -n "$recording" ]; then
  rm -f "$recording"
  mkfifo "$recording"
  for delay in 0.3 0.8; do ends_in_time "a FIFO for the recording" TERM "$delay"; done
else
  echo "no recording made (no soundfont?): the FIFO case is left out"
fi
[ "$failed" = 0 ] && echo "every start ended within a second of its signal"
exit "$failed"
