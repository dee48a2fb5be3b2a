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
# Each part carries the parts view with a CG in its normal slot, so the step
# pushes every part into its sprite record; the baseline writes the position
# and depth of as many sprite records straight into the sprite engine. The
# heap is set up as the program sets it up (large pages; app/main.cpp). Runs
# RUNS (else 7) repetitions of each case, interleaved, and prints the medians:
# one line a case (ours, baseline, ratio=ours/baseline), then the growth from
# 500 to 5,000 parts of each side (n log n predicts x13.7), the moving one
# also as "gui_frame_growth/500-5000 ... ratio=G" with G our growth (the
# line bench/check.sh holds against its target). The growth of the
# moving step is also given for each side's fastest frame (the median over
# the repetitions of each run's fastest): on a machine shared with other
# work, the means at 5,000 parts also hold what the neighbours took from the
# caches, which the fastest frames leave out.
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
# flat_load_bench (case flat_load): parsing a ".flat" animation of about
# 2 MB (200 graphic layers of 600 frames, packed, eight PNG images) beside
# inflating its timeline body and decoding its images alone, alternating in
# one run; medians of processor time, ratio=ours/baseline (target <= 1.3).
# flat_bench (case flat_step): a Flat part sprite of 1,000 image layers of
# 32 x 32 (eight images, every key moving every frame) at 1280 x 720 over the
# sprite engine model: its per-frame step (keys folded, corners projected,
# records written) beside a bare loop folding the same keys with the same
# matrix calls into as many records; medians of processor time,
# ratio=ours/baseline (target <= 2). Also reported: catch_up_1s_ms (the
# update after a 1 s stall at 60 frames a second) and the most allocations
# of a steady frame for image and for nested layers (0 expected). Case
# flat_draw: the same step plus the scene renderer's build and draw and
# glFinish (headless EGL), beside the same 1,000 quads written straight into
# sprite-engine records (corners computed ahead) and drawn by the same
# renderer; wall-clock medians, ratio=ours/baseline (target <= 1.5).
# widget_bench (cases widget_buttons_500, widget_check_boxes_500): the
# engine's per-frame step with 500 push buttons (500 captioned check boxes)
# drawn by the default artwork, one under the cursor, beside as many parts
# views as the widgets hold inner parts (500; 1,000 for the check boxes' box
# and label), each showing a CG of its inner part's size, alternating in one
# run. The hovered part is hovered as in a game: its input source reports
# the cursor over it every frame (the parts view queues its hover message;
# the widget's inner part tells the widget, which reports its own hover
# from its update). Medians, ratio=ours/baseline (target <= 1.5).
# text_box_bench: a focused single-line text box of 2,000 characters, caret
# at the end. textbox_2000_idle: one frame of the box beside one
# GetTextWidth call over the same text plus the idle update of a part showing
# that text (target <= 2; the box measures the text before the caret
# character by character and keeps the widths per style, so an idle frame
# compares the text and measures nothing). textbox_typing: one character
# typed at the end of 1,999 and the frame that shows it, beside a text part
# given the whole text once per frame (target <= 1.5). Medians of processor
# time, ratio=ours/baseline.
# flat_particles_bench (cases flat_particles_straight, flat_particles_curved):
# a Flat sprite's emitter keeping about 1,000 particles alive (4 x 4 image,
# life 60, spread on) stepped and drawn by the scene renderer with glFinish at
# 1280 x 720, beside as many sprite-engine records moved by a bare loop (for
# curved paths, the same 1,024-sample walk of each particle's curve) and drawn
# by the same renderer; wall-clock medians, ratio=ours/baseline (targets <= 2
# straight, <= 1.3 curved). Also reported: step_ms (the step alone), the
# generator's draws in a steady frame, and the most allocations of a steady
# frame for follow modes 0, 1 and 2 (0 expected for modes 1 and 2).
# list_box_bench: list_scroll_10000, a list box of 10,000 items with 30 rows
# moved three items every frame, beside 30 bare text-sprite parts given the
# same 30 new texts each frame (target <= 1.5); list_idle_growth, the idle
# frame of a list of 10,000 items over one of 1,000 (target <= 1.2: no work
# per item in a frame); list_fill, operation 219 through the dispatcher for
# 10,000 items over 1,000 (target <= 12, linear). Medians of processor time.
# multi_text_box_bench: a focused multi-line text box, caret at the end.
# multiline_2000_idle (40 lines of 50 characters) and multiline_20000_idle
# (400 lines, the limit raised): one frame beside one GetTextWidth call per
# line (target <= 2); multiline_2000_idle_text_part: the same frame beside
# those calls plus the idle update of a part showing the same text;
# multiline_typing: one character typed at the end of 1,999 and its frame,
# beside a text part given the whole text once per frame (target <= 1.5).
# An unchanged text sprite lays out nothing and walks no line: what an idle
# box frame does per line of its text is comparing its bytes.
# layout_box_bench: layout_flat_1000 (one box, 1,000 leaf children) and
# layout_nested_1000 (10 x 10 x 10 in nested boxes), every box's arrangement
# of a frame beside a bare pass asking each leaf's view its width and height
# once and writing as many offsets (targets <= 4 and <= 25).
#
# Run time: gui_frame_bench and parts_list_bench run RUNS (else 7)
# repetitions of MIN_TIME (else 0.3) seconds, interleaved; the other programs
# repeat each case as they say (most 5 times) for MIN_TIME (else 0.3)
# seconds each, so that the whole area runs in a few minutes.
#
# Usage: bench/parts/compare.sh [BENCHMARK FLAGS...]
# Environment: BUILD_DIR (default build/ of the repository; configured when needed), RUNS (or
# REPETITIONS), MIN_TIME.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib.sh"
bench_setup . parts-bench
log="$work/err.txt"
# The frame step's medians from the CSV (its counters are raw numbers there):
# one line a case, then the growth of each side from 500 to 5,000 parts.
print_frame_step() {
  awk -F, '
    $1 == "name" { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); column[h] = i }; next }
    $0 ~ /,true,/ { print "gui_frame_bench: " $0 > "/dev/stderr"; failed = 1; next }
    $1 ~ /_median"?$/ {
      name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); sub(/^BM_PartsFrame\//, "", name)
      split(name, part, "/")
      ours[part[1], part[2]] = $column["ms_per_frame"]
      bare[part[1], part[2]] = $column["bare_ms"]
      oursFastest[part[1], part[2]] = $column["fastest_ms"]
      bareFastest[part[1], part[2]] = $column["bare_fastest_ms"]
    }
    END {
      if (failed) exit 1
      split("idle moving", kinds, " ")
      split("500 1000 2000 5000", sizes, " ")
      for (k = 1; k <= 2; k++)
        for (s = 1; s <= 4; s++) {
          c = kinds[k] SUBSEP sizes[s]
          if (!(c in ours)) continue
          printf "gui_frame_%-14s ours=%9.3f ms  baseline=%9.3f ms  ratio=%.2f\n", kinds[k] "/" sizes[s],
                 ours[c], bare[c], (bare[c] > 0) ? ours[c] / bare[c] : 0
        }
      for (k = 1; k <= 2; k++) {
        a = kinds[k] SUBSEP 500; b = kinds[k] SUBSEP 5000
        if (!(a in ours) || !(b in ours) || ours[a] <= 0 || bare[a] <= 0) continue
        printf "gui_frame_%-14s growth 500->5000: ours=x%.1f  baseline=x%.1f\n", kinds[k], ours[b] / ours[a],
               bare[b] / bare[a]
        # The moving growth once more, as a line bench/check.sh reads: its ratio= is our growth.
        if (kinds[k] == "moving")
          printf "%-28s ours=x%.2f  baseline=x%.2f  ratio=%.2f\n", "gui_frame_growth/500-5000", ours[b] / ours[a],
                 bare[b] / bare[a], ours[b] / ours[a]
      }
      a = "moving" SUBSEP 500; b = "moving" SUBSEP 5000
      if (oursFastest[a] > 0 && bareFastest[a] > 0)
        printf "gui_frame_%-14s growth 500->5000, fastest frames: ours=x%.1f  baseline=x%.1f\n", "moving",
               oursFastest[b] / oursFastest[a], bareFastest[b] / bareFastest[a]
    }' "$work/out.csv"
}
for bench in "$here"/*_bench.cpp; do
  name="$(basename "$bench" .cpp)"
  bench_build "$name"
  if [[ "$name" == gui_frame_bench ]]; then
    bench_run_csv "$name" "$@"
    print_frame_step || exit 1
    continue
  fi
  "$build/bin/$name" --benchmark_min_time="$min_time" "$@" 2>"$log" | grep 'ratio=' ||
    { cat "$log" >&2; exit 1; }
done
# ---- The parts inspector's list (bench/tools/parts_list_bench.cpp), 10,000 CG parts ----
# parts-list-cycle: the list's mean tick over a 31-tick cycle (one rebuild, 30 plain ticks: sort,
# visible texts, header and rows drawn into their back buffers) against the engine's frame step with
# every part moved (target <= 0.25); parts-list-rebuild: a rebuild tick alone against the same step
# (target <= 1.5); parts-list-idle: the engine's idle step (every part settled, nothing touched)
# against the moving one, for reference. An iteration is 31 ticks: its time over 31 is printed.
bench_build parts_list_bench
bench_run_csv parts_list_bench
bench_print_pairs "parts-list-cycle parts-list-rebuild parts-list-idle" us "$(awk 'BEGIN { print 1000 / 31 }')" 3
# ---- end of the parts inspector's list ----
