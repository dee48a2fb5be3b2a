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
  # Leak checking is off: the desktop and audio modules load SDL and the GL driver, which unload
  # their own libraries before the process ends, so what they keep for the process's life is
  # reported from modules that no longer exist and that no suppression can name. Every
  # AddressSanitizer and UndefinedBehaviorSanitizer error still stops the test.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
else
  dir=build
  scripts/configure.sh
fi
cmake --build $dir --parallel "$(nproc)"
cd $dir
# Every test runs headless; the per-test environment that CMake's test discovery
# writes keeps only the first of its variables, so the rest are set here.
export VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Tests that run the program or load test plug-ins take them from this pass's build.
export VELTORUN_BUILD_DIR="$PWD" VELTORUN_SOURCE_DIR="$(dirname "$PWD")"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
