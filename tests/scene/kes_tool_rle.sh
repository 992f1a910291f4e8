#!/bin/sh
# kes-tool rle end to end: encode indexed PNGs, inspect, decode, and refuse bad input cleanly.
# usage: kes_tool_rle.sh KES_TOOL WORKDIR [SOURCE_DIR]
set -u
tool=$1
work=$2
source=${3:-}
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

command -v convert >/dev/null 2>&1 || { echo "ImageMagick's convert is missing; skipped"; exit 0; }
convert -size 24x30 xc:'#ff0000' -fill '#0000ff' -draw 'rectangle 3,3 10,10' -type Palette png8:a.png || fail "convert a"
convert -size 8x14 xc:'#00ff00' -type Palette png8:b.png || fail "convert b"
convert -size 4x4 xc:'#808080' -type Grayscale -depth 8 png:grey.png || fail "convert grey"

"$tool" rle encode --out set.rle a.png b.png || fail "encode"
"$tool" rle info set.rle > info.txt || fail "info"
[ "$(wc -l < info.txt)" -eq 2 ] || fail "info lines: $(cat info.txt)"
grep -q '^0 width=24 height=30 marker=[0-9]* transparent=no runs=' info.txt || fail "info line 0: $(cat info.txt)"
grep -q '^1 width=8 height=14 ' info.txt || fail "info line 1"

"$tool" rle decode set.rle --out raw --raw || fail "decode raw"
[ "$(wc -c < raw/0.raw)" -eq 720 ] || fail "raw size"
"$tool" rle decode set.rle --out png || fail "decode png"
[ -f png/0.png ] && [ -f png/1.png ] || fail "decoded pngs"

# Bad input: exit status 1, a message naming the file, and no output left behind.
head -c 30 set.rle > cut.rle
"$tool" rle info cut.rle 2> err.txt && fail "truncated file accepted"
grep -q 'cut.rle.*offset' err.txt || fail "truncation message: $(cat err.txt)"
"$tool" rle encode --out bad.rle a.png grey.png 2> err.txt && fail "grey PNG accepted"
grep -q 'grey.png: not an indexed PNG' err.txt || fail "grey message: $(cat err.txt)"
[ ! -e bad.rle ] || fail "half-written output"
"$tool" rle decode cut.rle --out never 2> /dev/null && fail "decode of a truncated file"
[ ! -e never ] || fail "output directory made for bad input"
"$tool" rle encode --out bad.rle set.rle 2> err.txt && fail "non-PNG accepted"
grep -q 'set.rle: not a PNG file' err.txt || fail "non-PNG message"
# The game's own sprites and palette, when present: decode with the palette, encode the PNGs again,
# and get the same pixels back.
sprites="$source/resources/generated/RCDATA/249.rle"
palette="$source/resources/generated/BITMAP/139.bmp"
if [ -n "$source" ] && [ -f "$sprites" ] && [ -f "$palette" ]; then
  "$tool" rle decode "$sprites" --out game --palette "$palette" || fail "decode with palette"
  "$tool" rle decode "$sprites" --out game-raw --raw || fail "decode game raw"
  "$tool" rle encode --out again.rle game/*.png || fail "encode decoded PNGs"
  "$tool" rle decode again.rle --out again-raw --raw || fail "decode again"
  for f in game-raw/*.raw; do
    cmp -s "$f" "again-raw/$(basename "$f")" || fail "round trip changed $f"
  done
  "$tool" rle decode "$sprites" --out x --palette "$sprites" 2> err.txt && fail "a palette that is no bitmap"
  grep -q 'not a bitmap with a colour table' err.txt || fail "palette message"
fi
echo ok
