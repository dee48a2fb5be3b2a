#!/usr/bin/env bash
# Start-up figures, each side by side with a bare SDL baseline in one run of a release build (cases
# interleaved at random, each repeated); one line a case: the medians of ours and of the baseline,
# and ratio=ours/baseline.
#
# - PumpIdle, Pump100Events (pump_bench): one pass of the main window's message pump, idle and with
#   100 queued mouse moves, against a bare SDL_PollEvent loop; CPU ns per pass (the timer pause
#   around the queueing is included in both).
# - StartupFirstFrame (startup_bench): wall time from starting `veltorun` on the bundled sample
#   (build/samples/first, a 1280 x 720 game) to its first presented frame, against bare_first_frame,
#   a bare SDL2 + OpenGL program opening the same hidden 1280 x 720 window and presenting one
#   cleared frame. The first buffer swap is caught by first_frame_probe, preloaded into both
#   programs; nothing in the program changes for it. A program that ends without presenting
#   prints "failed" and ratio=n/a. Each start is a whole process: on a loaded machine expect tens
#   of percent between runs.
# - idle (idle.sh): the sample left on its title screen for IDLE_SECONDS on a virtual X display
#   (Xvfb, software OpenGL): the CPU seconds (user + system, all threads) it spends from its first
#   presented frame on, against bare_idle_frames presenting as many frames of the same picture at
#   the same rate in a window of the same size (the title's pictures as textured quads in one batch,
#   the opaque background unblended, the rest blended; the menu bar's rows one opaque quad: idle.sh
#   says what exactly); then the frames of each second. Needs Xvfb; one run a side.
#
# Usage: bench/startup/compare.sh [CASE_REGEX]
# Environment:
#   BUILD_DIR     release build folder (default: build/ of the repository; configured when needed)
#   RUNS          repetitions of each case (default 7; REPETITIONS is read too)
#   MIN_TIME      seconds each pump repetition runs at least (default 0.3)
#   IDLE_SECONDS  seconds the idle case measures each side (default 20)
# Runs headless (offscreen video, dummy audio).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-.}" startup-bench
bench_build pump_bench startup_bench veltorun sample_first bare_first_frame first_frame_probe bare_idle_frames

# matches CASE...: true when the filter picks one of the cases.
matches() {
  local name
  for name in "$@"; do [[ "$name" =~ $filter ]] && return 0; done
  return 1
}

echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg)"
if matches PumpIdle Pump100Events; then
  bench_run_csv pump_bench
  echo "Message pump, one pass, median of $repetitions interleaved repetitions (CPU ns per pass)"
  bench_print_pairs "PumpIdle Pump100Events" ns 1 4
fi

if matches StartupFirstFrame; then
  bench_run_csv startup_bench
  echo "Start-up to the first presented frame, median of $repetitions interleaved starts (wall ms)"
  bench_print_pairs "StartupFirstFrame" ms 1 3
fi

if matches idle; then
  idle_seconds="${IDLE_SECONDS:-20}"
  echo "Idle on the title screen, ${idle_seconds} s from the first presented frame (CPU seconds, Xvfb)"
  "$root/scripts/with-xvfb.sh" 1600x900x24 "$root/bench/startup/idle.sh" "$build" "$work" "$idle_seconds"
fi
