#!/usr/bin/env bash
# The high-score list, the sign-up page and a player's page in headless Chromium against a real
# kes-server: each must render, and the player's page must show the place after the game's login
# code was traded for a session. KES_UPDATE_DOCS=1 keeps the screenshots in docs/.
# Usage: pages_in_browser.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build dir}
source=${2:?source dir}
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "no chromium: skipped"
  exit 77
fi
work=$(mktemp -d -t kes-pages-XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/server/kes-server" --port 0 --database "$work/scores.db" --hash-ops 1 --hash-memory 8 \
  2>"$work/server.log" &
server_pid=$!
for _ in $(seq 200); do
  grep -q 'listening on' "$work/server.log" && break
  sleep 0.05
done
port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/server.log" | grep -o '[0-9]*$')
base="http://127.0.0.1:$port"

export XDG_CONFIG_HOME="$work/config"
tool="$build/tools/kes-tool"
register() {  # USER SCORE: prints the login code
  "$tool" register --host "127.0.0.1:$port" --user "$1" --password password1 --score "$2" --speed 100 |
    sed -n 's/^login code: \([0-9a-f]*\)$/\1/p'
}
players=(lumo@kelvara.example fiddler@kelvara.example "o'neil@example.org" tenant7@example.org anna@example.org)
scores=(18450 12020 9870 9870 4410)
for i in "${!players[@]}"; do
  python3 -c 'import re, sys, urllib.parse, urllib.request
page = urllib.request.urlopen(sys.argv[1] + "/signup")
cookie = page.headers["Set-Cookie"].split(";")[0]
token = re.search(r"name=\"csrf\" value=\"([0-9a-f]+)\"", page.read().decode()).group(1)
form = urllib.parse.urlencode({"email": sys.argv[2], "password": "password1", "csrf": token}).encode()
urllib.request.urlopen(urllib.request.Request(sys.argv[1] + "/signup", form, {"Cookie": cookie}))' \
    "$base" "${players[$i]}" >/dev/null
  register "${players[$i]}" "${scores[$i]}" >/dev/null
done

flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
       --disable-sync --hide-scrollbars --window-size=1000,760)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
shot() {  # NAME URL
  "$browser" "${flags[@]}" --user-data-dir="$work/profile-$1" --screenshot="$work/$1.png" "$2" >/dev/null 2>&1
  [ -s "$work/$1.png" ] || { echo "no screenshot of $2"; exit 1; }
  if command -v identify >/dev/null; then
    colours=$(identify -format %k "$work/$1.png")
    [ "$colours" -gt 20 ] || { echo "$1: a blank page ($colours colours)"; exit 1; }
  fi
}
dom() {  # NAME URL
  "$browser" "${flags[@]}" --user-data-dir="$work/profile-dom-$1" --dump-dom "$2" 2>/dev/null
}

shot server-scores "$base/scores"
shot server-signup "$base/redirect.asp?gameid=23&button=new_user"
code=$(register anna@example.org 5120)
shot server-user "$base/user/default.asp?computerid=67452301-AB89-EFCD-0123-456789ABCDEF&gameid=23&loginname=anna@example.org&logincode=$code&showable=1"

list=$(dom list "$base/scores")
grep -q 'lumo@k' <<<"$list" || { echo "the list lacks its best player"; exit 1; }
grep -q "o&#39;neil@e\|o'neil@e" <<<"$list" || { echo "the list lacks an escaped name"; exit 1; }
grep -q '<form method="post" action="/signup">' <(dom signup "$base/redirect.asp?gameid=23&button=new_user") ||
  { echo "no sign-up form"; exit 1; }
code=$(register anna@example.org 5130)
mine=$(dom user "$base/user/default.asp?gameid=23&loginname=anna@example.org&logincode=$code")
grep -q 'Your place on the list: <b>5</b>' <<<"$mine" || { echo "the player's page shows no place:"; echo "$mine"; exit 1; }
grep -q "$code" "$work/server.log" && { echo "the login code reached the log"; exit 1; }

if [ "${KES_UPDATE_DOCS:-0}" = 1 ]; then
  cp "$work"/server-*.png "$source/docs/"
  echo "screenshots kept in $source/docs/"
fi
echo "list, sign-up and player's page rendered"
