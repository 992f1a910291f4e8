#!/usr/bin/env bash
# The competition's pages and the publisher's desk in headless Chromium against a real kes-server,
# in English and Swedish at 1280 and 360 px: each renders, none scrolls sideways at 360 px, every
# table folds there with each cell labelled by its column's header, and axe-core (the version
# pinned in tests/server/browser-tools, installed from npm into the build tree once) finds no
# violation of serious or critical impact. An operator is made by
# the command line and works the desk through its forms. KES_UPDATE_DOCS=1 keeps screenshots in docs/.
# Usage: competition_in_browser.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build dir}
source=${2:?source dir}
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "no chromium: skipped"
  exit 77
fi
# axe-core from the lock file, checked against its recorded digest; kept in the build tree so
# later runs need no network.
tools="$build/tests/server/browser-tools"
axe="$tools/node_modules/axe-core/axe.min.js"
if [ ! -s "$axe" ]; then
  command -v npm >/dev/null 2>&1 || { echo "no npm for axe-core: skipped"; exit 77; }
  mkdir -p "$tools"
  cp "$source/tests/server/browser-tools/package.json" "$source/tests/server/browser-tools/package-lock.json" "$tools/"
  npm ci --prefix "$tools" --ignore-scripts --no-audit --no-fund >"$tools/npm.log" 2>&1 ||
    { cat "$tools/npm.log"; echo "FAIL: axe-core could not be installed from the lock file"; exit 1; }
fi
work=$(mktemp -d -t kes-compete-XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

printf 'desk-pass-1\n' | "$build/server/kes-server" operator add desk@kelvara.example --database "$work/scores.db" \
  --hash-ops 1 --hash-memory 8 >/dev/null
"$build/server/kes-server" --port 0 --database "$work/scores.db" --hash-ops 1 --hash-memory 8 \
  2>"$work/server.log" &
server_pid=$!
for _ in $(seq 200); do
  grep -q 'listening on' "$work/server.log" && break
  sleep 0.05
done
port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/server.log" | grep -o '[0-9]*$')
base="http://127.0.0.1:$port"

# The site's forms as a browser sends them, with a cookie jar per account; pages saved for the
# browser with their address as base, so that a page that needs a session can be shown.
python3 - "$base" "$work" "$build/tools/kes-tool" <<'PY'
import http.cookiejar, os, re, subprocess, sys, urllib.parse, urllib.request
base, work, tool = sys.argv[1:4]
def visitor():
    return urllib.request.build_opener(urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))
def post(a, page, action, fields):
    html = a.open(base + page).read().decode()
    fields["csrf"] = re.search(r'name="csrf" value="([0-9a-f]+)"', html).group(1)
    return a.open(urllib.request.Request(base + action, urllib.parse.urlencode(fields).encode())).read().decode()
def account(email, new=True):
    a = visitor()
    if new:
        post(a, "/signup", "/signup", {"email": email, "password": "password1"})
    post(a, "/user/default.asp", "/user/login", {"email": email, "password": "password1"})
    return a
desk = visitor()
post(desk, "/user/default.asp", "/user/login", {"email": "desk@kelvara.example", "password": "desk-pass-1"})
post(desk, "/desk", "/desk/competition", {"name": "Höstens tävling 2026", "first": "2026-08-23", "last": "2099-12-29",
     "zone": "Europe/Stockholm", "rules_en": "Register your best score.\nThe best sixth-grade class wins a school trip.",
     "rules_sv": "Registrera din bästa poäng.", "invited": "1"})
teacher = account("teacher@kelvara.example")
post(desk, "/desk", "/desk/informer", {"email": "teacher@kelvara.example"})
made = post(teacher, "/classes/mine", "/classes/mine", {"competition": "1", "school": "Ängby skola", "name": "6B", "grade": "6"})
code = re.search(r'<b class="code">([0-9A-F]+)</b>', made).group(1)
players = [("lumo@kelvara.example", 18450), ("fiddler@kelvara.example", 12020), ("o'neil@example.org", 9870),
           ("tenant7@example.org", 9870), ("anna@example.org", 4410)]
for email, score in players:
    a = account(email)
    post(a, "/user/default.asp?gameid=23", "/user/class", {"code": code})
    subprocess.run([tool, "register", "--host", base[7:], "--user", email, "--password", "password1",
                    "--score", str(score), "--speed", "100"], check=True, capture_output=True)
