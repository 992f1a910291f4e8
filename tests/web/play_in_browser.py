"""The game's page in headless Chromium against a real kes-server: the page loads with the
game's own menu, buttons and rules box; Space starts play and the arrow keys move Lumo without
scrolling the page; a game played with random keys reaches game over, and its recording replays
natively (kes-tool replay) to the same score and the same frames; registering the score answers
a server that does not answer, a wrong password and a signed-up account as the desktop game does,
and the list then shows the score verified; a reload keeps the settings.
Usage: play_in_browser.py NATIVE_BUILD WEB_BUILD SOURCE_DIR   (exit 77: skipped)"""
import base64
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

native, web, source = sys.argv[1:4]
from web_test import check, engine_or_skip, failures  # noqa: E402

engine = engine_or_skip(web, "play.js")
from chromium import Browser  # noqa: E402
from kes_server import Server  # noqa: E402


# DevTools key events: (key, code, windowsVirtualKeyCode).
KEYS = {"Left": ("ArrowLeft", "ArrowLeft", 37), "Up": ("ArrowUp", "ArrowUp", 38),
        "Right": ("ArrowRight", "ArrowRight", 39), "Down": ("ArrowDown", "ArrowDown", 40),
        "Space": (" ", "Space", 32), "Return": ("Enter", "Enter", 13)}
TITLE, PLAYING = 0, 2
EMAIL = "player@example.org"


def key(b, name, down):
    k, code, vk = KEYS[name]
    params = dict(type="keyDown" if down else "keyUp", key=k, code=code, windowsVirtualKeyCode=vk)
    if down and k == " ":
        params["text"] = " "
    b.send("Input.dispatchKeyEvent", **params)


def tap(b, name, hold=0.08):
    key(b, name, True)
    time.sleep(hold)
    key(b, name, False)


