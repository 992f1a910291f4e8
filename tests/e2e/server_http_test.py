#!/usr/bin/env python3
"""kes-server's HTTP layer from outside, as the internet meets it, over loopback.

    server_http_test.py CASE KES_SERVER [KES_TOOL]

CASE is one of: limits (bodies, headers, pipelining, Range, connection limits, deadlines, and the
same over TLS), load (thousands of slow and idle connections, registrations at the real hash
cost), stops (SIGTERM and SIGINT at random points of the start), proxy (through a real nginx
ending TLS in front of the server). Every case starts its own servers on free ports and ends
them; exit status 77 means skipped.
"""
import http.client
import os
import random
import re
import resource
import select
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

QUICK_HASH = ["--hash-ops", "1", "--hash-memory", "8"]
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


class Server:
    """kes-server on a free loopback port, its standard error in a file."""

    def __init__(self, binary, folder, args, name="server"):
        self.log_path = os.path.join(folder, name + ".log")
        self.log_file = open(self.log_path, "w")
        cmd = [binary, "--port", "0", "--database", os.path.join(folder, name + ".db")] + args
        self.process = subprocess.Popen(cmd, stderr=self.log_file, stdout=subprocess.DEVNULL)
        self.port = 0
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and self.process.poll() is None:
            m = re.search(r"listening on https?://[^:]+:(\d+) ", self.log())
            if m:
                self.port = int(m.group(1))
                break
            time.sleep(0.01)
        if not self.port:
            raise RuntimeError("kes-server did not start:\n" + self.log())

    def log(self):
        with open(self.log_path) as f:
            return f.read()

    def status(self, field):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1]) * 1024
        return 0

    def reset_peak(self):
        """Sets the peak resident size back to the current one."""
        with open("/proc/%d/clear_refs" % self.process.pid, "w") as f:
            f.write("5")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log_file.close()
        return self.process.returncode


def connect(port, source="127.0.0.1", timeout=10):
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout, source_address=(source, 0))
    return s


def read_answer(s, carry=None):
    """One answer's status, headers (lower-case names) and body, read up to its Content-Length.
    Bytes read beyond it stay in `carry` (a bytearray) for the next answer."""
    data = carry if carry is not None else bytearray()
    while b"\r\n\r\n" not in data:
        try:
            got = s.recv(65536)
        except OSError:
            got = b""
        if not got:
            return None, {}, bytes(data)
        data += got
    end = data.index(b"\r\n\r\n")
    lines = bytes(data[:end]).decode("latin-1").split("\r\n")
    del data[:end + 4]
    status = int(lines[0].split()[1])
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    length = int(headers.get("content-length", "0"))
    while len(data) < length:
        got = s.recv(65536)
        if not got:
            break
        data += got
    body = bytes(data[:length])
    del data[:length]
    return status, headers, body


def exchange(port, request, source="127.0.0.1"):
    with connect(port, source) as s:
        s.sendall(request)
        return read_answer(s)