# A simulated game, its ticks exactly 40 ms apart, sent with its recording: it waits for review.
env = dict(os.environ, XDG_CONFIG_HOME=work + "/bot-config")
rec = work + "/bot.kesr"
subprocess.run([tool, "sim", "--ticks", "1616", "--random-keys", "0.3", "--record", rec], env=env, check=True,
               capture_output=True)
replayed = subprocess.run([tool, "replay", rec], capture_output=True, text=True, check=True).stdout
account("bot@example.org")
subprocess.run([tool, "register", "--host", base[7:], "--user", "bot@example.org", "--password", "password1",
                "--score", re.search(r'"score":(-?\d+)', replayed).group(1), "--game-time",
                re.search(r'"playTime":(\d+)', replayed).group(1), "--speed", "100", "--replay", rec],
               env=env, check=True, capture_output=True)
anna = account("anna@example.org", new=False)
standings = desk.open(base + "/desk/standings?competition=1").read().decode()
reg = re.findall(r'name="target" value="(\d+)"', standings)[-1]
post(desk, "/desk/standings?competition=1", "/desk/hide", {"what": "registration", "target": reg,
     "reason": "Registered twice from one machine", "competition": "1"})
def save(name, a, path):
    # Each page in both languages, chosen as a browser asks for Swedish.
    for suffix, language in [("", "en"), ("-sv", "sv-SE,sv;q=0.9")]:
        html = a.open(urllib.request.Request(base + path, headers={"Accept-Language": language})).read().decode()
        open(f"{work}/{name}{suffix}.html", "w").write(html.replace("<head>", f'<head><base href="{base}/">', 1))
save("server-desk", desk, "/desk")
save("server-desk-standings", desk, "/desk/standings?competition=1")
save("server-desk-review", desk, "/desk/review")
save("server-informer", teacher, "/classes/mine")
save("server-player", anna, "/user/default.asp?gameid=23")
for name, path in [("server-competition", "/scores"), ("server-classes", "/classes?competition=1"),
                   ("server-class", "/class?id=1"), ("server-competitions", "/competitions"), ("server-alltime", "/scores?all=1"),
                   ("server-signup-class", "/signup")]:
    save(name, visitor(), path)
csv = desk.open(base + "/desk/export.csv?competition=1").read()
open(f"{work}/standings.csv", "wb").write(csv)
PY

# The standings' CSV as a spreadsheet reads it: UTF-8 after its byte-order mark, RFC 4180 rows.
python3 - "$work/standings.csv" <<'PY'
import csv, io, sys
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"\xef\xbb\xbf"), "no byte-order mark"
rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
assert rows[0][:3] == ["place", "player", "score"], rows[0]
assert rows[1][1] == "lumo@kelvara.example" and rows[1][2] == "18450", rows[1]
assert rows[1][6] == "6B, Ängby skola", rows[1]
assert len(rows) == 5, rows  # one registration hidden
PY

flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
       --disable-sync --hide-scrollbars --allow-file-access-from-files)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
failed=0
for page in "$work"/server-*.html; do
  name=$(basename "$page" .html)
  # A copy that runs axe-core and measures itself, reporting both to the frame around it. The
  # frame sets the width: a headless window is never narrower than 500 px.
  probe="$work/$name-probe.html"
  {
    cat "$page"
    printf '<script>%s</script>' "$(cat "$axe")"
    cat <<'JS'
<script>
// On a phone every table folds: its header row hidden, each cell a line of its own that shows
// its column's header as its label.
function folds() {
  var found = [];
  if (innerWidth > 600) return found;
  document.querySelectorAll("table").forEach(function (t, n) {
    var name = "fold table " + (n + 1);
    var heads = Array.prototype.map.call(t.querySelectorAll("th"), function (h) { return h.textContent.trim(); });
    if (!t.classList.contains("fold") || getComputedStyle(t.querySelector("tr")).display !== "none")
      return found.push(name + " (" + heads.join(", ") + ") does not fold");
    t.querySelectorAll("tr").forEach(function (r) {
      Array.prototype.forEach.call(r.querySelectorAll("td"), function (c, i) {
        var before = getComputedStyle(c, "::before").content;
        if (c.dataset.label !== heads[i] || before === "none" || before === "normal")
          found.push(name + ": a cell of column " + heads[i] + " is labelled \"" + (c.dataset.label || "") + "\"");
        else if (getComputedStyle(c).display !== "block") found.push(name + ": a cell of " + heads[i] + " stays in its row");
      });
    });
  });
  return found.filter(function (line, i) { return found.indexOf(line) === i; });
}
axe.run(document, {resultTypes: ["violations"]}).then(function (r) {
  var bad = r.violations.filter(function (v) { return v.impact === "serious" || v.impact === "critical"; });
  parent.postMessage("scroll " + document.documentElement.scrollWidth + " " + window.innerWidth + "\n" +
    bad.map(function (v) { return "axe " + v.impact + " " + v.id + ": " + v.nodes.map(function (n) { return n.target.join(" "); }).join(", "); }).join("\n") +
    "\n" + folds().join("\n"), "*");
});
</script>
JS
  } >"$probe"
  for width in 1280 360; do
    frame="$work/$name-$width-frame.html"
    cat >"$frame" <<HTML
