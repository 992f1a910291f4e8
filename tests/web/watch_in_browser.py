"""The watch page in headless Chromium against a real kes-server: a recorded game plays to the
listed score, its frames are the native replayer's frame for frame, a damaged or missing
recording says so in the page, the list links exactly the games that have a recording, and a
server without the engine's files says the viewer is not installed. KES_UPDATE_DOCS=1 keeps the
screenshots in docs/.
Usage: watch_in_browser.py NATIVE_BUILD WEB_BUILD SOURCE_DIR   (exit 77: skipped)"""
import base64
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

native, web, source = sys.argv[1:4]
from web_test import check, engine_or_skip, failures  # noqa: E402

engine = engine_or_skip(web, "engine.wasm")
from chromium import Browser  # noqa: E402
from kes_server import Server  # noqa: E402


work = tempfile.mkdtemp(prefix="kes-web-test-")
tool = os.path.join(native, "tools", "kes-tool")


def record(seed, ticks):
    """A monkey game that reaches game over, its replay's summary and its frame digests."""
    path = os.path.join(work, f"game-{seed}.kesr")
    subprocess.run([tool, "sim", "--seed", str(seed), "--ticks", str(ticks), "--random-keys", "0.3",
                    "--record", path], check=True, stdout=subprocess.DEVNULL, timeout=120)
    lines = subprocess.run([tool, "replay", path, "--frames"], capture_output=True, text=True,
                           timeout=120).stdout.splitlines()
    frames = [json.loads(line) for line in lines[:-1]]
    summary = json.loads(lines[-1])
    assert summary["ok"] and summary["finished"], summary
    return path, summary, frames


