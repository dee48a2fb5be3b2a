#!/usr/bin/env bash
# Builds the release build's parts benchmarks and runs them.
# curved_records_500: 500 motion records with an easing curve of two Bezier
# segments (one list each, as 500 moving parts) evaluated every frame of a
# 600-frame motion, against a bare loop doing the same segment search and
# Bezier sum over the same points. Prints the cost per frame and
# ratio=ours/bare. The records walk their list and carry their curve (read
# once per record), so a ratio near 1-2 is expected; a ratio far above means
# the curve is read from the main EX file again for every rate.
# text_append_200 / text_layout_20_lines: a text part sprite appending a
# 200-character message (warm glyph cache) and laying out a 20-line log once
# per frame, each against the sprite engine making the same 200 character
# sprites alone (ratio=ours/engine).
# gui_frame_bench: the parts engine's per-frame step (sort, input pass,
# update) with 500, 1,000, 2,000 and 5,000 parts in trees of depth 5, an idle
# frame and one where every part moves, beside a bare baseline timed in the
# same run (as many records written straight, then one sort by z, y, x).
# Prints ms_per_frame, bare_ms and ratio=ours/bare; compare the 500 and 5,000
# rows for the growth.
# engine_state_bench: the whole-state image of an engine with 2,000 parts
# (test-only parts views, no sprites) saved (written and packed) and loaded
# (unpacked, engine cleared and read back), each beside zlib deflating or
# inflating the same image bytes in the same run. Prints ms, zlib_ms,
# image_bytes and ratio=ours/zlib; loading builds every part, so its ratio
# against a bare inflate is far above 1.
# part_dispatch_bench: SetPos and GetX (operations 44 and 46) of 10,000 parts
# through the "PartsEngine" dispatcher, the parts in the base controller, in
# the top one of 100 pushed controllers or in the bottom one, beside a hash
# map from number to part followed by the same model calls. Prints
# ns_per_part, hash_ns and ratio=ours/hash. Each lookup asks the base list,
# then the pushed lists from the top down (one hash lookup a list), so the
# bottom case grows with the number of controllers above it.
#
# Usage: bench/parts/compare.sh [BENCHMARK FLAGS...]
# Environment: BUILD_DIR (default build/ of the repository; configured when needed).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib.sh"
bench_setup . parts-bench
log="$work/err.txt"
for bench in "$here"/*_bench.cpp; do
  name="$(basename "$bench" .cpp)"
  bench_build "$name"
  "$build/bin/$name" "$@" 2>"$log" | grep 'ratio=' || { cat "$log" >&2; exit 1; }
done
