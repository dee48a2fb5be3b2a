#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ and runs each one.
#   fuzz/run.sh [SECONDS] [HARNESS[:WORKERS]...]
# SECONDS per harness (default 60, or no limit when FUZZ_RUNS is set); HARNESS
# names such as jab_file (default: all), optionally with its own worker count.
#   FUZZ_RUNS=N     each harness stops after N inputs in total, shared out
#                   among its workers (with SECONDS too, whichever comes first)
#   FUZZ_WORKERS=K  fuzzer processes per harness (default 1); they share the
#                   harness's corpus folder and each has a log of its own
#   FUZZ_JOBS=N     fuzzer processes at a time (default 1); a harness with K
#                   workers takes K of them (more than N only when run alone)
# Per harness it prints the inputs its workers ran in total and whether
# anything was found; a finding is saved as build-fuzz/fuzz/findings/NAME-*,
# stops the harness's other workers, and the script ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
usage() {
  echo "usage: [FUZZ_RUNS=N] [FUZZ_WORKERS=K] [FUZZ_JOBS=N] fuzz/run.sh [SECONDS] [HARNESS[:WORKERS]...]" >&2
  exit 2
}
is_count() { [[ $1 =~ ^[0-9]+$ ]] && (($1 >= 1)); }

runs=${FUZZ_RUNS:-}
[[ -z $runs ]] || is_count "$runs" || usage
default_workers=${FUZZ_WORKERS:-1}
is_count "$default_workers" || usage
jobs=${FUZZ_JOBS:-1}
is_count "$jobs" || usage
seconds=
if (($#)) && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
  is_count "$seconds" || usage
elif [[ -z $runs ]]; then
  seconds=60
fi
if ((BASH_VERSINFO[0] < 5 || (BASH_VERSINFO[0] == 5 && BASH_VERSINFO[1] < 1))); then
  echo "fuzz/run.sh: needs bash 5.1 or later (wait -p)" >&2
  exit 2
fi

compiler=$(command -v clang++-14 || command -v clang++ || true)
if [[ -z $compiler ]]; then
  echo "fuzz/run.sh: clang++ is missing (Debian packages clang-14 and libclang-rt-14-dev)" >&2
  exit 2
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
  "$compiler" -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - 2>/dev/null; then
  echo "fuzz/run.sh: $compiler cannot link libFuzzer (Debian package libclang-rt-14-dev)" >&2
  exit 2
fi
c_compiler=${compiler/clang++/clang}

dir=$root/build-fuzz
if [[ ! -f $dir/build.ninja ]]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_C_COMPILER="$c_compiler" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" \
    -DVELTORUN_FUZZ=ON -DVELTORUN_BUILD_TESTS=OFF -DVELTORUN_BUILD_BENCH=OFF
fi
cmake --build "$dir" --target fuzz

out=$dir/fuzz
bin=$dir/bin
mapfile -t all < <(cd "$bin" && ls -1 ./*_fuzzer 2>/dev/null | sed 's|^\./||; s|_fuzzer$||' | sort)
if ((${#all[@]} == 0)); then
  echo "fuzz/run.sh: no harness was built in $bin" >&2
  exit 2
fi
specs=("$@")
((${#specs[@]})) || specs=("${all[@]}")
names=()
declare -A workers=()
for spec in "${specs[@]}"; do
  name=${spec%%:*}
  count=$default_workers
  [[ $spec != *:* ]] || count=${spec#*:}
  is_count "$count" || usage
  if [[ ! -x $bin/${name}_fuzzer ]]; then
    echo "fuzz/run.sh: no harness $name (have: ${all[*]})" >&2
    exit 2
  fi
  # A worker asked for no input would only replay the corpus.
  [[ -z $runs ]] || ((count <= runs)) || count=$runs
  names+=("$name")
  workers[$name]=$count
done

mkdir -p "$out/corpus" "$out/findings" "$out/logs"
export VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The log of worker I of a harness with K workers.
log_of() {
  if (($2 == 1)); then
    echo "$out/logs/$1.log"
  else
    echo "$out/logs/$1.w$3.log"
  fi
}

# One harness: its workers grow its corpus from the seeds for the given time
# or number of inputs. Boxes and debug lines of the readers are muted
# (-close_fd_mask); sanitizer and fuzzer reports still reach the logs. The
# first worker to stop on a finding stops the others (they print their stats).
run_one() {
  local name=$1 count=$2 i j pid share done_pid status=0 worker_status
  local -a args pids=()
  mkdir -p "$out/corpus/$name"
  rm -f "$out/logs/$name.log" "$out/logs/$name".w*.log
  for ((i = 1; i <= count; ++i)); do
    args=("$out/corpus/$name" "$out/seeds/$name" -timeout=10 -close_fd_mask=3
      -print_final_stats=1 -artifact_prefix="$out/findings/$name-")
    [[ -z $seconds ]] || args+=(-max_total_time="$seconds")
    if [[ -n $runs ]]; then
      share=$((runs / count + (i <= runs % count ? 1 : 0)))
      args+=(-runs="$share")
    fi
    "$bin/${name}_fuzzer" "${args[@]}" >"$(log_of "$name" "$count" "$i")" 2>&1 &
    pids+=($!)
  done
  for ((i = 0; i < count; ++i)); do
    worker_status=0
    wait -n -p done_pid "${pids[@]}" || worker_status=$?
    for j in "${!pids[@]}"; do
      ((pids[j] != done_pid)) || unset "pids[j]"
    done
    if ((worker_status != 0 && status == 0)); then
      status=$worker_status
      for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
      done
    fi
  done
  return $status
}

report() {
  local name=$1 status=$2 count=$3 elapsed=$4 i log runs_done total=0 unknown='' found='' units logs='' note=''
  for ((i = 1; i <= count; ++i)); do
    log=$(log_of "$name" "$count" "$i")
    runs_done=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [[ -z $runs_done ]]; then
      # A run that stopped without its final stats: its last progress line.
      runs_done=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#' || true)
    fi
    if [[ -z $runs_done ]]; then
      unknown=1
    else
      total=$((total + runs_done))
    fi
    units=$(sed -n 's/.*Test unit written to //p' "$log" | tr '\n' ' ')
    if [[ -n $units ]]; then
      found+=$units
      logs+="$log "
    fi
  done
  [[ -z $unknown ]] || note=" (a worker gave no count)"
  [[ -z $runs ]] || ((total >= runs)) || note+=" (asked $runs)"
  printf '%-16s %12s inputs %3d workers %6ds  ' "$name" "$total" "$count" "$elapsed"
  if [[ -n $found ]]; then
    printf 'FOUND: %s(logs %s)%s\n' "$found" "${logs% }" "$note"
  elif ((status != 0)); then
    printf 'FAILED: exit %d (logs %s)%s\n' "$status" "$(log_of "$name" "$count" 1)" "$note"
  else
    printf 'nothing found%s\n' "$note"
    return 0
  fi
  return 1
}

failed=0
used=0
declare -A harness_of=() started=()
pending=("${names[@]}")
limit=${seconds:+$seconds s}
[[ -z $runs ]] || limit="${limit:+$limit or }$runs inputs"
echo "Running ${#names[@]} harnesses for $limit each, up to $jobs fuzzer processes at a time"
while ((${#pending[@]} + ${#harness_of[@]})); do
  # Start in the given order while the processes fit.
  while ((${#pending[@]})); do
    name=${pending[0]}
    ((used == 0 || used + workers[$name] <= jobs)) || break
    pending=("${pending[@]:1}")
    run_one "$name" "${workers[$name]}" &
    harness_of[$!]=$name
    started[$name]=$SECONDS
    used=$((used + workers[$name]))
  done
  status=0
  wait -n -p done_pid "${!harness_of[@]}" || status=$?
  name=${harness_of[$done_pid]}
  unset "harness_of[$done_pid]"
  used=$((used - workers[$name]))
  report "$name" "$status" "${workers[$name]}" $((SECONDS - started[$name])) || failed=1
done
exit $failed
