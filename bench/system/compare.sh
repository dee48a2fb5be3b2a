#!/usr/bin/env bash
# Builds the release build's system-library benchmarks and runs them.
#
# logviewer-addtext: 10,000 AddText calls of an 80-byte line into the log
# window, open in process (headless), and one pump that paints it once,
# against the same lines appended to a vector of strings and one paint of
# the last page with the same font, side by side in one process. The log
# keeps owned line objects and moves the window's scroll bars on each call,
# so it costs somewhat more than the vector; a ratio above 2 means a call
# paints (or remakes the surface) where only the pump should.
#
# Usage: bench/system/compare.sh [BENCHMARK FLAGS...]
# Environment: BUILD_DIR (default build/ of the repository; configured when needed).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
bench_setup . system-bench
bench_build log_viewer_bench
log="$work/err.txt"
VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/bin/log_viewer_bench" "$@" 2>"$log" |
  grep 'ratio=' || { cat "$log" >&2; exit 1; }
