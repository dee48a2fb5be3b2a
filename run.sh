#!/usr/bin/env bash
# Installs what is missing, builds the release build into build/ and runs a game.
# Usage: ./run.sh [GAME_FOLDER] [-D=... -H=... -P=...]   (no folder: the bundled sample game)
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/configure.sh
cmake --build build --parallel "$(nproc)"
if [[ $# -eq 0 || "$1" == -* ]]; then
  set -- build/samples/first "$@"
fi
exec build/bin/veltorun "$@"
