#!/usr/bin/env bash
# Runs the sprite renderer benchmark (bench/graphics/sprite_bench.cpp) of a
# release build headless: 10,000 textured 32 x 32 sprites sharing one
# texture, built and drawn each frame through the renderer, against a bare
# OpenGL batch of the same quads (one buffer, one program, one draw), each
# frame ending with glFinish; ratio=R is our frame time over the baseline's
# (interleaved, repeated, medians). Then the list build of 10,000 sprites over
# 1, 50 and 500 textures with the draw calls, state changes and constant
# uploads of one frame.
#
# Usage: bench/graphics/compare_sprites.sh
# Environment: BUILD_DIR (default build/ of the repository; configured and
# built when needed), MIN_TIME (seconds per repetition, default 0.3),
# RUNS or REPETITIONS (default 9).
set -euo pipefail

source "$(dirname "$0")/../lib.sh"
bench_setup . compare-sprites 9 0.3
bench_build sprite_bench

json="$work/out.json"
VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen "$build/bin/sprite_bench" \
  --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$json"

python3 - "$json" <<'PY'
import json, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name", "median") == "median":
        runs[b["run_name"].removesuffix("/real_time")] = b
ours, base = runs.get("sprites/ours"), runs.get("sprites/baseline")
print("10,000 sprites of 32 x 32 on 1280 x 720, median of the repetitions (wall time per frame)")
if not ours or not base or ours.get("error_occurred") or base.get("error_occurred"):
    print("sprites              skipped (no OpenGL context)")
else:
    unit = ours["time_unit"]
    print(f"sprites              ours={ours['real_time']:.1f}{unit} baseline={base['real_time']:.1f}{unit} "
          f"fps_share={base['real_time'] / ours['real_time']:.2f} ratio={ours['real_time'] / base['real_time']:.2f}")
for textures in (1, 50, 500):
    b = runs.get(f"build/{textures}")
    if not b or b.get("error_occurred"):
        continue
    print(f"build {textures:>3} textures   {b['real_time']:.2f}{b['time_unit']} per build, per frame: "
          f"draws={b['draws']:.0f} state_changes={b['states']:.0f} constant_uploads={b['constants']:.0f}")
PY