<!DOCTYPE html><html lang="en"><head><title>probe</title><style>body{margin:0}iframe{border:0;display:block}</style></head>
<body><iframe title="page" src="$name-probe.html" width="$width" height="1400"></iframe><script>
addEventListener("message", function (e) { var p = document.createElement("pre"); p.id = "probe"; p.textContent = e.data; document.body.appendChild(p); });
</script></body></html>
HTML
    out=$("$browser" "${flags[@]}" --window-size=$((width > 500 ? width : 500)),1400 --virtual-time-budget=20000 \
      --user-data-dir="$work/profile-$name-$width" --dump-dom "file://$frame" 2>/dev/null |
      sed -n '/<pre id="probe">/,/<\/pre>/p')
    read -r _ scroll inner < <(grep -o 'scroll [0-9]* [0-9]*' <<<"$out" || echo "scroll 0 0")
    if [ "$inner" != "$width" ]; then echo "$name at $width px: the probe did not run ($inner)"; failed=1; continue; fi
    if [ "$scroll" -gt "$inner" ]; then echo "$name at $width px scrolls sideways ($scroll > $inner)"; failed=1; fi
    if grep -q '^axe \|^fold ' <<<"$out"; then echo "$name at $width px:"; grep '^axe \|^fold ' <<<"$out" | sed 's|</pre>.*||'; failed=1; fi
  done
  "$browser" "${flags[@]}" --window-size=1280,900 --user-data-dir="$work/profile-shot-$name" \
    --screenshot="$work/$name-1280.png" "file://$page" >/dev/null 2>&1
  [ -s "$work/$name-1280.png" ] || { echo "no screenshot of $name"; failed=1; }
done
[ "$failed" = 0 ] || exit 1
grep -q 'Registered twice from one machine' "$work/server-player.html" || { echo "the player does not see why"; exit 1; }
grep -q 'Final standings\|Höstens tävling 2026' "$work/server-competition.html" || { echo "no competition on the list"; exit 1; }
grep -q '<html lang="sv">' "$work/server-desk-sv.html" && grep -q 'Händelselogg' "$work/server-desk-sv.html" ||
  { echo "the desk is not in Swedish"; exit 1; }
grep -q 'desk-pass-1' "$work/server.log" && { echo "a password reached the log"; exit 1; }
grep -q 'bot@example.org' "$work/server-desk-review.html" || { echo "the simulated game does not wait for review"; exit 1; }

if [ "${KES_UPDATE_DOCS:-0}" = 1 ]; then
  for name in server-competition server-classes server-desk server-desk-standings; do
    cp "$work/$name-1280.png" "$source/docs/$name.png"
  done
  # The phone's width: the page in a 360 px frame, cut to it.
  for name in server-competition server-desk-standings; do
    "$browser" "${flags[@]}" --window-size=500,1400 --user-data-dir="$work/profile-phone-$name" \
      --screenshot="$work/$name-phone.png" "file://$work/$name-360-frame.html" >/dev/null 2>&1
    convert "$work/$name-phone.png" -crop 360x1400+0+0 +repage "$source/docs/$name-phone.png"
  done
  echo "screenshots kept in $source/docs/"
fi
echo "competition pages and the desk rendered in both languages at 1280 and 360 px, folded, without serious accessibility faults"