def post_form(port, path, body, source="127.0.0.1", headers=""):
    return exchange(port, ("POST %s HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                           "Content-Length: %d\r\n%s\r\n" % (path, len(body), headers)).encode() + body, source)


def form_page(path):
    """The page that shows the site form posted to `path`."""
    return "/user/default.asp" if path == "/user/login" else path


def token_of(set_cookie, page):
    """The Cookie header value and the form token a browser would send back for a site form."""
    m = re.search(rb'name="csrf" value="([0-9a-f]+)"', page)
    return set_cookie.split(";")[0], (m.group(1).decode() if m else "")


def post_site_form(port, path, body, source="127.0.0.1", headers=""):
    """A form of the site posted as a browser posts it: its page fetched first, for the form
    cookie and the token the page puts in the form."""
    _, shown, page = get(port, form_page(path), source)
    cookie, token = token_of(shown.get("set-cookie", ""), page)
    return post_form(port, path, body + b"&csrf=" + token.encode(), source,
                     headers + ("Cookie: %s\r\n" % cookie if cookie else ""))


def get(port, path, source="127.0.0.1", headers=""):
    return exchange(port, ("GET %s HTTP/1.1\r\nHost: x\r\n%s\r\n" % (path, headers)).encode(), source)


def closed_unanswered(s, within):
    """True when the server closes `s` within `within` seconds without a byte of answer."""
    s.settimeout(within)
    try:
        return s.recv(1) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def stream_body_until_answer(s, head, chunks, limit_bytes):
    """Sends `head`, then `chunks` until the server answers or `limit_bytes` went out."""
    s.sendall(head)
    sent = 0
    carry = bytearray()
    while sent < limit_bytes and not carry:
        readable, _, _ = select.select([s], [], [], 0)
        if readable:
            # Over TLS a readable socket may hold records that are no answer (session tickets).
            s.setblocking(False)
            try:
                got = s.recv(65536)
                if not got:
                    break
                carry += got
            except (ssl.SSLWantReadError, BlockingIOError):
                pass
            except OSError:
                break
            s.setblocking(True)
            if carry:
                break
        try:
            s.sendall(chunks)
        except OSError:  # closed after its answer, which is read below
            break
        sent += len(chunks)
    s.setblocking(True)
    s.settimeout(10)
    return read_answer(s, carry), sent


def chunked(size, count):
    one = ("%x\r\n" % size).encode() + b"A" * size + b"\r\n"
    return one * count


# --- limits ---------------------------------------------------------------------------------------


def case_limits(binary, folder):
    server = Server(binary, folder, QUICK_HASH + ["--request-timeout", "2", "--read-timeout", "1"])
    port = server.port
    for _ in range(20):
        get(port, "/")
    mib = 1 << 20

    # Bodies: refused as soon as the chunks so far pass the route's limit, with nothing held beyond
    # it (16 KiB for a form, 4 MiB for a recording; the bounds leave the allocator's slack, as
    # under AddressSanitizer, and stay far below the 100 MiB sent).
    for path, content_type, growth in (("/r0005.asp", "application/x-www-form-urlencoded", 2 * mib),
                                       ("/replay.asp?logincode=00", "application/octet-stream", 16 * mib)):
        server.reset_peak()
        before = server.status("VmRSS")
        with connect(port) as s:
            head = ("POST %s HTTP/1.1\r\nHost: x\r\nContent-Type: %s\r\nTransfer-Encoding: chunked\r\n\r\n" %
                    (path, content_type)).encode()
            (status, _, _), sent = stream_body_until_answer(s, head, chunked(4096, 16), 100 * mib)
        peak = server.status("VmHWM")
        check(status == 413, "a chunked body past the limit of %s gets 413 (got %s after %d KiB)" %
              (path, status, sent // 1024))
        check(peak - before < growth, "the server's memory stays flat: peak %.1f MB over %.1f MB" %
              ((peak - before) / mib, before / mib))
    status, _, _ = exchange(port, b"POST /r0005.asp HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n")
    check(status == 413, "a Content-Length past the limit gets 413 before the body")
    status, _, body = exchange(port, b"POST /replay.asp HTTP/1.1\r\nHost: x\r\nContent-Length: 20000\r\n\r\n" +
                               b"x" * 20000)
    check(status == 413, "the old form type on the recording route keeps the form limit")
    status, _, body = exchange(port, b"POST /replay.asp HTTP/1.1\r\nHost: x\r\nContent-Type: application/"
                               b"octet-stream\r\nContent-Length: 20000\r\n\r\n" + b"x" * 20000)
    check(status == 400, "a raw body on the recording route is read up to its own limit (got %s)" % status)

    # Headers: 16 KB and 100 fields; the request line counts.
    for what, request in (("2000 header lines", b"GET / HTTP/1.1\r\n" + b"X-Filler: 0123456789\r\n" * 2000),
                          ("101 header fields", b"GET / HTTP/1.1\r\n" + b"X: 1\r\n" * 101),
                          ("a 20 KB request line", b"GET /" + b"a" * 20000 + b" HTTP/1.1\r\n")):
        status, _, _ = exchange(port, request + b"\r\n")
        check(status == 431, what + " get 431 (got %s)" % status)
    status, _, _ = exchange(port, b"GET / HTTP/1.1\r\n" + b"X: 1\r\n" * 99 + b"\r\n")
    check(status == 200, "100 header fields are fine")
    status, _, _ = exchange(port, b"NONSENSE\r\n\r\n")
    check(status == 400, "a malformed request gets 400")

    # Pipelined requests: every one answered, in order.
    paths = [("/style.css", 200), ("/no-such-page", 404), ("/redirect.asp?gameid=23&button=new_user", 302)]
    sent = [paths[i % 3] for i in range(150)]
    with connect(port) as s:
        s.sendall(b"".join(("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % p).encode() for p, _ in sent))
        carry = bytearray()
        got = [read_answer(s, carry)[0] for _ in sent]
    check(got == [code for _, code in sent], "150 pipelined requests are answered, in order")

    # Range is not served: the whole answer, once.
    _, _, whole = get(port, "/style.css")
    ranges = ",".join("%d-%d" % (i, i) for i in range(1000))
    status, headers, body = get(port, "/style.css", headers="Range: bytes=%s\r\n" % ranges)
    check(status == 200 and body == whole and "multipart" not in headers.get("content-type", ""),
          "a Range header is ignored")

    # Deadlines: one for the whole request from its first byte, one for an idle connection.
    with connect(port) as s:
        start = time.monotonic()
        try:
            for byte in b"GET / HTTP/1.1\r\nHost: x\r\n":
                s.sendall(bytes([byte]))
                time.sleep(0.1)
        except (BrokenPipeError, ConnectionResetError):
            pass
        status, _, _ = read_answer(s)
        waited = time.monotonic() - start
    check(status == 408 and waited < 4, "a request trickled byte by byte gets 408 at its deadline (%.1f s)" % waited)
    with connect(port) as s:
        s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
        read_answer(s)
        check(closed_unanswered(s, 4), "an idle kept-alive connection is closed")
    server.stop()

    # Connections: N in all, M per client address; past either, closed before anything is read.
    server = Server(binary, folder, QUICK_HASH + ["--max-connections", "25", "--max-connections-per-address", "10"],
                    "counted")
    port = server.port
    held = [connect(port) for _ in range(10)]
    check(closed_unanswered(connect(port), 3), "the 11th connection from one address is closed")
    status, _, _ = get(port, "/", source="127.0.0.2")
    check(status == 200, "another address is still served")
    held += [connect(port, "127.0.0.%d" % (2 + i // 10)) for i in range(15)]
    check(closed_unanswered(connect(port, "127.0.0.9"), 3), "past max-connections a connection is closed")
    for s in held[:5]:
        s.close()
    time.sleep(0.2)
    status, _, _ = get(port, "/", source="127.0.0.9")
    check(status == 200, "a freed place is taken again")
    for s in held:
        s.close()
    server.stop()

    # The same over TLS, handshakes under the request deadline.
    cert, key = certificate(folder, "tls")
    if not cert:
        return
    server = Server(binary, folder, QUICK_HASH + ["--tls-cert", cert, "--tls-key", key, "--request-timeout", "2"],
                    "tls")
    port = server.port
    context = ssl.create_default_context(cafile=cert)
    with connect(port) as raw:
        raw.sendall(b"\x16\x03\x01")
        start = time.monotonic()
        check(closed_unanswered(raw, 5) and time.monotonic() - start < 4, "a stalled TLS handshake is dropped")

    def tls_exchange(request, body_chunks=None):
        with context.wrap_socket(connect(port), server_hostname="127.0.0.1") as s:
            if body_chunks is None:
                s.sendall(request)
                return read_answer(s)
            return stream_body_until_answer(s, request, body_chunks, 100 * mib)[0]

    status, headers, _ = tls_exchange(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
    check(status == 200 and "max-age" in headers.get("strict-transport-security", ""), "HTTPS carries HSTS")
    status, _, _ = tls_exchange(b"GET / HTTP/1.1\r\n" + b"X-Filler: 0123456789\r\n" * 2000 + b"\r\n")
    check(status == 431, "2000 header lines over TLS get 431")
    status, _, _ = tls_exchange(b"POST /r0005.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
                                chunked(4096, 16))
    check(status == 413, "a chunked body past the limit over TLS gets 413")

    # SIGHUP: renewed files are served to new connections; broken ones leave the old in use.
    def served_subject():
        plain = ssl.create_default_context()
        plain.check_hostname = False
        plain.verify_mode = ssl.CERT_NONE
        with plain.wrap_socket(connect(port), server_hostname="127.0.0.1") as s:
            der = s.getpeercert(binary_form=True)
        return b"renewed" in der

    renewed_cert, renewed_key = certificate(folder, "renewed", subject="renewed")
    shutil.copy(renewed_cert, cert)
    shutil.copy(renewed_key, key)
    check(not served_subject(), "the certificate in use stays until SIGHUP")
    server.process.send_signal(signal.SIGHUP)
    time.sleep(0.3)
    check(served_subject(), "after SIGHUP new connections get the renewed certificate")
    with open(key, "w") as f:
        f.write("not a key")
    server.process.send_signal(signal.SIGHUP)
    time.sleep(0.3)
    check(server.process.poll() is None and served_subject(), "a broken key on SIGHUP leaves the one in use")
    server.stop()


def certificate(folder, name, subject="127.0.0.1"):
    cert, key = os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")
    made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                           "/CN=" + subject, "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if made.returncode != 0:
        print("skip: no openssl program to make a certificate")
        return None, None
    return cert, key


# --- load -----------------------------------------------------------------------------------------


def timed_list(port):
    start = time.monotonic()
    status, _, _ = get(port, "/scores")
    return status, time.monotonic() - start


def case_load(binary, folder):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    if hard < 3000:
        print("skip: %d open files allowed, 3000 needed" % hard)
        sys.exit(77)
    server = Server(binary, folder, QUICK_HASH + ["--max-connections-per-address", "5000"])
    port = server.port
    # 500 clients sending a header byte every 3 s, 2000 that connected and say nothing.
    slow = [connect(port) for _ in range(500)]
    idle = [connect(port) for _ in range(2000)]
    times = []
    for second in range(7):
        if second % 3 == 0:
            for s in slow:
                try:
                    s.send(b"G")
                except OSError:
                    pass
        for _ in range(5):
            status, took = timed_list(port)
            times.append(took if status == 200 else 99)
        time.sleep(0.8)
    times.sort()
    check(times[-1] < 1.0, "under 500 slow and 2000 idle connections the list answers (slowest %.1f ms)" %
          (times[-1] * 1000))
    for s in slow + idle:
        s.close()
    server.stop()

    # Registrations at the real hash cost on two hash threads: the list keeps answering, and past
    # the hash queue registrations are told to come back.
    server = Server(binary, folder, ["--hash-threads", "2", "--hash-queue", "2", "--limit-register-account", "0/60",
                                     "--limit-register-address", "0/60"], "hashing")
    port = server.port
    status, _, _ = post_site_form(port, "/signup", b"email=anna%40example.org&password=password1")
    form = subprocess.run([sys.argv[3], "score-form", "--user", "anna@example.org", "--password", "password1",
                           "--score", "100", "--speed", "100"], capture_output=True, text=True).stdout.strip()
    answers = []
    lock = threading.Lock()
    stop = time.monotonic() + 4

    def register():
        while time.monotonic() < stop:
            status, headers, text = post_form(port, "/r0005.asp", form.encode())
            with lock:
                answers.append((status, headers.get("retry-after"), text[:2]))
            if status == 503:
                time.sleep(0.05)

    clients = [threading.Thread(target=register) for _ in range(16)]
    for t in clients:
        t.start()
    times = []
    while time.monotonic() < stop:
        status, took = timed_list(port)
        times.append(took if status == 200 else 99)
        time.sleep(0.02)
    for t in clients:
        t.join()
    recorded = sum(1 for s, _, text in answers if s == 200 and text == b"0\n")
    busy = [a for a in answers if a[0] == 503]
    check(recorded > 0, "registrations at the real hash cost are recorded (%d)" % recorded)
    check(busy and all(r == "5" for _, r, _ in busy), "past the hash queue they get 503 with Retry-After (%d)" %
          len(busy))
    check(max(times) < 1.0, "the list answers meanwhile (%d requests, slowest %.1f ms)" %
          (len(times), max(times) * 1000))
    server.stop()


# --- stops ----------------------------------------------------------------------------------------


def case_stops(binary, folder):
    rng = random.Random(os.getpid())
    lingering = []
    runs = 120
    for run in range(runs):
        db = os.path.join(folder, "stop%d.db" % run)
        p = subprocess.Popen([binary, "--port", "0", "--database", db] + QUICK_HASH,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if run % 2 == 0:
            # Anywhere in the start: before the signals are taken, opening the database, binding.
            time.sleep(rng.uniform(0, 0.05))
        else:
            # Right after the start line, as a service manager that waited for it would.
            p.stderr.readline()
            time.sleep(rng.uniform(0, 0.002))
        p.send_signal(signal.SIGTERM if run % 4 < 2 else signal.SIGINT)
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            lingering.append(run)
            p.kill()
            p.wait()
        p.stderr.close()
    check(not lingering, "SIGTERM and SIGINT at random points of the start end the server (%d of %d kept running)" %
          (len(lingering), runs))

    # Once serving, a stop lets the request under way (a password hash at the real cost) answer.
    server = Server(binary, folder, ["--hash-ops", "4"], "serving")
    answer = []
    t = threading.Thread(target=lambda: answer.append(
        post_site_form(server.port, "/signup", b"email=anna%40example.org&password=password1")[0]))
    t.start()
    time.sleep(0.05)
    server.process.send_signal(signal.SIGTERM)
    t.join(20)
    code = server.stop()
    check(answer == [200] and code == 0, "a stop while serving answers the request under way (%s, exit %s)" %
          (answer, code))


# --- proxy ----------------------------------------------------------------------------------------


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


NGINX_CONF = """
worker_processes 1;
pid %(dir)s/nginx.pid;
error_log %(dir)s/nginx-error.log;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path %(dir)s/body;
    proxy_temp_path %(dir)s/proxy;
    fastcgi_temp_path %(dir)s/fastcgi;
    uwsgi_temp_path %(dir)s/uwsgi;
    scgi_temp_path %(dir)s/scgi;
    server {
        listen 127.0.0.1:%(port)d ssl;
        ssl_certificate %(cert)s;
        ssl_certificate_key %(key)s;
        client_max_body_size 16k;
        location / {
            proxy_pass http://127.0.0.1:%(upstream)d;
            proxy_set_header Host $host;
            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
            proxy_set_header X-Forwarded-Proto $scheme;
        }
        # Unlimited and streamed here (a deployment sets 4m), so that the server's own limit is the
        # one seen.
        location = /replay.asp {
            client_max_body_size 0;
            proxy_request_buffering off;
            proxy_http_version 1.1;
            proxy_pass http://127.0.0.1:%(upstream)d;
            proxy_set_header Host $host;
            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
            proxy_set_header X-Forwarded-Proto $scheme;
        }
    }
}
"""


def case_proxy(binary, folder):
    nginx = shutil.which("nginx") or ("/usr/sbin/nginx" if os.path.exists("/usr/sbin/nginx") else None)
    if not nginx:
        print("skip: nginx is not installed")
        sys.exit(77)
    cert, key = certificate(folder, "proxy")
    if not cert:
        sys.exit(77)
    server = Server(binary, folder, QUICK_HASH + ["--trusted-proxies", "127.0.0.1/32, ::1",
                                                  "--limit-signup-address", "2/3600"])
    port = free_port()
    for sub in ("body", "proxy", "fastcgi", "uwsgi", "scgi"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    conf = os.path.join(folder, "nginx.conf")
    with open(conf, "w") as f:
        f.write(NGINX_CONF % {"dir": folder, "port": port, "cert": cert, "key": key, "upstream": server.port})
    started = subprocess.run([nginx, "-p", folder, "-e", os.path.join(folder, "nginx-error.log"), "-c", conf, "-g", "daemon on;" +
                              (" user root;" if os.getuid() == 0 else "")], capture_output=True, text=True)
    if started.returncode != 0:
        server.stop()
        print("skip: nginx does not start here: " + started.stderr.strip())
        sys.exit(77)
    try:
        proxied(server, port, cert, folder)
    finally:
        subprocess.run([nginx, "-p", folder, "-e", os.path.join(folder, "nginx-error.log"), "-c", conf, "-s", "stop"],
                       capture_output=True)
        server.stop()


def https_request(port, cert, method, path, source, body=None, headers=None):
    context = ssl.create_default_context(cafile=cert)
    c = http.client.HTTPSConnection("127.0.0.1", port, context=context, source_address=(source, 0), timeout=20)
    all_headers = dict(headers or {})
    if body is not None and "Content-Type" not in all_headers:
        all_headers["Content-Type"] = "application/x-www-form-urlencoded"
    c.request(method, path, body=body, headers=all_headers)
    r = c.getresponse()
    answer = (r.status, {k.lower(): v for k, v in r.getheaders()}, r.read(), r.headers.get_all("Set-Cookie") or [])
    c.close()
    return answer


def proxied(server, port, cert, folder):
    def site_form(path, source, body, headers=None):
        _, shown, page, _ = https_request(port, cert, "GET", form_page(path), source)
        cookie, token = token_of(shown.get("set-cookie", ""), page)
        return https_request(port, cert, "POST", path, source, body + "&csrf=" + token,
                             dict(headers or {}, **({"Cookie": cookie} if cookie else {})))

    def sign_up(source, email, forged=None):
        headers = {"X-Forwarded-For": forged} if forged else {}
        return site_form("/signup", source, "email=%s&password=password1" % email, headers)[0]

    # Two players behind the proxy: each has a limit of their own; a forged X-Forwarded-For
    # from either changes nothing.
    first = [sign_up("127.0.0.2", "a%d%%40example.org" % i) for i in range(2)]
    third = sign_up("127.0.0.2", "a2%40example.org", forged="198.51.100.7")
    other = sign_up("127.0.0.3", "b0%40example.org")
    check(first == [200, 200] and third == 429, "one client's third sign-up is refused, forged address or not "
          "(%s, %s)" % (first, third))
    check(other == 200, "a client from another address signs up meanwhile")
    direct = post_site_form(server.port, "/signup", b"email=c0%40example.org&password=password1", "127.0.0.2",
                            "X-Forwarded-For: 198.51.100.8\r\nX-Forwarded-Proto: https\r\n")
    check(direct[0] == 429, "an untrusted peer's X-Forwarded-For is not believed (got %s)" % direct[0])
    check("strict-transport-security" not in direct[1], "nor its X-Forwarded-Proto")

    status, headers, _, cookies = site_form("/user/login", "127.0.0.3", "email=b0%40example.org&password=password1")
    check(status == 303 and cookies and all("; Secure" in c for c in cookies),
          "behind the TLS proxy the session cookie is Secure")
    check("max-age" in headers.get("strict-transport-security", ""), "and the answer carries HSTS")
    for name in ("content-security-policy", "x-frame-options", "x-content-type-options", "referrer-policy"):
        check(name in headers, "the answer carries " + name)

    # Recordings: a raw body on its own route through the proxy; over the limit, 413 while read.
    tool = sys.argv[3] if len(sys.argv) > 3 else None
    if tool:
        # A game played by the simulator up to its game-over screen's end (so the recording is finished),
        # under a timer that wakes late as a real one does (or the server sends it to review).
        recording = os.path.join(folder, "game.kesr")
        subprocess.run([tool, "sim", "--ticks", "1700", "--random-keys", "0.3", "--late", "2", "--record",
                        recording],
                       stdout=subprocess.DEVNULL, check=True)
        replayed = subprocess.run([tool, "replay", recording], capture_output=True, text=True).stdout
        score, play = re.search(r'"score":(-?\d+)', replayed), re.search(r'"playTime":(\d+)', replayed)
        env = dict(os.environ, KES_CA_FILE=cert)
        ran = subprocess.run([tool, "register", "--host", "https://127.0.0.1:%d" % port, "--user", "b0@example.org",
                              "--password", "password1", "--score", score.group(1), "--game-time", play.group(1),
                              "--speed", "100", "--replay", recording], capture_output=True, text=True, env=env)
        check(ran.returncode == 0, "kes-tool register --replay through the proxy: " + ran.stdout.replace("\n", "; "))
        session = cookies[0].split(";")[0] if cookies else ""
        _, _, page, _ = https_request(port, cert, "GET", "/user/default.asp", "127.0.0.3", headers={"Cookie": session})
        check(b"&#10003; verified" in page, "its recording, sent as application/octet-stream, is verified")
        check("POST /replay.asp 200" in server.log(), "the server took the recording")
    big = os.urandom(300 * 1024)
    status, _, text, _ = https_request(port, cert, "POST", "/replay.asp?logincode=0", "127.0.0.3", big,
                                       {"Content-Type": "application/octet-stream"})
    check(status == 403, "a 300 KB recording passes the proxy and the server's limit (got %s %s)" % (status, text[:40]))
    server.reset_peak()
    before = server.status("VmRSS")
    context = ssl.create_default_context(cafile=cert)
    with context.wrap_socket(connect(port, "127.0.0.3"), server_hostname="127.0.0.1") as s:
        head = (b"POST /replay.asp?logincode=0 HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\n"
                b"Transfer-Encoding: chunked\r\n\r\n")
        (status, _, _), _ = stream_body_until_answer(s, head, chunked(65536, 4), 64 << 20)
    peak = server.status("VmHWM")
    check(status == 413 and "POST /replay.asp 413" in server.log(),
          "a recording over the limit is refused by the server with 413 while read (got %s)" % status)
    # The route holds up to 4 MiB; twice that and the allocator's slack, far below the 64 MiB sent.
    check(peak - before < 16 << 20, "the server's memory stays flat: peak %.1f MB over" % ((peak - before) / 2**20))


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    case, binary = sys.argv[1], sys.argv[2]
    cases = {"limits": case_limits, "load": case_load, "stops": case_stops, "proxy": case_proxy}
    folder = tempfile.mkdtemp(prefix="kes-http-")
    os.chmod(folder, 0o755)
    try:
        cases[case](binary, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
