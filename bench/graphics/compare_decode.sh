#!/usr/bin/env bash
# Times image decoding on a 1280 x 720 picture beside bare baselines, in one run of the release
# build's decode_bench (cases interleaved at random, each repeated): QNT decode (colour and alpha)
# against inflating its two streams alone, PNG decode against a bare libpng decode of the same file
# into rows, JPEG decode against a bare libjpeg-turbo decode into blue-green-red rows, PMS decode
# against widening the same 16-bit pixels stored raw, and the QNT encoder (level 9) against
# deflating its two predicted planes alone. Prints one line a case: the medians of ours and of the
# baseline, and ratio=ours/baseline. compare.sh of this folder may call it for the decode cases.
#
# Usage: bench/graphics/compare_decode.sh [CASE_REGEX]
# Environment:
#   BUILD_DIR     release build folder (default: build/ of the repository; configured when needed)
#   RUNS          repetitions of each case (default 7; REPETITIONS is read too)
#   MIN_TIME      seconds each repetition runs at least (default 0.3)
#
# Times are CPU microseconds per image.
set -euo pipefail

source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-.}" decode-bench
bench_build decode_bench
bench_run_csv decode_bench

echo "Image decoding on 1280 x 720, median of $repetitions interleaved repetitions (CPU us per image)"
bench_print_pairs "QntDecode PngDecode JpegDecode PmsDecode QntEncode" us 1 4
