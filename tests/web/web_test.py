"""What the browser tests share: the skip when the web build or the browser is missing (a failure
under KES_WEB_REQUIRED=1, as in the CI run), and the list of failed checks."""
import os
import sys


def engine_or_skip(web, needed):
    """The web build's engine folder; exits 77 (skipped) when `needed` is not in it or no browser
    or python3-websocket is there."""
    engine = os.path.join(web, "engine")
    if not os.path.exists(os.path.join(engine, needed)):
        if os.environ.get("KES_WEB_REQUIRED") == "1":
            sys.exit(f"no web build in {web} (scripts/build.sh web)")
        print(f"no web build in {web}: skipped (scripts/build.sh web)")
        sys.exit(77)
    try:
        import websocket  # noqa: F401
    except ImportError:
        sys.exit("python3-websocket is missing (scripts/setup-debian.sh)")
    from chromium import find_browser
    if not find_browser():
        print("no chromium: skipped")
        sys.exit(77)
    return engine


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)
