#!/usr/bin/env bash
# Runs each benchmark program of this folder twice: as a compiled script (NAME.vxa, assembled and run
# by the script runner of a release build) and in Lua 5.4 (NAME.lua). Both forms print their results
# as "[global] NAME = VALUE" lines; a run counts only when its lines equal the other form's. Prints,
# per program, the median of the runs of each form and the ratio ours / Lua (repeated at the line's end
# as ratio=R, the form every area's compare script ends its lines with).
#
# The program "profiler" runs fib.vxa and fib_profiled.vxa (the same with the call profiler of the
# machine's own library on around it) by the script runner, one after the other in each round, and
# prints the medians and the ratio profiler on / off. The program "debugger" runs debugger.sh beside
# this script: the script debugger's trace callback, breakpoints and line stepping, ours / baseline.
#
# Usage: bench/vm/compare.sh [PROGRAM ...]      (default: every program, in the order below)
# Environment:
#   BUILD_DIR   release build folder (default: build/ of the repository; configured and built when needed)
#   RUNS        timed runs per form (default 5)
#   TIME_LIMIT  seconds one run may take (default 120; 0: no limit); a form whose run passes it is
#               stopped, not run again, and shown as "> LIMIT"
#   BASELINE    a script runner of an earlier build (say, before a change to the machine): each Lua
#               program also runs by it, in the same rounds, on a line of its own below ours
#   PIN         1 (default): every form of a round runs on the same core, the rounds taking the cores
#               this script may use in turn, so that each form meets the same cores (on a virtual machine
#               some cores can run at half speed for minutes, and a form that met them alone would carry
#               that into the ratio); 0: the system places each run
#
# Times are CPU seconds (user + system) of the process, which a busy machine disturbs less than the
# wall clock; the wall-clock medians follow in the last two columns.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
runs="${RUNS:-5}"
limit="${TIME_LIMIT:-120}"

