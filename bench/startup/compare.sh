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
#
# Usage: bench/startup/compare.sh [CASE_REGEX]
# Environment:
#   BUILD_DIR     release build folder (default: build/ of the repository; configured when needed)
#   RUNS          repetitions of each case (default 7; REPETITIONS is read too)
#   MIN_TIME      seconds each pump repetition runs at least (default 0.3)
# Runs headless (offscreen video, dummy audio).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-.}" startup-bench
bench_build pump_bench startup_bench veltorun sample_first bare_first_frame first_frame_probe

echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg)"
bench_run_csv pump_bench
echo "Message pump, one pass, median of $repetitions interleaved repetitions (CPU ns per pass)"
bench_print_pairs "PumpIdle Pump100Events" ns 1 4

bench_run_csv startup_bench
echo "Start-up to the first presented frame, median of $repetitions interleaved starts (wall ms)"
bench_print_pairs "StartupFirstFrame" ms 1 3
