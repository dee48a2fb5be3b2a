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
#   REPETITIONS   repetitions of each case (default 7)
#   MIN_TIME      seconds each repetition runs at least (default 0.3)
#
# Times are CPU microseconds per operation on the whole frame.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
repetitions="${REPETITIONS:-7}"
min_time="${MIN_TIME:-0.3}"
filter="${1:-.}"

work="$(mktemp -d "${TMPDIR:-/tmp}/graph-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; exit 1; }
fi
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
  echo "$build is not a release build" >&2
  exit 1
fi
cmake --build "$build" --target graph_bench >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }

"$build/bin/graph_bench" \
  --benchmark_filter="$filter" \
  --benchmark_repetitions="$repetitions" \
  --benchmark_min_time="$min_time" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_format=csv >"$work/out.csv" 2>"$work/err.txt" || { cat "$work/err.txt" >&2; exit 1; }

echo "Pixel operations on 1920 x 1080, median of $repetitions interleaved repetitions (CPU us per frame)"
# CSV: name,iterations,real_time,cpu_time,time_unit,...; names "CASE/ours_median", "CASE/baseline_median".
# Cases in the order of graph_bench.cpp, whatever order they ran in.
awk -F, -v order="CopyRect CopyRGB CopyRGBNoAlpha FillRect BlendByRate BlendBySourceAlpha BlendBySourceAlphaNoAlpha Multiply ResizeAreaAverage BoxBlur" '
  $1 ~ /_median"?$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    split(name, part, "/")
    time[part[1], part[2]] = $4
  }
  END {
    n = split(order, cases, " ")
    for (i = 1; i <= n; i++) {
      c = cases[i]
      if (!((c, "ours") in time) || !((c, "baseline") in time)) continue
      o = time[c, "ours"]; b = time[c, "baseline"]
      printf "%-28s ours=%9.1f us  baseline=%9.1f us  ratio=%.2f\n", c, o, b, (b > 0 ? o / b : 0)
    }
  }' "$work/out.csv"

# The CG manager's cache hit and miss come from their own program.
BUILD_DIR="$build" REPETITIONS="$repetitions" MIN_TIME="$min_time" "$here/compare_cg.sh" "$filter"

# The sprite renderer against a bare OpenGL batch, and the scaled Present
# against a bare textured quad, from their own programs.
BUILD_DIR="$build" "$here/compare_sprites.sh"
BUILD_DIR="$build" "$here/compare_present.sh"
