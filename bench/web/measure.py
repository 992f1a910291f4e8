"""The web edition's figures: the transfer size of the watch page with the engine (gzip, with and
without the song), the time from navigation to the first frame in headless Chromium with a warm
cache, and the tab's processor time while a game plays at 1x and at 8x, with the frames it drew.
With --play, the same for the game's page (/play): its size, its first frame, and the tab's
processor time on the title and while a game is played with random keys.
Usage: measure.py NATIVE_BUILD WEB_BUILD [RUNS] [--play]   (prints one JSON object)"""
import atexit
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "web"))
from chromium import Browser  # noqa: E402
from kes_server import Server  # noqa: E402

args = [a for a in sys.argv[1:] if a != "--play"]
play_mode = "--play" in sys.argv[1:]
native, web = args[0:2]
runs = int(args[2]) if len(args) > 2 else 5
engine = os.path.join(web, "engine")
work = tempfile.mkdtemp(prefix="kes-web-bench-")
atexit.register(shutil.rmtree, work, True)


def gzipped(data):
    return len(gzip.compress(data, 9))


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def cpu_sampler(b, counter):
    def sample():
        m = {x["name"]: x["value"] for x in b.send("Performance.getMetrics")["metrics"]}
        return time.time(), m["TaskDuration"], b.eval(counter)
    return sample


def measured(sample, seconds, during=None):
    """The tab's main thread over `seconds`, as a share of one core, and the frames it drew."""
    t0, cpu0, draws0 = sample()
    end = time.time() + seconds
    while time.time() < end:
        if during:
            during()
        else:
            time.sleep(0.1)
    t1, cpu1, draws1 = sample()
    return {"cpu_percent": round(100 * (cpu1 - cpu0) / (t1 - t0), 1),
            "frames_per_second": round((draws1 - draws0) / (t1 - t0), 1)}


def measure_play():
    import random
    server = Server(native, engine, os.path.join(work, "play-server"))
    try:
        _, page = server.get("/play")
        names = ["engine.js", "engine.wasm", "play.js", "play.css", "build.json"]
        sizes = {name: gzipped(open(os.path.join(engine, name), "rb").read()) for name in names}
        sizes["page"] = gzipped(page)
        raw = sum(os.path.getsize(os.path.join(engine, n)) for n in names) + len(page)
        with Browser(1280, 800) as b:
            b.send("Performance.enable")
            first = []
            b.open(server.base + "/play")  # fills the cache
            b.wait("kesPlay.ready", 30)
            for _ in range(runs):
                b.open(server.base + "/play")
                b.wait("kesPlay.ready", 30)
                first.append(b.eval("kesPlay.firstFrameAt"))
            b.eval("document.querySelector('dialog[open] button') && document.querySelector('dialog[open] button').click()")
            sample = cpu_sampler(b, "kesPlay.draws")
            time.sleep(1)
            title = measured(sample, 6)
            rng = random.Random(3)

            def monkey():
                k = rng.choice([("ArrowLeft", 37), ("ArrowRight", 39), ("ArrowUp", 38), ("ArrowDown", 40)])
                for kind in ("keyDown", "keyUp"):
                    b.send("Input.dispatchKeyEvent", type=kind, key=k[0], code=k[0], windowsVirtualKeyCode=k[1])
                    time.sleep(0.1)

            b.send("Input.dispatchKeyEvent", type="keyDown", key=" ", code="Space", windowsVirtualKeyCode=32, text=" ")
            b.send("Input.dispatchKeyEvent", type="keyUp", key=" ", code="Space", windowsVirtualKeyCode=32)
            time.sleep(2)
            playing = measured(sample, 10, monkey)
    finally:
        server.close()
    print(json.dumps({"gzip_bytes": sizes, "page_with_engine_gzip_bytes": sum(sizes.values()),
                      "page_with_engine_plain_bytes": raw,
                      "first_frame_ms_warm": {"median": round(median(first), 1), "min": round(min(first), 1),
                                              "max": round(max(first), 1), "runs": runs},
                      "tab_on_title": title, "tab_playing": playing}, indent=1))


if play_mode:
    measure_play()
    sys.exit(0)

tool = os.path.join(native, "tools", "kes-tool")
game = os.path.join(work, "game.kesr")
subprocess.run([tool, "sim", "--seed", "7", "--ticks", "2511", "--random-keys", "0.3", "--record", game],
               check=True, stdout=subprocess.DEVNULL)
summary = json.loads(subprocess.run([tool, "replay", game], capture_output=True, text=True).stdout)

server = Server(native, engine, os.path.join(work, "server"))
try:
    server.sign_up("bench@example.org")
    server.register("bench@example.org", summary["score"], summary["playTime"], game)
    _, listing = server.get("/scores")
    watch = "/watch/" + listing.decode().split('href="/watch/')[1].split('"')[0]
    _, page = server.get(watch)
    sizes = {name: gzipped(open(os.path.join(engine, name), "rb").read())
             for name in ["engine.js", "engine.wasm", "watch.js", "watch.css"]}
    sizes["page"] = gzipped(page)
    # Already deflated: sent as it is.
    sizes["recording"] = os.path.getsize(game)
    without_song = sum(sizes.values())
    raw = sum(os.path.getsize(os.path.join(engine, n)) for n in ["engine.js", "engine.wasm", "watch.js", "watch.css"])
    raw += len(page) + os.path.getsize(game)
    song = os.path.getsize(os.path.join(engine, "song.ogg")) if os.path.exists(
        os.path.join(engine, "song.ogg")) else 0

    with Browser(1280, 800) as b:
        b.send("Performance.enable")
        first = []
        b.open(server.base + watch)  # fills the cache
        b.wait("kesWatch.ready", 30)
        for _ in range(runs):
            b.open(server.base + watch)
            b.wait("kesWatch.ready", 30)
            first.append(b.eval("kesWatch.firstFrameAt"))

        def play(speed, seconds=8):
            b.open(server.base + watch)
            b.wait("kesWatch.ready && kesWatch.checkedScore !== undefined", 30)
            b.eval(f"kesWatch.play({speed})")
            time.sleep(1)
            return measured(cpu_sampler(b, "kesWatch.draws"), seconds)

        at1 = play(1)
        at8 = play(8, 6)
finally:
    server.close()

print(json.dumps({"gzip_bytes": sizes, "page_with_engine_gzip_bytes": without_song,
                  "page_with_engine_plain_bytes": raw, "song_bytes": song,
                  "first_frame_ms_warm": {"median": round(median(first), 1), "min": round(min(first), 1),
                                          "max": round(max(first), 1), "runs": runs},
                  "tab_at_1x": at1, "tab_at_8x": at8}, indent=1))
