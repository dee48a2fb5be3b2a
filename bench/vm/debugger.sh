#!/usr/bin/env bash
# The script debugger's cost on running scripts (bench/tools/debugger_bench.cpp):
#   traced_fib, traced_loop   the trace callback installed (no breakpoint) / not installed
#   breakpoints_1000          1,000 enabled breakpoints never reached / none
#   linestep_10000            line stepping through a 10,000-line source / running to breakpoints
# Usage: bench/vm/debugger.sh [FILTER]; RUNS=N sets the repetitions (3 by default).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-.}" debugger-bench 3 0.01
bench_build debugger_bench
bench_run_csv debugger_bench
echo "Script debugger, median of $repetitions runs (ours / baseline in one run)"
bench_print_pairs "traced_fib traced_loop breakpoints_1000 linestep_10000" ms 1 3
