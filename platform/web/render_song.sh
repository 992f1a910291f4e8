#!/bin/sh
# The song for the web edition: rendered by the native kes-tool (the desktop game's synthesiser,
# soundfont and gain), then compressed to Ogg Vorbis. Writes song.ogg and song.json (its loop
# points) into OUT_DIR.
# Usage: render_song.sh KES_TOOL OUT_DIR
set -eu
tool=$1
out=$2
wav="$out/song.wav"
trap 'rm -f "$wav" "$out/song.json.new"' EXIT
"$tool" midi render --builtin "$wav" >"$out/song.json.new"
# Quality 2 (about 96 kbit/s) holds the soundfont's instruments without audible loss.
oggenc -Q -q 2 -o "$out/song.ogg" "$wav"
mv "$out/song.json.new" "$out/song.json"
