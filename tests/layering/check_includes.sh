#!/usr/bin/env bash
# Fails when a core library's source includes a Qt, SDL, FluidSynth or curl header, or a header of
# a backend under platform/, or (the score server's core) an HTTP, database, crypto or compression library's:
# core code reaches the machine only through the interfaces in platform/ and server/core/, and
# only app/, sim/, server/, tools/, the tests and the benchmarks pick backends.
set -u
root=${1:?source root}
status=0
for dir in scene game replay audio text online shell resources server/core; do
  [ -d "$root/$dir" ] || { echo "core folder '$dir' is missing"; status=1; continue; }
  hits=$(grep -rnE '^\s*#\s*include\s*[<"]((Q[A-Za-z]+|Qt[A-Za-z]*/|SDL|fluidsynth|curl/|httplib|sqlite3|sodium|openssl/|libpq|pqxx|zlib)|platform/[^/">]+/)' \
           "$root/$dir" --include='*.h' --include='*.cpp' --include='*.in' || true)
  if [ -n "$hits" ]; then
    echo "core library '$dir' includes a platform library or backend header:"
    echo "$hits"
    status=1
  fi
done
[ $status -eq 0 ] && echo "core libraries include no Qt, SDL, FluidSynth, curl, HTTP, database, crypto, compression or platform backend header"
exit $status
