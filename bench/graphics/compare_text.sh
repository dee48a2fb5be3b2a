#!/usr/bin/env bash
# Runs the text sprite benchmarks (bench/graphics/text_bench.cpp) of a release
# build and prints one line per case: our time, the baseline's, and ratio=R
# (ours over baseline, both measured in the same run, interleaved and repeated).
#
# Usage: bench/graphics/compare_text.sh
# Environment: BUILD_DIR (default build/ of the repository; configured and
# built when needed), MIN_TIME (seconds per repetition, default 0.2),
# RUNS or REPETITIONS (default 5).
set -euo pipefail

source "$(dirname "$0")/../lib.sh"
bench_setup . compare-text 5 0.2
bench_build text_bench

json="$work/out.json"
VELTORUN_HEADLESS=1 "$build/bin/text_bench" \
  --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$json"

python3 - "$json" <<'PY'
import json, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name", "median") == "median":
        runs[b["run_name"].removesuffix("/real_time")] = b
print("Text sprites of one kanji, median of the repetitions (wall time per call)")
cases = [(f"create/{s}/{e}", f"create size={s} edge={e}") for s in (16, 32, 64) for e in (0, 2, 4)]
cases.append(("cache_hit", "cache hit"))
for key, label in cases:
    parts = key.split("/", 1)
    ours_key = parts[0] + "/ours" + ("/" + parts[1] if len(parts) > 1 else "")
    base_key = parts[0] + "/baseline" + ("/" + parts[1] if len(parts) > 1 else "")
    ours, base = runs.get(ours_key), runs.get(base_key)
    if not ours or not base or ours.get("error_occurred") or base.get("error_occurred"):
        print(f"{label:24s} skipped")
        continue
    unit = ours["time_unit"]
    print(f"{label:24s} ours={ours['real_time']:.2f}{unit} baseline={base['real_time']:.2f}{unit} "
          f"ratio={ours['real_time'] / base['real_time']:.2f}")
PY
