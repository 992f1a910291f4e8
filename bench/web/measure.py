"""The web edition's figures: the transfer size of the watch page with the engine (gzip, with and
without the song), the time from navigation to the first frame in headless Chromium with a warm
cache, and the tab's processor time while a game plays at 1x and at 8x, with the frames it drew.
Usage: measure.py NATIVE_BUILD WEB_BUILD [RUNS]   (prints one JSON object)"""
import gzip
import json
import os
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "web"))
from chromium import Browser  # noqa: E402
from kes_server import Server  # noqa: E402

native, web = sys.argv[1:3]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
engine = os.path.join(web, "engine")
work = tempfile.mkdtemp(prefix="kes-web-bench-")


def gzipped(data):
    return len(gzip.compress(data, 9))


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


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

            def sample():
                m = {x["name"]: x["value"] for x in b.send("Performance.getMetrics")["metrics"]}
                return time.time(), m["TaskDuration"], b.eval("kesWatch.draws")

            t0, cpu0, draws0 = sample()
            time.sleep(seconds)
            t1, cpu1, draws1 = sample()
            return {"cpu_percent": round(100 * (cpu1 - cpu0) / (t1 - t0), 1),
                    "frames_per_second": round((draws1 - draws0) / (t1 - t0), 1)}

        at1 = play(1)
        at8 = play(8, 6)
finally:
    server.close()

print(json.dumps({"gzip_bytes": sizes, "page_with_engine_gzip_bytes": without_song,
                  "page_with_engine_plain_bytes": raw, "song_bytes": song,
                  "first_frame_ms_warm": {"median": round(median(first), 1), "min": round(min(first), 1),
                                          "max": round(max(first), 1), "runs": runs},
                  "tab_at_1x": at1, "tab_at_8x": at8}, indent=1))
