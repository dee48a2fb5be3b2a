#!/usr/bin/env bash
# Builds the release build's sound benchmark and runs it: our mixer with 64
# playing buffers (22050 and 44100 Hz, mono and stereo, 8 and 16 bits) mixed
# into 48 kHz stereo, against a bare loop summing 64 int16 stereo streams at
# 48 kHz with a gain, side by side in one process. Prints the CPU time per
# second of audio (and the share of one core it means) and ratio=ours/bare.
#
# Usage: bench/sound/compare.sh [BENCHMARK FLAGS...]
# Environment: BUILD_DIR (default build/ of the repository; configured when needed).
#
# Reading the ratio: the bare loop adds 64 streams already in the output
# format; the mixer converts each buffer on the fly (8-bit re-centring, mono
# doubling, a linear resampler from 22050 and 44100 Hz to 48 kHz with one
# interpolation per sample), wraps each loop at its own end and holds the
# device lock. On this machine that costs about twice the bare loop. A ratio
# above 3 means the conversion has lost its per-format inner loops (a sample
# fetch that branches on the format per sample) or the resampler runs where
# the rates match; what matters for a game is the share of one core, about
# 1 % per second of audio for 64 buffers.
#
# stream_ogg_60s: a 60-s Ogg Vorbis sound streamed through a streamed buffer's
# fills (half a second at a time into its one-second ring) against bare
# ov_read of the same image into one buffer. Ours counts the time inside the
# fills only (the buffer measures them; opening the stream at Load and the
# mixing between fills are not counted), the baseline opens and decodes. A
# ratio near 1 means the ring adds nothing worth measuring to the decoding;
# below 1 is the small ring staying in the cache while the baseline writes
# 10 MB. The longest fill must stay far below its 500 ms deadline (the half
# second the other half plays); a few ms is normal.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
bench_setup . sound-bench
bench_build sound_mix_bench sound_stream_bench
log="$work/err.txt"
"$build/bin/sound_mix_bench" "$@" 2>"$log" | grep 'ratio=' || { cat "$log" >&2; exit 1; }
"$build/bin/sound_stream_bench" "$@" 2>"$log" | grep 'ratio=' || { cat "$log" >&2; exit 1; }