# The cores this script may run on ("0-3,6" -> 0 1 2 3 6); round i pins its runs to the i-th, in turn.
cores=()
if [[ "${PIN:-1}" == 1 ]] && command -v taskset >/dev/null 2>&1; then
  IFS=, read -ra ranges <<<"$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status)"
  for range in "${ranges[@]}"; do
    for ((c = ${range%-*}; c <= ${range#*-}; c++)); do cores+=("$c"); done
  done
fi
pin=()
# pin_round I: the runs that follow go to round I's core.
pin_round() {
  ((${#cores[@]})) && pin=(taskset -c "${cores[$1 % ${#cores[@]}]}")
  return 0
}

declare -A titles=(
  [fib]="1  fib(30), recursive"
  [loop]="2  10^8 x (sum += i mod 7)"
  [strings]="3  10^6 appends + search"
  [sort_builtin]="4a  sort 10^6 ints, built-in order"
  [sort_compare]="4b  sort 10^5 ints, compare function"
  [profiler]="5  fib(30), profiler on / off"
  [debugger]="6  the script debugger's trace callback"
)
all=(fib loop strings sort_builtin sort_compare profiler debugger)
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
  { time "${pin[@]}" timeout "$limit" "$@" >"$work/$form.out" 2>"$work/$form.err"; } 2>"$times"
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
  grep '^\[box\] ' "$work/${1:-ours}.err" | grep -v '^\[box\] main関数の処理が終わりました$' | head -n 3 || true
}

baseline="${BASELINE:-}"
if [[ -n "$baseline" && ! -x "$baseline" ]]; then
  echo "BASELINE is not an executable: $baseline" >&2
  exit 2
fi

# profiler_pair: the "profiler" program; fib.vxb and fib_profiled.vxb by the script runner.
profiler_pair() {
  local title="$1"
  if ! "$build/bin/vxb-asm" "$here/fib.vxa" "$work/off.vxb" 2>"$work/asm.err" ||
    ! "$build/bin/vxb-asm" "$here/fib_profiled.vxa" "$work/on.vxb" 2>>"$work/asm.err"; then
    printf '%-38s assembling failed: %s\n' "$title" "$(head -n 1 "$work/asm.err")"
    failed=1
    return
  fi
  local off_cpu=() on_cpu=() off_wall=() on_wall=() problem="" error
  for ((i = 0; i < runs; i++)); do
    pin_round "$i"
    run off "$build/bin/script-runner" "$work/off.vxb"
    [[ "$status" == 0 ]] || { problem="profiler off: exit status $status"; break; }
    off_cpu+=("$cpu") off_wall+=("$wall")
    run on "$build/bin/script-runner" "$work/on.vxb"
    [[ "$status" == 0 ]] || { problem="profiler on: exit status $status"; break; }
    on_cpu+=("$cpu") on_wall+=("$wall")
    error="$(script_error off)$(script_error on)"
    if [[ -n "$error" ]]; then
      problem="script error: ${error//$'\n'/ | }"
      break
    fi
    if ! cmp -s "$work/off.out" "$work/on.out"; then
      problem="results differ: off [$(paste -sd' ' "$work/off.out")] on [$(paste -sd' ' "$work/on.out")]"
      break
    fi
    # The profiler ran: its report is in the debug output.
    if ! grep -q '^\[debug\] 総時間リスト' "$work/on.err"; then
      problem="no profiler report"
      break
    fi
  done
  if [[ -n "$problem" ]]; then
    printf '%-38s %s\n' "$title" "$problem"
    failed=1
    return
  fi
  local on off
  on="$(median "${on_cpu[@]}")" off="$(median "${off_cpu[@]}")"
  echo
  printf '%-38s %10s %10s %9s %10s %10s\n' "program" "on" "off" "on/off" "on wall" "off wall"
  local ratio
  ratio="$(awk -v o="$on" -v f="$off" 'BEGIN { printf "%.2f", o / (f > 0.001 ? f : 0.001) }')"
  printf '%-38s %10s %10s %9s %10s %10s  ratio=%s\n' "$title" "$on" "$off" "$ratio" \
    "$(median "${on_wall[@]}")" "$(median "${off_wall[@]}")" "$ratio"
}

echo "Compiled script (${build#"$root/"}/bin/script-runner) against $(lua5.4 -v 2>&1 | head -n 1)"
echo "median of $runs runs; CPU seconds (user + system); wall-clock medians last"
((${#cores[@]})) && echo "each round's forms on one core, the rounds on cores ${cores[*]} in turn"
printf '%-38s %10s %10s %9s %10s %10s\n' "program" "ours" "Lua" "ours/Lua" "ours wall" "Lua wall"
failed=0
for p in "${programs[@]}"; do
  title="${titles[$p]}"
  if [[ "$p" == profiler ]]; then
    profiler_pair "$title"
    continue
  fi
  if [[ "$p" == debugger ]]; then
    echo
    BUILD_DIR="$build" RUNS="$runs" "$here/debugger.sh" || failed=1
    continue
  fi
  if ! "$build/bin/vxb-asm" "$here/$p.vxa" "$work/$p.vxb" 2>"$work/asm.err"; then
    printf '%-38s assembling failed: %s\n' "$title" "$(head -n 1 "$work/asm.err")"
    failed=1
    continue
  fi
  ours_cpu=() lua_cpu=() ours_wall=() lua_wall=() base_cpu=() base_wall=()
  ours_over="" lua_over="" problem=""
  for ((i = 0; i < runs; i++)); do
    pin_round "$i"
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
    if [[ -n "$baseline" && -z "$ours_over" ]]; then
      run base "$baseline" "$work/$p.vxb"
      if [[ "$status" != 0 ]]; then
        problem="baseline runner exit status $status: $(tail -n 1 "$work/base.err")"
        break
      fi
      if [[ -f "$work/expected.out" ]] && ! cmp -s "$work/base.out" "$work/expected.out"; then
        problem="baseline results differ: [$(paste -sd' ' "$work/base.out")]"
        break
      fi
      base_cpu+=("$cpu") base_wall+=("$wall")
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
  printf '%-38s %10s %10s %9s %10s %10s  ratio=%s\n' "$title" "$o" "$l" "$ratio" "$ow" "$lw" "${ratio// /}"
  if ((${#base_cpu[@]})) && [[ -z "$lua_over" ]]; then
    b="$(median "${base_cpu[@]}")"
    br="$(awk -v o="$b" -v l="$l" 'BEGIN { printf "%.2f", o / (l > 0.001 ? l : 0.001) }')"
    printf '%-38s %10s %10s %9s %10s %10s  ratio=%s\n' "   baseline runner" "$b" "$l" "$br" \
      "$(median "${base_wall[@]}")" "$lw" "$br"
  fi
done
exit "$failed"
