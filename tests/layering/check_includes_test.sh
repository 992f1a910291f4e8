#!/usr/bin/env bash
# The include check itself: it refuses each kind of forbidden include in a core folder, and accepts
# a core folder that includes only interfaces and other core headers; protocol/ takes only the
# standard library and itself, the server's core none of the game's folders.
set -u
check=${1:?check_includes.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

tree() {  # a tree with every core folder and one file in game/ (or $2) holding the given include line
  rm -rf "$work/src"
  for d in protocol scene game replay audio text online shell resources server/core; do mkdir -p "$work/src/$d"; done
  printf '%s\n' "$1" >"$work/src/${2:-game}/probe.cpp"
}

tree '#include "platform/timer.h"'
"$check" "$work/src" >/dev/null || fail "an interface header was refused"
tree '#include "scene/image.h"'
"$check" "$work/src" >/dev/null || fail "a core header was refused"
for bad in '#include "platform/fake/fake_timer.h"' '#include "platform/qt/main_window.h"' \
           '#  include <platform/sdl/audio_backend.h>' '#include <QWidget>' '#include <SDL.h>' \
           '#include <curl/curl.h>' '#include <fluidsynth.h>' '#include <zlib.h>'; do
  tree "$bad"
  "$check" "$work/src" >/dev/null && fail "not refused: $bad"
done
for bad in '#include <httplib.h>' '#include <sqlite3.h>' '#include <sodium.h>' '#include <openssl/ssl.h>' \
           '#include <pqxx/pqxx>' '#include <libpq-fe.h>'; do
  tree "$bad" server/core
  "$check" "$work/src" >/dev/null && fail "not refused in the server's core: $bad"
done
tree '#include "protocol/score_form_reader.h"' server/core
"$check" "$work/src" >/dev/null || fail "a protocol header was refused in the server's core"
for bad in '#include "online/score_form.h"' '#include "scene/counter.h"' '#include "text/cp1252.h"' \
           '#include "platform/timer.h"'; do
  tree "$bad" server/core
  "$check" "$work/src" >/dev/null && fail "not refused in the server's core: $bad"
done
for good in '#include <string>' '#  include <cstdint>' '#include "protocol/scramble.h"'; do
  tree "$good" protocol
  "$check" "$work/src" >/dev/null || fail "refused in protocol/: $good"
done
for bad in '#include "platform/timer.h"' '#include "scene/counter.h"' '#include <sys/socket.h>' \
           '#include <unistd.h>' '#include "local.h"' '#include "protocol/sub/x.h"'; do
  tree "$bad" protocol
  "$check" "$work/src" >/dev/null && fail "not refused in protocol/: $bad"
done
tree '#include "platform/timer.h"'
rmdir "$work/src/audio"
"$check" "$work/src" >/dev/null && fail "a missing core folder went unnoticed"
echo "the include check refuses backend and platform library headers in core folders"