server = Server(native, engine, os.path.join(work, "server"))
bare = None
try:
    game, summary, frames = record(7, 2511)
    players = {"viewer-good@example.org": (summary["score"], summary["playTime"], game),
               "viewer-other@example.org": (summary["score"] + 500, summary["playTime"], game),
               "viewer-none@example.org": (90, 20000, None),
               "viewer-broken@example.org": (summary["score"], summary["playTime"], game)}
    for email, (score, played, recording) in players.items():
        server.sign_up(email)
        out = server.register(email, score, played, recording)
        check("login code" in out or recording is None, f"{email} not registered: {out}")

    status, body = server.get("/scores")
    rows = re.findall(r"<tr>.*?</tr>", body.decode(), re.S)
    links = {}
    for row in rows:
        for email in players:
            if email.split("@")[0] in row:
                found = re.findall(r'href="/watch/(\d+)"', row)
                links[email] = found
    check(sorted(e for e, f in links.items() if f) ==
          sorted(e for e, p in players.items() if p[2]), f"watch links: {links}")
    check(all(len(f) <= 1 for f in links.values()), f"a row with more than one watch link: {links}")
    good = links["viewer-good@example.org"][0]
    other = links["viewer-other@example.org"][0]
    broken = links["viewer-broken@example.org"][0]

    # The stored recording of one game damaged where it lies, as a disk might.
    with sqlite3.connect(server.database) as db:
        db.execute("UPDATE recordings SET bytes = substr(bytes, 1, 40) || zeroblob(30) "
                   "WHERE registration_id = ?", (int(broken),))

    with Browser(1280, 800) as b:
        b.open(f"{server.base}/watch/{good}")
        b.wait("window.kesWatch && (kesWatch.ready || kesWatch.error)", 30)
        check(b.eval("kesWatch.error") is None, f"the good game: {b.eval('kesWatch.error')}")
        b.wait("kesWatch.checkedScore !== undefined", 60)
        check(b.eval("kesWatch.checkedScore") == summary["score"], "the checked score")
        check(b.eval("kesWatch.ticks") == summary["ticks"], "the checked ticks")
        check(b.eval("kesWatch.listedScore") == summary["score"], "the listed score on the page")

        # Frames at a few ticks, and once more after going back: a replay started again draws alike.
        level_change = next((lv["tick"] for lv in summary["levels"][:-1]), len(frames) // 2)
        for tick in [0, 1, 37, level_change, len(frames) - 1, 5]:
            shown = b.eval(f"kesWatch.seek({tick})")
            check(shown == frames[tick]["frame"], f"tick {tick}: {shown} in the page, {frames[tick]['frame']} native")

        # The canvas through the palette, pixel for pixel the picture of the simulator's frame that
        # the same seed and keys draw natively.
        picture = os.path.join(work, "frames")
        subprocess.run([tool, "sim", "--seed", "7", "--ticks", "600", "--random-keys", "0.3", "--frames", "500",
                        "--out", picture], check=True, stdout=subprocess.DEVNULL, timeout=60)
        png = base64.b64encode(open(os.path.join(picture, "frame-000500.png"), "rb").read()).decode()
        b.eval("kesWatch.seek(500)")
        differing = b.eval("""(async () => {
          const bytes = Uint8Array.from(atob('%s'), c => c.charCodeAt(0));
          const picture = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
          const scratch = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
          scratch.drawImage(picture, 0, 0);
          const want = scratch.getImageData(0, 0, picture.width, picture.height).data;
          const screen = document.getElementById('screen');
          if (screen.width !== picture.width || screen.height !== picture.height) return -1;
          const got = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
          let differing = 0;
          for (let i = 0; i < want.length; i += 4)
            if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) ++differing;
          return differing;
        })()""" % png)
        check(differing == 0, f"the canvas at tick 500: {differing} pixels differ from the native picture")

        b.eval("kesWatch.seek(1000)")
        b.screenshot(os.path.join(work, "web-watch.png"))
        b.size(390, 844, mobile=True)
        b.eval("window.dispatchEvent(new Event('resize'))")
        b.screenshot(os.path.join(work, "web-watch-phone.png"))
        b.size(1280, 800)

        # Sound: off until asked for (no effect reaches Web Audio), then the effects and the song.
        b.eval("kesWatch.seek(300)")
        b.eval("kesWatch.play(2)")
        b.wait("kesWatch.tick() > 360", 20)
        check(b.eval("kesWatch.heard().effects") == 0 and not b.eval("kesWatch.heard().song"),
              "heard before the sound was turned on")
        b.send("Runtime.evaluate", expression="document.getElementById('sound').click()", userGesture=True)
        b.wait("kesWatch.heard().song && kesWatch.heard().songPosition > 0.5", 30)
        b.wait("kesWatch.heard().effects > 0", 30)
        check(b.eval("kesWatch.heard().sounds") == 6, f"the effects given to Web Audio: {b.eval('kesWatch.heard()')}")
        b.send("Runtime.evaluate", expression="document.getElementById('sound').click()", userGesture=True)
        b.eval("kesWatch.pause()")

        # Played to its end at 8x: the end screen gives the final score and that it is the listed one.
        b.eval("kesWatch.seek(0)")
        b.send("Runtime.evaluate", expression="document.querySelector('input[name=speed][value=\"8\"]').click();"
               "document.getElementById('play').click()", userGesture=True)
        b.wait("kesWatch.ended", 60)
        check(b.eval("kesWatch.finalScore") == summary["score"], "the final score")
        end = b.eval("document.getElementById('message').textContent")
        check(f"Final score {summary['score']}, the same as the listed score" in end, f"the end screen: {end}")
        check(not b.console_errors(), f"exceptions: {b.console_errors()}")

        # A score the recording does not make: kept for review, and the end screen says it differs.
        b.open(f"{server.base}/watch/{other}")
        b.wait("kesWatch.ready || kesWatch.error", 30)
        b.eval("kesWatch.play(8)")
        b.wait("kesWatch.ended", 60)
        end = b.eval("document.getElementById('message').textContent")
        check(f"not the listed score of {summary['score'] + 500}" in end, f"the other score's end screen: {end}")

        # A damaged recording and a game without one: a message in the page, the canvas marked.
        for target, expected in [(broken, "This recording cannot be played: damaged recording"),
                                 ("999999", "No recording is kept for this game"),
                                 ("x'<b>", "No recording is kept for this game")]:
            b.open(f"{server.base}/watch/{target}")
            shown_message = "(document.querySelector('#message:not([hidden]), p.error') || {}).textContent"
            b.wait(shown_message, 30)
            shown = b.eval(shown_message)
            check(expected in shown, f"/watch/{target}: {shown}")
            check(b.eval("document.querySelector('b') === null"), f"/watch/{target}: markup from the address")

    # Without the engine's files the page says the viewer is not installed, and nothing fails.
    bare = Server(native, os.path.join(work, "no-engine"), os.path.join(work, "bare"))
    bare.sign_up("viewer-good@example.org")
    bare.register("viewer-good@example.org", summary["score"], summary["playTime"], game)
    status, body = bare.get("/scores")
    bare_id = re.search(r'href="/watch/(\d+)"', body.decode()).group(1)
    status, body = bare.get(f"/watch/{bare_id}")
    check(status == 200 and b"The game viewer is not installed on this server" in body,
          f"no engine: {status} {body[:300]}")
    check(bare.get("/engine/engine.js")[0] == 404, "no engine: its script is served")

    for name in ["web-watch.png", "web-watch-phone.png"]:
        shot = os.path.join(work, name)
        if shutil.which("identify"):
            colours = int(subprocess.run(["identify", "-format", "%k", shot], capture_output=True,
                                         text=True).stdout or 0)
            check(colours > 100, f"{name}: a blank page ({colours} colours)")
        if os.environ.get("KES_UPDATE_DOCS") == "1":
            shutil.copy(shot, os.path.join(source, "docs", name))
finally:
    server.close()
    if bare:
        bare.close()
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("kept", work)

sys.exit(1 if failures else 0)
