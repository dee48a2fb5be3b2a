#!/usr/bin/env bash
# Runs the sprite renderer benchmark (bench/graphics/sprite_bench.cpp) of a
# release build headless: 10,000 textured 32 x 32 sprites sharing one
# texture, built and drawn each frame through the renderer, against a bare
# OpenGL batch of the same quads (one buffer, one program, one draw), each
# frame ending with glFinish; ratio=R is our median frame time over the
# baseline's, min_ratio the same of the fastest frames (interleaved
# repetitions), with the load average around the run. Then the list build of
# 10,000 sprites over 1, 50 and 500 textures with the draw calls, state
# changes and constant uploads of one frame.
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
# The frame is shared with whatever else the machine runs: say how loaded it was.
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen "$build/bin/sprite_bench" \
  --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_format=json >"$json"
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$json" "$load_before" "$load_after" "$(nproc)" <<'PY'
import json, statistics, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["run_name"].removesuffix("/real_time"), []).append(b)
print(f"load average {sys.argv[2]} before, {sys.argv[3]} after, on {sys.argv[4]} processors")
ours, base = runs.get("sprites/ours"), runs.get("sprites/baseline")
print(f"10,000 sprites of 32 x 32 on 1280 x 720 over {len(ours or [])} interleaved repetitions "
      "(wall time per frame; ratio of the medians, min_ratio of the fastest)")
if not ours or not base or any(b.get("error_occurred") for b in ours + base):
    print("sprites              skipped (no OpenGL context)")
else:
    unit = ours[0]["time_unit"]
    o = [b["real_time"] for b in ours]
    r = [b["real_time"] for b in base]
    om, rm = statistics.median(o), statistics.median(r)
    print(f"sprites              ours={om:.1f}{unit} baseline={rm:.1f}{unit} min_ours={min(o):.1f}{unit} "
          f"min_baseline={min(r):.1f}{unit} min_ratio={min(o) / min(r):.2f} fps_share={rm / om:.2f} "
          f"ratio={om / rm:.2f}")
for textures in (1, 50, 500):
    bs = runs.get(f"build/{textures}")
    if not bs or any(b.get("error_occurred") for b in bs):
        continue
    b = bs[0]
    print(f"build {textures:>3} textures   {statistics.median(x['real_time'] for x in bs):.2f}{b['time_unit']} "
          f"per build, per frame: draws={b['draws']:.0f} state_changes={b['states']:.0f} "
          f"constant_uploads={b['constants']:.0f}")
PY
