#!/usr/bin/env bash
# Times the pixel operations on a 1920 x 1080 frame beside their bare baselines, in one run of the
# release build's graph_bench (cases interleaved at random, each repeated): CopyRect and CopyRGB
# against a row-by-row memcpy, FillRect against a plain store loop, the blends, the area average
# (to a quarter) and the box blur against straightforward per-pixel loops of the same formulas.
# Prints one line a case: the medians of ours and of the baseline, and ratio=ours/baseline.
#
# Usage: bench/graphics/compare.sh [CASE_REGEX]
# Environment:
#   BUILD_DIR     release build folder (default: build/ of the repository; configured when needed)
#   RUNS          repetitions of each case (default 7; REPETITIONS is read too)
#   MIN_TIME      seconds each repetition runs at least (default 0.3)
#
# Times are CPU microseconds per operation on the whole frame.
#
# Then, from second_screen_bench: the frame time of the sample game's second screen at 1280 x 720
# headless (the real program on build/samples/first, driven there by the scripted player, its
# buffer swaps timed by bench/startup's first_frame_probe) against bare_quad_frames, a bare OpenGL
# batch of the same textured quads; wall ms a frame, mean over 300 frames. Both pace their frames
# as the sprite engine's frame wait does for the sample's script (1 ms after a frame, at most 90
# frames a second); SecondScreenFrameNoWait times both without that wait (the program's frame wait
# skipped by the probe while the frames are timed).
set -euo pipefail

source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-.}" graph-bench
bench_build graph_bench second_screen_bench veltorun sample_first bare_quad_frames first_frame_probe
bench_run_csv graph_bench

echo "Pixel operations on 1920 x 1080, median of $repetitions interleaved repetitions (CPU us per frame)"
bench_print_pairs "CopyRect CopyRGB CopyRGBNoAlpha FillRect BlendByRate BlendBySourceAlpha BlendBySourceAlphaNoAlpha Multiply ResizeAreaAverage BoxBlur" us 1 4

bench_run_csv second_screen_bench
echo "Load average: $(cut -d" " -f1-3 /proc/loadavg)"
echo "Second screen at 1280 x 720, median of $repetitions interleaved runs (wall ms a frame)"
bench_print_pairs "SecondScreenFrame SecondScreenFrameNoWait" ms 1 3

# Image decoding (QNT, PNG, JPEG, PMS) and the QNT encoder come from their own program.
BUILD_DIR="$build" REPETITIONS="$repetitions" MIN_TIME="$min_time" "$root/bench/graphics/compare_decode.sh" "$filter"

# The CG manager's cache hit and miss come from their own program.
BUILD_DIR="$build" REPETITIONS="$repetitions" MIN_TIME="$min_time" "$root/bench/graphics/compare_cg.sh" "$filter"

# The sprite renderer against a bare OpenGL batch, and the scaled Present
# against a bare textured quad, from their own programs.
BUILD_DIR="$build" "$root/bench/graphics/compare_sprites.sh"
BUILD_DIR="$build" "$root/bench/graphics/compare_present.sh"

# Text sprites: a character made from nothing at sizes 16, 32 and 64 with edges 0, 2 and 4, and a
# cache hit, from their own program.
BUILD_DIR="$build" "$root/bench/graphics/compare_text.sh"

# Capture: "SystemService" ops 19 and 20 against a bare draw and glReadPixels, from their own program.
BUILD_DIR="$build" "$root/bench/graphics/compare_capture.sh"
