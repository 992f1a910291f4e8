"""A kes-server of the web tests' own on a free port, with a fresh database, and the players and
games they put on its list through kes-tool, as the game registers them."""
import os
import re
import subprocess
import tempfile
import time
import urllib.parse
import urllib.request

from chromium import stop


class Server:
    def __init__(self, build, engine_dir, work=None, args=()):
        self.build = build
        self.work = work or tempfile.mkdtemp(prefix="kes-web-")
        os.makedirs(self.work, exist_ok=True)
        self.database = os.path.join(self.work, "scores.db")
        log = open(os.path.join(self.work, "server.log"), "w")
        self.process = subprocess.Popen(
            [os.path.join(build, "server", "kes-server"), "--port", "0", "--database", self.database,
             "--hash-ops", "1", "--hash-memory", "8", "--web-engine", engine_dir, *args],
            stdout=subprocess.DEVNULL, stderr=log)
        deadline = time.time() + 20
        while True:
            found = re.search(r"listening on (http://127\.0\.0\.1:\d+)", open(log.name).read())
            if found:
                self.base = found.group(1)
                break
            if time.time() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError("kes-server did not start: " + open(log.name).read())
            time.sleep(0.05)
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.work, "config"))

    def get(self, path):
        try:
            with urllib.request.urlopen(self.base + path) as r:
                return r.status, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def sign_up(self, email):
        """Signs up through the form, with the token and cookie its page hands out."""
        page = urllib.request.urlopen(self.base + "/signup")
        cookie = page.headers["Set-Cookie"].split(";")[0]
        token = re.search(r'name="csrf" value="([0-9a-f]+)"', page.read().decode()).group(1)
        form = urllib.parse.urlencode({"email": email, "password": "password1", "csrf": token}).encode()
        urllib.request.urlopen(urllib.request.Request(self.base + "/signup", form, {"Cookie": cookie}))

    def register(self, email, score, game_time=0, recording=None):
        """Registers a score, with the game's recording when given; returns kes-tool's output."""
        args = [os.path.join(self.build, "tools", "kes-tool"), "register", "--host",
                self.base.removeprefix("http://"), "--user", email, "--password", "password1",
                "--score", str(score), "--game-time", str(game_time), "--speed", "100"]
        if recording:
            args += ["--replay", recording]
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=60).stdout

    def close(self):
        stop(self.process)
