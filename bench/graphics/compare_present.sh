#!/usr/bin/env bash
# Runs the scaled Present benchmark (bench/graphics/present_bench.cpp) of a
# release build headless: a 1280 x 720 game frame presented into a
# 1920 x 1080 client in filter modes 0 (bilinear) and 1 (bicubic), against a
# bare OpenGL textured quad doing the same stretch, each frame ending with
# glFinish (mode 1 against the same 16-tap bicubic filter in a bare program);
# ratio=R is our frame time over the baseline's (interleaved,
# repeated, medians).
#
# Usage: bench/graphics/compare_present.sh
# Environment: BUILD_DIR (default build/ of the repository; configured and
# built when needed), MIN_TIME (seconds per repetition, default 0.3),
# RUNS or REPETITIONS (default 7).
set -euo pipefail

source "$(dirname "$0")/../lib.sh"
bench_setup . compare-present 7 0.3
bench_build present_bench

json="$work/out.json"
VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen "$build/bin/present_bench" \
  --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$json"

python3 - "$json" <<'PY'
import json, re, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name", "median") == "median":
        name = re.sub(r"/(\d+)?/?real_time$", "", b["run_name"]).removesuffix("/real_time")
        runs[re.sub(r"/ours/\d+$", "/ours", name)] = b
print("Present 1280 x 720 into 1920 x 1080, median of the repetitions (wall time per frame)")
for case in ("present_mode0", "present_mode1"):
    ours, base = runs.get(case + "/ours"), runs.get(case + "/baseline")
    if not ours or not base or ours.get("error_occurred") or base.get("error_occurred"):
        print(f"{case:16s} skipped (no OpenGL context)")
        continue
    unit = ours["time_unit"]
    print(f"{case:16s} ours={ours['real_time']:.0f}{unit} baseline={base['real_time']:.0f}{unit} "
          f"ratio={ours['real_time'] / base['real_time']:.2f}")
PY
