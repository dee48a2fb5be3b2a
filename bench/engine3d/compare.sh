#!/usr/bin/env bash
# Times the 3D engine's per-draw shader set-up beside a bare baseline, in one
# run of the release build's shader_bench (cases interleaved at random, each
# repeated), on the recording device:
#   MaterialDrawSetup: BeginShader of a lit, fogged, textured, skinned draw
#   (24 palette entries) with the shaders already current, against the bare
#   device uploads of the same registers (c0-c11, c16-c79, pixel c0-c7) and
#   the base texture. Prints the medians in CPU ns a draw and ratio=ours/bare.
#
# Usage: bench/engine3d/compare.sh [CASE_REGEX]
# Environment: BUILD_DIR, RUNS (or REPETITIONS), MIN_TIME as in bench/lib.sh.
#
# Reading the ratio: ours also builds the option set, compares the keys,
# gathers the registers (24 bone matrices turned into dual quaternions) and
# passes the engine's constant cache; about 5 times the bare uploads here
# (1.5 us against 0.3 us a draw). A ratio that grows with the palette faster than the uploads do,
# or any lookup in the shader manager per draw, is a regression.
set -euo pipefail

source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-.}" engine3d-bench
bench_build shader_bench
bench_run_csv shader_bench

echo "Per-draw shader set-up, median of $repetitions interleaved repetitions (CPU ns a draw)"
bench_print_pairs "MaterialDrawSetup" ns 1 4
