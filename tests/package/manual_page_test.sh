#!/bin/sh
# The manual page lists exactly the options that --help lists, as a reader of `man` sees them.
# Usage: manual_page_test.sh <kelvara-energy-saver> <kelvara-energy-saver.6>
set -u
game=$1
page=$2
fail() { echo "FAIL: $*"; exit 1; }
command -v man >/dev/null 2>&1 || { echo "SKIP: man is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Option lines of --help are indented and start with a dash: every dash word before the text.
"$game" --help >"$work/help" || fail "--help failed"
awk '/^ +-/ { for (i = 1; i <= NF && $i ~ /^-/; i++) { sub(/,$/, "", $i); print $i } }' \
    "$work/help" | sort >"$work/help.options"
[ -s "$work/help.options" ] || fail "--help lists no options"

# In the rendered page, an option's tag line in OPTIONS starts at the first indentation.
LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$page" >"$work/page" 2>"$work/warnings" \
    || fail "man cannot render the page"
[ -s "$work/warnings" ] && { cat "$work/warnings"; fail "the page renders with warnings"; }
awk '/^[A-Z]/ { section = $0; next }
     section == "OPTIONS" && /^       -/ {
         for (i = 1; i <= NF && $i ~ /^-/; i++) { sub(/,$/, "", $i); print $i } }' \
    "$work/page" | sort >"$work/page.options"

diff -u "$work/help.options" "$work/page.options" || fail "--help and the manual page disagree"
grep -q "^SYNOPSIS" "$work/page" || fail "the page has no synopsis"
echo "PASS"
