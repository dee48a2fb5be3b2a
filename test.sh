#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   ./test.sh             release build in build/
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer + LeakSanitizer build in build-sanitize/
#   ./test.sh --tsan      ThreadSanitizer build in build-tsan/: the test executables whose code starts threads
# Extra arguments after the mode go to ctest (for example --repeat until-fail:3 --schedule-random).
set -euo pipefail
cd "$(dirname "$0")"
mode=plain
case "${1:-}" in
  --sanitize) mode=sanitize; shift ;;
  --tsan) mode=tsan; shift ;;
  --plain) shift ;;
esac
scripts/install-deps.sh
here="$PWD"
# The sanitizer builds are compiled by clang, whose instrumented code builds in
# about three quarters of GCC's time; the release build stays with GCC. A build
# folder that an earlier version configured with another compiler starts afresh.
configure_with_clang() {
  local dir=$1; shift
  if [[ -f $dir/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  if [[ ! -f $dir/build.ninja ]]; then
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTORUN_BUILD_BENCH=OFF "$@"
  fi
}
ctest_args=(--output-on-failure --parallel "$(nproc)")
case $mode in
  sanitize)
    dir=build-sanitize
    configure_with_clang $dir -DVELTORUN_SANITIZE=ON
    # intercept_tls_get_addr=0, first needed with GCC 12's runtime and kept with
    # clang's, which comes from the same sources: the runtime takes a
    # thread-local block that malloc placed 16 bytes into a page for one laid
    # out as old glibc laid them out, reads its bounds from the allocator's own
    # bytes, and the leak check then faults ("Tracer caught signal 11"). Untracked, such blocks are
    # scanned as the heap blocks they are, reached through the thread's DTV.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:intercept_tls_get_addr=0
    export LSAN_OPTIONS=suppressions=$here/scripts/sanitizers/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    cmake --build $dir --parallel "$(nproc)"
    ;;
  tsan)
    dir=build-tsan
    configure_with_clang $dir -DVELTORUN_TSAN=ON
    # A failed allocation returns null, as the tests of heap failures expect.
    export TSAN_OPTIONS="suppressions=$here/scripts/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1:exitcode=66:allocator_may_return_null=1"
    # Only what the threaded tests need is built.
    cmake --build $dir --parallel "$(nproc)" --target veltorun_threaded_tests
    ctest_args+=(-L threads)
    ;;
  plain)
    dir=build
    scripts/configure.sh
    cmake --build $dir --parallel "$(nproc)"
    ;;
esac
cd $dir
# Every test runs headless; the per-test environment that CMake's test discovery
# writes keeps only the first of its variables, so the rest are set here.
export VELTORUN_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Mesa keeps the shader code it compiles in one cache a user (whatever HOME
# says), shared by every run, build and test; an entry an earlier run left can
# stand in for what the driver makes of a draw afresh, so that a picture test
# passes here and fails on a fresh machine. Every test compiles afresh (about
# 6% more CPU time for the whole run).
export MESA_SHADER_CACHE_DISABLE=true
# Tests that run the program or load test plug-ins take them from this pass's build.
export VELTORUN_BUILD_DIR="$PWD" VELTORUN_SOURCE_DIR="$(dirname "$PWD")"
# Each test carries its own time limit (cmake/veltorun.cmake), so a hang fails
# within a minute or two instead of holding the run.
ctest "${ctest_args[@]}" "$@"
