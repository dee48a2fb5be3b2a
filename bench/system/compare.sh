#!/usr/bin/env bash
# Builds the release build's system-library benchmarks and runs them.
#
# http-50mb: a 50 MB body from a local server (127.0.0.1) through the
# "HTTPDownloader" library (ops 0, 2 and 5, the transfer in the network
# module on the library's worker thread) against a bare libcurl transfer into
# a std::string in the same process. Prints the median wall time of each and
# ratio=ours/bare, then the peak resident memory of a run of each side alone.
# Reading it: ours adds the worker thread, a poll every millisecond and one
# copy of the body into the script's string, so a ratio a little above 1 is
# expected; far above means the body is copied more than once or grows in
# small steps. The peak memory of ours holds the body twice (the library's
# copy and the script's string).
#
# logviewer-addtext: 10,000 AddText calls of an 80-byte line into the log
# window, open in process (headless), and one pump that paints it once,
# against the same lines appended to a vector of strings and one paint of
# the last page with the same font, side by side in one process. The log
# keeps owned line objects and moves the window's scroll bars on each call,
# so it costs somewhat more than the vector; a ratio above 2 means a call
# paints (or remakes the surface) where only the pump should.
#
# Usage: bench/system/compare.sh [CASE_REGEX]
# Environment: BUILD_DIR, RUNS/REPETITIONS (default 7), MIN_TIME (default 0.3).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-.}" system-bench
bench_build http_bench veltorun_net log_viewer_bench
bench_run_csv http_bench
bench_print_pairs "http-50mb" ms 1 3
if [[ "logviewer-addtext" =~ ${filter} ]]; then
  VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/bin/log_viewer_bench" 2>"$work/err.txt" |
    grep 'ratio=' || { cat "$work/err.txt" >&2; exit 1; }
fi
for side in ours baseline; do
  VELTORUN_HEADLESS=1 "$build/bin/http_bench" --benchmark_filter="http-50mb/$side" \
    --benchmark_repetitions=1 --benchmark_min_time=0 >/dev/null 2>"$work/err.txt" &
  pid=$!
  peak=0
  while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    [[ -n "$now" && "$now" -gt "$peak" ]] && peak=$now
    sleep 0.02
  done
  wait "$pid" || { cat "$work/err.txt" >&2; exit 1; }
  echo "http-50mb/$side peak resident memory: $((peak / 1024)) MiB"
done
