#!/usr/bin/env bash
# Times the CG manager on 1280 x 720 pictures beside bare baselines, in one run of the release
# build's cg_bench (cases interleaved at random, each repeated): a cache hit with the 16 MiB cache
# full, the picture being the least recently used entry, against a std::map lookup of the same
# names; a miss (archive read, QNT decode, cache insertion) against decoding the same bytes alone.
# Prints one line a case: the medians of ours and of the baseline, and ratio=ours/baseline.
#
# Usage: bench/graphics/compare_cg.sh [CASE_REGEX]
# Environment:
#   BUILD_DIR     release build folder (default: build/ of the repository; configured when needed)
#   RUNS          repetitions of each case (default 7; REPETITIONS is read too)
#   MIN_TIME      seconds each repetition runs at least (default 0.3)
#
# Times are CPU microseconds per lookup (a hit case does four lookups).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-.}" cg-bench
bench_build cg_bench

bench_run_csv cg_bench
echo "CG manager on 1280 x 720, median of $repetitions interleaved repetitions (CPU us per case)"
bench_print_pairs "CacheHit CacheMiss" us 1 4
