#!/usr/bin/env bash
# Times the developer tools beside bare baselines, in one run of the release build's benchmarks
# (cases interleaved at random, each repeated), and prints one line a case ending in ratio=R
# (ours / baseline).
#
# log-append (log_tabs_bench): 10^6 lines of about 60 bytes, one AddText a line, into the debug tab
# of the log viewer with its window open (in process), against appending the same lines to a vector
# of strings. Wall ms (target ratio <= 3).
# log-page: rendering and presenting the last page of that log against the same page of a 50-line
# log. Wall us a page (target ratio <= 1.2).
# log-copy: copying the whole log to the clipboard (CR LF line ends) against a bare join of its lines
# with CR LF. Wall ms (target ratio <= 2).
# inspector-frame-closed (inspector_frame_bench): the mean frame of 2,000 moving CG parts (the parts
# engine's step and one pass of the window pump; no drawing) with the parts inspector made but never
# opened, against no inspector. Us a frame (target ratio <= 1.02).
# inspector-frame-open: the same frame with the inspector open on part 12, against never opened. Us a
# frame (target ratio <= 1.25).
# inspector-frame-both: the same frame with the parts inspector open on part 12 and the sound inspector
# open (16 wave channels playing in every case), against both made and never opened. Us a frame
# (target ratio <= 1.3).
#
# Usage: bench/tools/compare.sh [CASE_REGEX]
# Environment: BUILD_DIR, RUNS (or REPETITIONS), MIN_TIME as in bench/lib.sh.
set -euo pipefail

source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-.}" tools-bench

# ---- The log viewer ----
bench_build log_tabs_bench
bench_run_csv log_tabs_bench
echo "Log viewer, median of $repetitions interleaved repetitions (wall time)"
bench_print_pairs "log-append log-copy" ms 1 3
bench_print_pairs "log-page" us 1 3
# ---- end of the log viewer ----

# ---- The parts inspector ----
bench_build inspector_frame_bench
bench_run_csv inspector_frame_bench
echo "Parts inspector, median of $repetitions interleaved repetitions (mean frame of 600)"
bench_print_pairs "inspector-frame-closed inspector-frame-open" us 1000 3
bench_print_pairs "inspector-frame-both" us 1000 3
# ---- end of the parts inspector ----