def click(b, selector):
    """A real click (a gesture) on the element's centre."""
    box = b.eval(f"(() => {{ const r = document.querySelector({json.dumps(selector)}).getBoundingClientRect();"
                 " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    for kind in ("mousePressed", "mouseReleased"):
        b.send("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left", clickCount=1)


def dialog_text(b):
    return b.eval("(() => { const d = [...document.querySelectorAll('dialog')].filter(d => d.open).pop();"
                  " return d ? d.textContent : ''; })()")


def click_in_dialog(b, caption):
    """A real click, as the player's: only that lets the page open a tab (a script's click() does not)."""
    x, y = b.eval("(() => { const d = [...document.querySelectorAll('dialog')].filter(d => d.open).pop();"
                  f" const r = [...d.querySelectorAll('button')].find(x => x.textContent === {json.dumps(caption)})"
                  ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    for kind in ("mousePressed", "mouseReleased"):
        b.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)


def open_play(b, server):
    b.open(f"{server.base}/play")
    b.wait("window.kesPlay && (kesPlay.ready || kesPlay.error)", 30)
    check(b.eval("kesPlay.error") is None, f"the page: {b.eval('kesPlay.error')}")


def labels(b):
    return b.eval("kesPlay.labels()")


work = tempfile.mkdtemp(prefix="kes-play-test-")
tool = os.path.join(native, "tools", "kes-tool")
# Only the web build itself counts as released: its score must carry engine.wasm's checksum and
# length to reach the list.
stamp = json.load(open(os.path.join(engine, "build.json")))
server = Server(native, engine, os.path.join(work, "server"),
                ["--released-builds", f"{stamp['crc']}:{stamp['length']}"])
try:
    server.sign_up(EMAIL)
    with Browser(1280, 600) as b:
        open_play(b, server)
        # The first start shows the rules, as the desktop game does; the page is the game's.
        b.wait("kesPlay.dialog === 'info'", 10)
        rules = dialog_text(b)
        shown = labels(b)
        check(shown["lang"] == "en", f"the first language follows the browser's: {shown['lang']}")
        captions = [x["text"] for x in shown["buttons"] if x["id"]]
        check(len(captions) == 6 and all(c and "[" not in c for c in captions), f"the buttons: {captions}")
        on_page = b.eval("[...document.querySelectorAll('#buttons button')].map(x => x.textContent)")
        check(on_page == captions + [""], f"the seven buttons on the page, the filler last: {on_page}")
        items = {i["id"]: i["text"] for m in shown["menus"] for i in m["items"]}
        for wanted in (40001, 40028, 40040, 40002, 40004, 40006, 40007, 40031, 40009, 40010, 40032, 40033,
                       40034, 40035, 40041, 40042, 40043, 40044, 40025, 40026):
            check(wanted in items and "[" not in items[wanted], f"menu command {wanted}: {items.get(wanted)}")
        check(len(rules) > 200, f"the rules box: {rules[:100]}")
        click_in_dialog(b, "OK")
        b.wait("!kesPlay.dialog", 5)
        # Played in Swedish: the quiz's pictures follow the game's language, which a recording does
        # not carry, and the native replay shows the Swedish quiz.
        click(b, "#menubar .menu:last-child .top")
        click(b, "#menubar .menu:last-child [data-command='40026']")
        swedish = b.eval("[...document.querySelectorAll('#buttons button:not(.filler)')].map(x => x.textContent)")
        check(labels(b)["lang"] == "sv" and swedish != captions, f"the buttons in Swedish: {swedish}")
        marks = b.eval("['40025', '40026'].map(id => document.querySelector(`[data-command='${id}']`)"
                       ".getAttribute('aria-checked'))")
        check(marks == ["false", "true"], f"the language's check marks: {marks}")

        # Space starts play; the arrows move Lumo; neither scrolls the page.
        b.wait(f"kesPlay.gameState() === {TITLE}", 5)
        b.eval("document.body.style.minHeight = '3000px'")
        b.eval("document.getElementById('screen').focus({preventScroll: true})")
        tap(b, "Space")
        b.wait(f"kesPlay.gameState() === {PLAYING}", 10)
        time.sleep(1.5)  # the level's opening
        b.screenshot(os.path.join(work, "web-play.png"))
        before = b.eval("kesPlay.digest()")
        for name in ("Left", "Left", "Up", "Right", "Down"):
            tap(b, name, 0.15)
        time.sleep(0.3)
        check(b.eval("kesPlay.digest()") != before, "the frame did not change with the arrows")
        check(b.eval("window.scrollY") == 0, f"the page scrolled: {b.eval('window.scrollY')}")
        # The first key was the gesture that opens the sound: the six effects and the song.
        b.wait("kesPlay.heard().sounds === 6 && kesPlay.heard().song", 30)

        # Played with random keys to game over; the frames shown on the way are sampled. A game that
        # ends without points asks nothing: Space starts the next one.
        rng = random.Random(11)
        deadline = time.time() + 300
        for game in range(4):
            seen = {}
            while not b.eval("kesPlay.gameOver()") and time.time() < deadline:
                name = rng.choice(["Left", "Right", "Up", "Down", "Space", "Left", "Right"])
                key(b, name, True)
                time.sleep(rng.uniform(0.02, 0.2))
                key(b, name, False)
                tick, digest = b.eval("[kesPlay.recordedTicks(), kesPlay.digest()]")
                seen[tick] = digest
            score = b.eval("kesPlay.score()")
            print(f"game {game + 1}: {score} points")
            if score > 0 or time.time() > deadline:
                break
            while b.eval(f"kesPlay.gameState() !== {PLAYING}") and time.time() < deadline:
                tap(b, "Space")
                time.sleep(0.3)
        check(b.eval("kesPlay.gameOver()"), "no game over within 5 minutes")
        check(score > 0 and b.eval("kesPlay.best()") == score, f"the final score {score}, best {b.eval('kesPlay.best()')}")
        b.wait("kesPlay.dialog === 'query'", 10)
        check(str(score) in dialog_text(b), f"the register question: {dialog_text(b)}")

        # The recording made in the browser replays natively to the same score and frames.
        recording = os.path.join(work, "browser.kesr")
        with open(recording, "wb") as f:
            f.write(base64.b64decode(b.eval("kesPlay.lastRecording()")))
        lines = subprocess.run([tool, "replay", recording, "--frames"], capture_output=True, text=True,
                               timeout=120).stdout.splitlines()
        summary = json.loads(lines[-1])
        frames = [json.loads(line)["frame"] for line in lines[:-1]]
        check(summary["ok"] and summary["finished"], f"the native replay: {summary}")
        check(summary["score"] == score, f"native score {summary['score']}, in the page {score}")
        sampled = [(t, d) for t, d in seen.items() if 0 < t <= len(frames)]
        wrong = [(t, d, frames[t - 1]) for t, d in sampled if frames[t - 1] != d]
        check(len(sampled) > 100 and not wrong, f"frames: {len(sampled)} sampled, differing {wrong[:3]}")
        check(summary["shortestTickGap"] < summary["longestTickGap"],
              f"ticks without jitter: {summary['shortestTickGap']} to {summary['longestTickGap']} ms")

        # Registering: Yes opens the login; the user name is the last login (none yet).
        b.eval("document.querySelector('dialog[open] button').click()")
        b.wait("kesPlay.dialog === 'login'", 5)

        def attempt(password, count):
            b.eval(f"document.getElementById('login-user').value = {json.dumps(EMAIL)};"
                   f"document.getElementById('login-password').value = {json.dumps(password)};"
                   "document.getElementById('login-ok').click()")
            b.wait(f"kesPlay.registrations.length === {count}", 60)
            return b.eval(f"kesPlay.registrations[{count - 1}]")

        # A server that does not answer: the post is held by the browser and never answered.
        b.send("Fetch.enable", patterns=[{"urlPattern": "*r0005.asp*"}])
        b.eval("kesPlay.timeoutMs = 3000")
        started = time.time()
        got = attempt("password1", 1)
        waited = time.time() - started
        b.send("Fetch.disable")
        check(got["code"] == 12028 and got["error"], f"no answer: {got}")
        check(waited < 10, f"no answer: the error after {waited:.1f} s")
        error_line = b.eval("document.getElementById('login-error').textContent")
        check(error_line == got["error"], f"no answer's line: {error_line}")
        tick = b.eval("kesPlay.tick()")
        check(b.eval("kesPlay.dialog") == "login", "the page stays in the login after no answer")
        b.eval("kesPlay.timeoutMs = 90000")

        got = attempt("wrong-password", 2)
        check(got["code"] == 3 and got["error"], f"a wrong password: {got}")
        check(any("getpass" in u for u in b.eval("kesPlay.opened")), f"the password page: {b.eval('kesPlay.opened')}")

        got = attempt("password1", 3)
        check(got["code"] == 0 and got.get("proof") == 200, f"the signed-up account: {got}")
        b.wait("document.querySelectorAll('dialog[open]').length === 2", 10)
        click_in_dialog(b, "OK")
        b.wait("!kesPlay.dialog", 10)
        page = b.eval("kesPlay.opened").pop()
        check("/user/default.asp?" in page and "logincode=" in page and "password" not in page,
              f"the player's page: {page}")
        check(b.eval("kesPlay.best()") == 0, "the best score after it was recorded")
        # The player's page took the front: the game's tab, hidden, paused and stays paused when
        # it is back, until the player goes on. A loaded machine may open the new tab late.
        try:
            b.wait("document.hidden && kesPlay.paused()", 20)
        except TimeoutError:
            check(False, f"a hidden tab did not pause (hidden: {b.eval('document.hidden')})")
        b.send("Page.bringToFront")
        b.wait("!document.hidden", 5)
        check(b.eval("kesPlay.paused()"), "the game went on by itself when its tab came back")
        b.send("Input.dispatchKeyEvent", type="keyDown", key="p", code="KeyP", windowsVirtualKeyCode=80, text="p")
        b.send("Input.dispatchKeyEvent", type="keyUp", key="p", code="KeyP", windowsVirtualKeyCode=80)
        time.sleep(0.3)
        check(not b.eval("kesPlay.paused()") and b.eval("kesPlay.tick()") > tick, "P did not go on")

        # The list shows the score, verified.
        status, body = server.get("/scores")
        rows = [r for r in re.findall(r"<tr>.*?</tr>", body.decode(), re.S) if "player" in r]
        check(rows and str(score) in rows[0] and "&#10003;" in rows[0], f"the list: {rows}")

        # Send the game: a bad address is refused, a good one opens the service in a new tab.
        b.eval("kesPlay.command(40031)")
        b.wait("kesPlay.dialog === 'send'", 5)
        b.eval("document.getElementById('send-recipient').value = 'nobody';"
               "[...document.querySelector('dialog[open]').querySelectorAll('button')][0].click()")
        check(b.eval("document.querySelector('dialog[open] .error-line').textContent") != "", "a bad address")
        b.eval("document.getElementById('send-recipient').value = 'friend@example.org';"
               "[...document.querySelector('dialog[open]').querySelectorAll('button')][0].click()")
        b.wait("document.querySelectorAll('dialog[open]').length === 2", 5)
        check("/sendgamefromgame.asp?" in b.eval("kesPlay.opened").pop(), "the send-game address")
        b.eval("[...document.querySelectorAll('dialog[open]')].pop().querySelectorAll('button')[1].click()")
        b.wait("!kesPlay.dialog", 5)

        # Settings: English again and a softer song, kept over a reload with the play time and login.
        b.eval("kesPlay.command(40025); kesPlay.command(40042)")
        time_before = b.eval("Number(localStorage.getItem('kelvara-energy-saver.time'))")
        b.send("Page.bringToFront")
        open_play(b, server)
        time.sleep(0.5)
        shown = labels(b)
        check(shown["lang"] == "en", f"the language after a reload: {shown['lang']}")
        check("90 %" in shown["music"], f"the music volume after a reload: {shown['music']}")
        check(b.eval("kesPlay.dialog") is None, "the rules shown again after a reload")
        check(time_before > 20000, f"the play time kept: {time_before}")
        check(b.eval("localStorage.getItem('kelvara-energy-saver.lastLogin')") == EMAIL, "the last login")
        english = b.eval("[...document.querySelectorAll('#buttons button:not(.filler)')].map(x => x.textContent)")
        check(english == captions, f"the buttons in English again: {english}")
        # A gamepad's A is Space: it starts play from the title.
        b.wait(f"kesPlay.gameState() === {TITLE}", 5)
        b.eval("""(() => { const pad = {connected: true, buttons: Array.from({length: 17}, () => ({pressed: false}))};
                   window.kesPad = pad; navigator.getGamepads = () => [pad]; })()""")
        b.eval("kesPad.buttons[0].pressed = true")
        time.sleep(0.2)
        b.eval("kesPad.buttons[0].pressed = false")
        b.wait(f"kesPlay.gameState() === {PLAYING}", 10)
        check(not b.console_errors(), f"exceptions: {b.console_errors()}")
    if os.environ.get("KES_UPDATE_DOCS") == "1":
        shutil.copy(os.path.join(work, "web-play.png"), os.path.join(source, "docs", "web-play.png"))
finally:
    server.close()
    shutil.rmtree(work, ignore_errors=True)

if failures:
    sys.exit(f"{len(failures)} failed")
print("ok")
