#!/usr/bin/env bash
# Installs what is missing, builds the release build into build/ and runs a game.
# Usage: ./run.sh [GAME_FOLDER]   (no folder: the bundled sample game)
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/configure.sh
cmake --build build --parallel "$(nproc)"
if [[ -x build/bin/veltorun ]]; then
  exec build/bin/veltorun "$@"
fi
echo "VeltoRun is built, but there is no runnable program yet: nothing to run."
