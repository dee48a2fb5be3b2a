#!/usr/bin/env bash
# Runs the device benchmarks (bench/graphics/device_bench.cpp) of a release
# build headless and prints one line per case: our time, the bare baseline's,
# and ratio=R (ours over baseline, both measured in the same run).
#
# Usage: bench/graphics/compare_device.sh
# Environment: BUILD_DIR (default build/ of the repository; configured and
# built when needed), MIN_TIME (seconds per benchmark, default 0.5).
set -euo pipefail

source "$(dirname "$0")/../lib.sh"
bench_setup . compare-device 1 0.5
bench_build device_bench

json="$work/out.json"
VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen "$build/bin/device_bench" \
  --benchmark_min_time="$min_time" --benchmark_format=json >"$json"

python3 - "$json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
cases = sorted({name.split("/")[0] for name in runs})
for case in cases:
    ours, base = runs.get(case + "/ours"), runs.get(case + "/baseline")
    if not ours or not base or ours.get("error_occurred") or base.get("error_occurred"):
        print(f"{case:16s} skipped (no OpenGL context)")
        continue
    unit = ours["time_unit"]
    print(f"{case:16s} ours={ours['real_time']:.1f}{unit} baseline={base['real_time']:.1f}{unit} "
          f"ratio={ours['real_time'] / base['real_time']:.2f}")
PY
