#!/usr/bin/env bash
# Runs each benchmark program of this folder twice: as a compiled script (NAME.vxa, assembled and run
# by the script runner of a release build) and in Lua 5.4 (NAME.lua). Both forms print their results
# as "[global] NAME = VALUE" lines; a run counts only when its lines equal the other form's. Prints,
# per program, the median of the runs of each form and the ratio ours / Lua.
#
# Usage: bench/vm/compare.sh [PROGRAM ...]      (default: every program, in the order below)
# Environment:
#   BUILD_DIR   release build folder (default: build/ of the repository; configured and built when needed)
#   RUNS        timed runs per form (default 5)
#   TIME_LIMIT  seconds one run may take (default 120; 0: no limit); a form whose run passes it is
#               stopped, not run again, and shown as "> LIMIT"
#
# Times are CPU seconds (user + system) of the process, which a busy machine disturbs less than the
# wall clock; the wall-clock medians follow in the last two columns.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
runs="${RUNS:-5}"
limit="${TIME_LIMIT:-120}"

declare -A titles=(
  [fib]="1  fib(30), recursive"
  [loop]="2  10^8 x (sum += i mod 7)"
  [strings]="3  10^6 appends + search"
  [sort_builtin]="4a sort 10^6 ints, built-in order"
  [sort_compare]="4b sort 10^5 ints, compare function"
)
all=(fib loop strings sort_builtin sort_compare)
programs=("$@")
((${#programs[@]})) || programs=("${all[@]}")
for p in "${programs[@]}"; do
  [[ -n "${titles[$p]:-}" ]] || { echo "unknown program: $p (known: ${all[*]})" >&2; exit 2; }
done

# Lua 5.4 from Debian.
if ! command -v lua5.4 >/dev/null 2>&1; then
  echo "Installing lua5.4"
  sudo=()
  [[ "$(id -u)" == 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends lua5.4 >/dev/null
fi

# The release build of the assembler and the script runner.
work="$(mktemp -d "${TMPDIR:-/tmp}/vm-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; exit 1; }
fi
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
  echo "$build is not a release build" >&2
  exit 1
fi
cmake --build "$build" --target vxb-asm script-runner >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; exit 1; }

# run FORM FILE...: one timed run into $work/FORM.out / .err; sets cpu and wall (seconds), and
# status (0, or "timeout", or the exit status).
run() {
  local form="$1"
  shift
  local times="$work/$form.time"
  local TIMEFORMAT="%3R %3U %3S"
  set +e
  { time timeout "$limit" "$@" >"$work/$form.out" 2>"$work/$form.err"; } 2>"$times"
  status=$?
  set -e
  ((status == 124)) && status=timeout
  local real user sys
  read -r real user sys <"$times"
  wall="$real"
  cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')"
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The end of main is reported through the error box; any other box is a script error.
script_error() {
  grep '^\[box\] ' "$work/ours.err" | grep -v '^\[box\] main関数の処理が終わりました$' | head -n 3 || true
}

echo "Compiled script (${build#"$root/"}/bin/script-runner) against $(lua5.4 -v 2>&1 | head -n 1)"
echo "median of $runs runs; CPU seconds (user + system); wall-clock medians last"
printf '%-38s %10s %10s %9s %10s %10s\n' "program" "ours" "Lua" "ours/Lua" "ours wall" "Lua wall"
failed=0
for p in "${programs[@]}"; do
  title="${titles[$p]}"
  if ! "$build/bin/vxb-asm" "$here/$p.vxa" "$work/$p.vxb" 2>"$work/asm.err"; then
    printf '%-38s assembling failed: %s\n' "$title" "$(head -n 1 "$work/asm.err")"
    failed=1
    continue
  fi
  ours_cpu=() lua_cpu=() ours_wall=() lua_wall=()
  ours_over="" lua_over="" problem=""
  for ((i = 0; i < runs; i++)); do
    if [[ -z "$lua_over" ]]; then
      run lua lua5.4 "$here/$p.lua"
      if [[ "$status" == timeout ]]; then
        lua_over="$cpu"
      elif [[ "$status" != 0 ]]; then
        problem="Lua failed: $(tail -n 1 "$work/lua.err")"
        break
      else
        lua_cpu+=("$cpu") lua_wall+=("$wall")
        cp "$work/lua.out" "$work/expected.out"
      fi
    fi
    if [[ -z "$ours_over" ]]; then
      run ours "$build/bin/script-runner" "$work/$p.vxb"
      if [[ "$status" == timeout ]]; then
        ours_over="$cpu"
      elif [[ "$status" != 0 ]]; then
        problem="script runner exit status $status: $(tail -n 1 "$work/ours.err")"
        break
      else
        error="$(script_error)"
        if [[ -n "$error" ]]; then
          problem="script error: ${error//$'\n'/ | }"
          break
        fi
        if [[ -f "$work/expected.out" ]] && ! cmp -s "$work/ours.out" "$work/expected.out"; then
          problem="results differ: ours [$(paste -sd' ' "$work/ours.out")] Lua [$(paste -sd' ' "$work/expected.out")]"
          break
        fi
        ours_cpu+=("$cpu") ours_wall+=("$wall")
      fi
    fi
    [[ -n "$ours_over" && -n "$lua_over" ]] && break
  done
  rm -f "$work/expected.out"
  if [[ -n "$problem" ]]; then
    printf '%-38s %s\n' "$title" "$problem"
    failed=1
    continue
  fi
  # A stopped run gives lower bounds: the CPU seconds it had used, the time limit.
  if [[ -n "$ours_over" ]]; then
    o="> $ours_over" ow="> $limit"
  else
    o="$(median "${ours_cpu[@]}")" ow="$(median "${ours_wall[@]}")"
  fi
  if [[ -n "$lua_over" ]]; then
    l="> $lua_over" lw="> $limit"
  else
    l="$(median "${lua_cpu[@]}")" lw="$(median "${lua_wall[@]}")"
  fi
  if [[ -n "$ours_over$lua_over" ]]; then
    if [[ -n "$ours_over" && -z "$lua_over" ]]; then
      ratio="> $(awk -v o="$ours_over" -v l="$l" 'BEGIN { printf "%.1f", o / (l > 0.001 ? l : 0.001) }')"
    else
      ratio="?"
    fi
  else
    ratio="$(awk -v o="$o" -v l="$l" 'BEGIN { printf "%.2f", o / (l > 0.001 ? l : 0.001) }')"
  fi
  printf '%-38s %10s %10s %9s %10s %10s\n' "$title" "$o" "$l" "$ratio" "$ow" "$lw"
done
exit "$failed"
