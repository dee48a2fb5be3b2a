#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ and runs each one.
#   fuzz/run.sh [SECONDS] [HARNESS...]
# SECONDS per harness (default 60); HARNESS names such as jab_file (default: all).
# FUZZ_JOBS=N runs N harnesses at a time (default 1). Per harness it prints the
# number of inputs run and whether anything was found; a finding is saved as
# build-fuzz/fuzz/findings/NAME-* and the script ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
  echo "usage: fuzz/run.sh [SECONDS] [HARNESS...]" >&2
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
names=("$@")
((${#names[@]})) || names=("${all[@]}")
for name in "${names[@]}"; do
  if [[ ! -x $bin/${name}_fuzzer ]]; then
    echo "fuzz/run.sh: no harness $name (have: ${all[*]})" >&2
    exit 2
  fi
done

mkdir -p "$out/corpus" "$out/findings" "$out/logs"
export VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# One harness: grows its corpus from the seeds for the given time. Boxes and
# debug lines of the readers are muted (-close_fd_mask); sanitizer and fuzzer
# reports still reach the log.
run_one() {
  local name=$1
  mkdir -p "$out/corpus/$name"
  "$bin/${name}_fuzzer" "$out/corpus/$name" "$out/seeds/$name" \
    -max_total_time="$seconds" -timeout=10 -close_fd_mask=3 \
    -print_final_stats=1 -artifact_prefix="$out/findings/$name-" >"$out/logs/$name.log" 2>&1
}

report() {
  local name=$1 status=$2 log=$out/logs/$1.log runs found
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [[ -z $runs ]]; then
    # A run that stopped on a finding prints no final stats.
    runs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
  fi
  found=$(grep -oE "Test unit written to .*" "$log" | sed 's/Test unit written to //' | tr '\n' ' ')
  if ((status == 0)) && [[ -z $found ]]; then
    printf '%-16s %12s inputs  nothing found\n' "$name" "${runs:-?}"
  else
    printf '%-16s %12s inputs  FOUND: %s(log %s)\n' "$name" "${runs:-?}" "${found:-exit $status }" "$log"
    return 1
  fi
}

jobs=${FUZZ_JOBS:-1}
failed=0
declare -A pids=()
pending=("${names[@]}")
running=()
echo "Running ${#names[@]} harnesses for $seconds s each, $jobs at a time"
while ((${#pending[@]} + ${#running[@]})); do
  while ((${#running[@]} < jobs && ${#pending[@]})); do
    name=${pending[0]}
    pending=("${pending[@]:1}")
    run_one "$name" &
    pids[$name]=$!
    running+=("$name")
  done
  # Wait for the oldest and report in start order.
  name=${running[0]}
  running=("${running[@]:1}")
  status=0
  wait "${pids[$name]}" || status=$?
  report "$name" "$status" || failed=1
done
exit $failed
