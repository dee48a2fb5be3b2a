#!/usr/bin/env bash
# Runs the capture benchmark (bench/graphics/capture_bench.cpp) of a release
# build headless: "SystemService" ops 19 (full size) and 20 (divisor 2) on a
# 1920 x 1080 screen of textured quads, against a bare OpenGL draw of the
# same quads read back with glReadPixels into a vector; ratio=R is our time
# over the baseline's (interleaved, repeated, medians).
#
# Usage: bench/graphics/compare_capture.sh
# Environment: BUILD_DIR (default build/ of the repository; configured and
# built when needed), MIN_TIME (seconds per repetition, default 0.3),
# RUNS or REPETITIONS (default 7).
set -euo pipefail

source "$(dirname "$0")/../lib.sh"
bench_setup . compare-capture 7 0.3
bench_build capture_bench

json="$work/out.json"
VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen "$build/bin/capture_bench" \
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
print("Capture of 1920 x 1080 quads into a script array, median of the repetitions (wall time per capture)")
for case in ("capture_op19", "capture_op20"):
    ours, base = runs.get(case + "/ours"), runs.get(case + "/baseline")
    if not ours or not base or ours.get("error_occurred") or base.get("error_occurred"):
        print(f"{case:16s} skipped (no OpenGL context)")
        continue
    unit = ours["time_unit"]
    print(f"{case:16s} ours={ours['real_time']:.2f}{unit} baseline={base['real_time']:.2f}{unit} "
          f"ratio={ours['real_time'] / base['real_time']:.2f}")
PY
