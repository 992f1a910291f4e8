#!/usr/bin/env bash
# Fails when a core library's source includes a Qt, SDL, FluidSynth or curl header, or a header of
# a backend under platform/, or (the score server's core) an HTTP, database, crypto or compression library's:
# core code reaches the machine only through the interfaces in platform/ and server/core/, and
# only app/, sim/, server/, tools/, the tests and the benchmarks pick backends.
# Two folders are held tighter: protocol/ includes only the standard library and itself, and the
# score server's core none of the game's own folders (it reads the form through protocol/).
set -u
root=${1:?source root}
status=0
include='^\s*#\s*include\s*'
report() {  # folder, what it must not include, the hits
  if [ -n "$3" ]; then
    echo "core library '$1' includes $2:"
    echo "$3"
    status=1
  fi
}
for dir in protocol scene game replay audio text online shell resources server/core; do
  [ -d "$root/$dir" ] || { echo "core folder '$dir' is missing"; status=1; continue; }
  hits=$(grep -rnE "$include"'[<"]((Q[A-Za-z]+|Qt[A-Za-z]*/|SDL|fluidsynth|curl/|httplib|sqlite3|sodium|openssl/|libpq|pqxx|zlib)|platform/[^/">]+/)' \
           "$root/$dir" --include='*.h' --include='*.cpp' --include='*.in' || true)
  report "$dir" "a platform library or backend header" "$hits"
done
if [ -d "$root/protocol" ]; then
  # Standard headers have no dot and no slash: <string>, <cstdint>.
  hits=$(grep -rnE "$include"'("|<[^>]*[./])' "$root/protocol" --include='*.h' --include='*.cpp' \
         | grep -vE ':[0-9]+:\s*#\s*include\s*"protocol/[^/"]+\.h"' || true)
  report protocol "something beyond the standard library and protocol/" "$hits"
fi
if [ -d "$root/server/core" ]; then
  hits=$(grep -rnE "$include"'[<"](scene|game|replay|audio|text|online|shell|resources|platform)/' \
           "$root/server/core" --include='*.h' --include='*.cpp' || true)
  report server/core "a header of the game's own libraries" "$hits"
fi
[ $status -eq 0 ] && echo "core libraries include no Qt, SDL, FluidSynth, curl, HTTP, database, crypto, compression or platform backend header; protocol/ only the standard library, the server's core none of the game's libraries"
exit $status
