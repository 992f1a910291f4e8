#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
dir=$("$root/scripts/build.sh" release | tail -n 1)
exec "$dir/app/kelvara-energy-saver" "$@"
