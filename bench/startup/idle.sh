#!/usr/bin/env bash
# The idle case of bench/startup/compare.sh, run on a virtual X display (compare.sh starts it through
# scripts/with-xvfb.sh; software OpenGL). Usage: idle.sh BUILD_DIR WORK_DIR SECONDS
#
# Ours: `veltorun` on build/samples/first, left on its title screen. Baseline: bare_idle_frames, a
# bare SDL2 + OpenGL program presenting the same frames at the rate ours presented, in a window of
# the size ours presented: each frame a clear and one batch of textured quads (one vertex upload,
# one draw a picture): the menu bar's rows as one opaque quad, the title's 1280 x 720 background
# (opaque, unblended), and blended: the game's name (six 78 x 78 glyphs), the two buttons (240 x 64)
# and their labels (seven 36 x 36 glyphs), the animation's four circling 18 x 18 squares. Both run
# with first_frame_probe preloaded in its IDLE_* mode, which counts, from the first presented frame
# on and for SECONDS seconds, the frames presented and the process's CPU seconds (user + system,
# all threads) and then ends the process. Prints:
#   idle  ours=  CPU s (FRAMES frames, RATE/s)  baseline=  CPU s (...)  ratio=R
#   idle frames per second, ours: N1 N2 ... (one count a second from the first presented frame)
set -uo pipefail
build="$1"
work="$2"
seconds="$3"
bin="$build/bin"
export LIBGL_ALWAYS_SOFTWARE=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset VELTORUN_HEADLESS
for name in home run config data; do mkdir -p "$work/idle-$name"; done
chmod 700 "$work/idle-run"

# run SIDE COMMAND...: one probed run; its report line into $work/idle-SIDE.txt.
run() {
  local side="$1"
  shift
  HOME="$work/idle-home" XDG_RUNTIME_DIR="$work/idle-run" XDG_CONFIG_HOME="$work/idle-config" \
    XDG_DATA_HOME="$work/idle-data" LD_PRELOAD="$bin/libfirst_frame_probe.so" IDLE_FD=3 \
    IDLE_SECONDS="$seconds" timeout -s KILL $((seconds + 60)) "$@" 3>"$work/idle-$side.txt" \
    >"$work/idle-$side.log" 2>&1
  if [[ ! -s "$work/idle-$side.txt" ]]; then
    echo "idle/$side: no report (status $?); its output:" >&2
    tail -5 "$work/idle-$side.log" >&2
    return 1
  fi
}

run ours "$bin/veltorun" "$build/samples/first" || { echo "idle  ours=   failed  ratio=n/a"; exit 1; }
read -r frames wall cpu width height rest <"$work/idle-ours.txt"
rate="$(awk -v f="$frames" -v w="$wall" 'BEGIN { printf "%.3f", f / w }')"
run baseline "$bin/bare_idle_frames" "$width" "$height" "$rate" ||
  { echo "idle  baseline=   failed  ratio=n/a"; exit 1; }
read -r bframes bwall bcpu _ _ brest <"$work/idle-baseline.txt"
awk -v f="$frames" -v w="$wall" -v c="$cpu" -v bf="$bframes" -v bw="$bwall" -v bc="$bcpu" -v size="${width}x$height" 'BEGIN {
  printf "%-28s ours=%7.2f cpu s (%d frames, %.1f/s, %s)  baseline=%7.2f cpu s (%d frames, %.1f/s)  ratio=%.2f\n",
    "idle", c, f, f / w, size, bc, bf, bf / bw, (bc > 0 ? c / bc : 0)
}'
echo "idle frames per second, ours:     $rest"
echo "idle frames per second, baseline: $brest"
