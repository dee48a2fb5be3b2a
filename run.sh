#!/usr/bin/env bash
# Installs what is missing, builds the release build into build/ and runs a game.
# Usage: ./run.sh [GAME_FOLDER]   (no folder: the bundled sample game)
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/configure.sh
cmake --build build --parallel "$(nproc)"
game="${1:-build/samples/first}"
if [[ -x build/bin/veltorun ]]; then
  exec build/bin/veltorun "$game"
fi
# Until the main program exists, the game's compiled script runs headless in
# the script runner.
if [[ -d "$game" ]]; then
  script="$(find "$game" -maxdepth 1 -iname '*.vxb' | sort | head -n 1)"
  [[ -n "$script" ]] || { echo "No compiled script (.vxb) in $game" >&2; exit 1; }
else
  script="$game"
fi
script="$(realpath "$script")"
cd "$(dirname "$script")"
exec "$OLDPWD/build/bin/script-runner" "$script"
