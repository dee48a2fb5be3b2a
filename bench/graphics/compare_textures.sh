#!/usr/bin/env bash
# Runs the texture benchmarks (bench/graphics/texture_bench.cpp) of a release
# build headless and prints one line per case: our time, the bare
# glTexSubImage2D baseline's (the same 1280 x 720 bytes), and ratio=R (ours
# over baseline, both measured in the same run, interleaved and repeated).
#
# Usage: bench/graphics/compare_textures.sh
# Environment: BUILD_DIR (default build/ of the repository; configured and
# built when needed), MIN_TIME (seconds per repetition, default 0.3),
# RUNS or REPETITIONS (default 5).
set -euo pipefail

source "$(dirname "$0")/../lib.sh"
bench_setup . compare-textures 5 0.3
bench_build texture_bench

json="$work/out.json"
VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen "$build/bin/texture_bench" \
  --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$json"

python3 - "$json" <<'PY'
import json, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name", "median") == "median":
        runs[b["run_name"].removesuffix("/real_time")] = b
print("Texture uploads of a 1280 x 720 surface, median of the repetitions (wall time per upload)")
for case in ("create_from_surface", "refresh"):
    ours, base = runs.get(case + "/ours"), runs.get(case + "/baseline")
    if not ours or not base or ours.get("error_occurred") or base.get("error_occurred"):
        print(f"{case:20s} skipped (no OpenGL context)")
        continue
    unit = ours["time_unit"]
    print(f"{case:20s} ours={ours['real_time']:.1f}{unit} baseline={base['real_time']:.1f}{unit} "
          f"ratio={ours['real_time'] / base['real_time']:.2f}")
PY
