#!/usr/bin/env bash
# kes-tool sim from the command line: trace lines, a key script, frames, and the refusal of bad input.
set -u
tool=${1:?kes-tool}
data=${2:?data folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$tool" sim --seed 7 --ticks 12 --keys "$data/walk.keys" --trace >"$work/trace" || fail "sim exited $?"
[ "$(wc -l <"$work/trace")" -eq 12 ] || fail "expected 12 trace lines"
tail -n 1 "$work/trace" | grep -q '"state":2,' || fail "not playing after the script"
tail -n 1 "$work/trace" | grep -q '"heroFloor":4,"heroPlace":1,' || fail "hero not in the left room of floor 4"
head -n 1 "$work/trace" | grep -q '"lit":\[\[' || fail "no room flags in the trace"

# The same seed and script give the same game.
"$tool" sim --seed 7 --ticks 12 --keys "$data/walk.keys" --trace | cmp -s - "$work/trace" || fail "replay differs"

"$tool" sim --ticks 5 --frames 2,4 --out "$work/frames" || fail "frames: exited $?"
[ -s "$work/frames/frame-000002.png" ] && [ -s "$work/frames/frame-000004.png" ] || fail "frames missing"

printf '3 jump\n' >"$work/bad.keys"
"$tool" sim --keys "$work/bad.keys" 2>"$work/err"
[ $? -eq 1 ] || fail "a bad key script must exit 1"
grep -q "unknown key 'jump'" "$work/err" || fail "no clear message for a bad key"
"$tool" sim --random-keys 2 2>/dev/null
[ $? -eq 1 ] || fail "a probability above 1 must exit 1"
"$tool" sim --frames 3 2>/dev/null
[ $? -eq 1 ] || fail "--frames without --out must exit 1"

"$tool" sim --ticks 3000 --random-keys 0.3 --seed 99 || fail "monkey play broke an invariant"
echo "kes-tool sim behaves"
