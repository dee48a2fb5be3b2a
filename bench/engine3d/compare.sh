#!/usr/bin/env bash
# Builds the release build's 3D engine benchmarks and runs their comparisons.
# pose_60 (pose_bench): a frame of 100 models with a 60-bone skeleton each,
# four of its bones swinging: GetPose of the motion, GetBlendedBoneMatrices of
# two motions a quarter frame later, one skeleton Update and BuildMatrices,
# beside a bare loop that interpolates the same keys into the same matrices
# (no physics). CPU microseconds a frame, medians of interleaved repetitions,
# ratio=ours/baseline (target <= 1.5).
#
# Usage: bench/engine3d/compare.sh [CASE_REGEX]
# Environment: BUILD_DIR, RUNS (or REPETITIONS), MIN_TIME as in bench/lib.sh.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-.}" engine3d-bench
bench_build pose_bench
bench_run_csv pose_bench
echo "Poses, blends and skeleton steps of 100 models, median of $repetitions interleaved repetitions (CPU us a frame)"
bench_print_pairs "pose_60" us 1 4
