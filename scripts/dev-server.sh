#!/usr/bin/env bash
# Starts kes-server on 127.0.0.1 with a fresh database in a temporary folder, for playing against
# it on this machine. Usage: scripts/dev-server.sh [PORT] [more kes-server flags...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8080}
shift || true
"$root/scripts/setup-debian.sh"
dir=$("$root/scripts/build.sh" release | tail -n 1)
data=$(mktemp -d -t kes-dev-server-XXXXXX)
trap 'rm -rf "$data"' EXIT
echo "kes-server on http://127.0.0.1:$port, database $data/scores.db (removed on exit). Point the game at it:"
echo "  KES_SCORE_HOST=127.0.0.1:$port KES_WEB_HOST=127.0.0.1:$port KES_REDIRECT_HOST=127.0.0.1:$port ./scripts/run.sh"
"$dir/server/kes-server" --listen 127.0.0.1 --port "$port" --database "$data/scores.db" \
  --public-url "http://127.0.0.1:$port" "$@"
