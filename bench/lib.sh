# Shared shell of the bench compare scripts; sourced, not run. A script sets nothing before sourcing
# but may read, after `bench_setup FILTER NAME [REPETITIONS MIN_TIME]`:
#   root, build        repository and release build folder (BUILD_DIR, default build/ of the repository)
#   repetitions        RUNS, else REPETITIONS, else 7 (or the third argument): repetitions of each
#                      case (the median is printed)
#   min_time           MIN_TIME, else 0.3 (or the fourth argument): seconds each repetition runs at least
#   filter             the first argument, else "." (a case regex)
#   work               a temporary folder removed on exit
# Then `bench_build TARGET...` configures a missing build, refuses a non-release one and builds the
# targets; `bench_run_csv BINARY [FLAGS...]` runs a Google Benchmark binary headless with the cases
# interleaved at random into "$work/out.csv"; `bench_print_pairs ORDER UNIT SCALE COLUMN` prints one
# line a case from the CSV's "CASE/ours_median" and "CASE/baseline_median" rows, ending in ratio=R.

bench_setup() {
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  build="${BUILD_DIR:-$root/build}"
  repetitions="${RUNS:-${REPETITIONS:-${3:-7}}}"
  min_time="${MIN_TIME:-${4:-0.3}}"
  filter="${1:-.}"
  work="$(mktemp -d "${TMPDIR:-/tmp}/$2.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
}

bench_build() {
  if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/build.log" 2>&1 ||
      { cat "$work/build.log" >&2; exit 1; }
  fi
  if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
    echo "$build is not a release build" >&2
    exit 1
  fi
  cmake --build "$build" -j4 --target "$@" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
}

bench_run_csv() {
  local binary="$1"
  shift
  VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/bin/$binary" \
    --benchmark_filter="$filter" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_min_time="$min_time" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=csv "$@" >"$work/out.csv" 2>"$work/err.txt" || { cat "$work/err.txt" >&2; exit 1; }
}

# ORDER: case names in the order to print; UNIT: the unit's label; SCALE: what the CSV time is
# multiplied by to give UNIT; COLUMN: 3 for real (or manual) time, 4 for CPU time. A case whose side
# failed prints that side as "failed" and ratio=n/a, with the benchmark's error message.
bench_print_pairs() {
  awk -F, -v order="$1" -v unit="$2" -v scale="$3" -v column="$4" '
    $1 ~ /_median"?$/ {
      name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); sub(/\/iterations:[0-9]+/, "", name)
      sub(/\/manual_time$/, "", name)
      split(name, part, "/")
      time[part[1], part[2]] = $column * scale
    }
    $0 ~ /,true,/ || $0 ~ /ERROR/ {
      name = $1; gsub(/"/, "", name); split(name, part, "/")
      message = $0; sub(/.*,true,"?/, "", message); gsub(/"/, "", message)
      failed[part[1], part[2]] = message
    }
    END {
      n = split(order, cases, " ")
      for (i = 1; i <= n; i++) {
        c = cases[i]
        if (!((c, "ours") in time) && !((c, "ours") in failed)) continue
        if (!((c, "baseline") in time) && !((c, "baseline") in failed)) continue
        o = ((c, "ours") in time) ? sprintf("%9.1f %s", time[c, "ours"], unit) : "   failed"
        b = ((c, "baseline") in time) ? sprintf("%9.1f %s", time[c, "baseline"], unit) : "   failed"
        if (((c, "ours") in time) && ((c, "baseline") in time) && time[c, "baseline"] > 0)
          r = sprintf("%.2f", time[c, "ours"] / time[c, "baseline"])
        else
          r = "n/a"
        for (side in failed) { split(side, key, SUBSEP); if (key[1] == c) print c "/" key[2] ": " failed[side] }
        printf "%-28s ours=%s  baseline=%s  ratio=%s\n", c, o, b, r
      }
    }' "$work/out.csv"
}
