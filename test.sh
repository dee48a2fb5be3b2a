#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   ./test.sh             release build in build/
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
if [[ "${1:-}" == "--sanitize" ]]; then
  dir=build-sanitize
  if [[ ! -f $dir/build.ninja ]]; then
    cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTORUN_SANITIZE=ON -DVELTORUN_BUILD_BENCH=OFF
  fi
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
else
  dir=build
  scripts/configure.sh
fi
cmake --build $dir --parallel "$(nproc)"
cd $dir
# Every test runs headless; the per-test environment that CMake's test discovery
# writes keeps only the first of its variables, so the rest are set here.
export VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
