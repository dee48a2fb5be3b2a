#!/usr/bin/env bash
# Times the 3D engine's loaders beside bare baselines, in one run of the release build's benchmarks
# (cases interleaved at random, each repeated), and prints one line a case ending in ratio=R
# (ours / baseline).
#
# pol_load (pol_load_bench): GetPolyData of a 50,000-triangle skinned model (60 bones, two UV sets,
# vertex colours, one 64 x 64 PNG texture) stored as a ZLB entry of a QDR archive, the model, surface
# and texture caches cleared after every load, against reading the same entry with filesystem::CFile
# and a bare zlib uncompress into new buffers, both in a heap set up as the program sets up its own
# (platform::system::PrepareHeapForLargeBlocks). Wall ms a load.
#
# pose_60 (pose_bench): a frame of 100 models with a 60-bone skeleton each, four of its bones
# swinging: GetPose of the motion, GetBlendedBoneMatrices of two motions a quarter frame later, one
# skeleton Update and BuildMatrices, beside a bare loop that interpolates the same keys into the same
# matrices (no physics). CPU us a frame (target ratio <= 1.5).
#
# Usage: bench/engine3d/compare.sh [CASE_REGEX]
# Environment:
#   BUILD_DIR     release build folder (default: build/ of the repository; configured when needed)
#   RUNS          repetitions of each case (default 7; REPETITIONS is read too)
#   MIN_TIME      seconds each repetition runs at least (default 0.3)
# Times the 3D engine's per-draw shader set-up beside a bare baseline, in one
# run of the release build's shader_bench (cases interleaved at random, each
# repeated), on the recording device:
#   MaterialDrawSetup: BeginShader of a lit, fogged, textured, skinned draw
#   (24 palette entries) with the shaders already current, against the bare
#   device uploads of the same registers (c0-c11, c16-c79, pixel c0-c7) and
#   the base texture. Prints the medians in CPU ns a draw and ratio=ours/bare.
#
# Usage: bench/engine3d/compare.sh [CASE_REGEX]
# Environment: BUILD_DIR, RUNS (or REPETITIONS), MIN_TIME as in bench/lib.sh.
#
# Reading the ratio: ours also builds the option set, compares the keys,
# gathers the registers (24 bone matrices turned into dual quaternions) and
# passes the engine's constant cache; about 5 times the bare uploads here
# (1.5 us against 0.3 us a draw). A ratio that grows with the palette faster than the uploads do,
# or any lookup in the shader manager per draw, is a regression.
set -euo pipefail

source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-.}" engine3d-bench
bench_build pol_load_bench
bench_run_csv pol_load_bench

echo "Model loading, median of $repetitions interleaved repetitions (wall ms a load)"
bench_print_pairs "pol_load" ms 1 3

bench_build pose_bench
bench_run_csv pose_bench
echo "Poses, blends and skeleton steps of 100 models, median of $repetitions interleaved repetitions (CPU us a frame)"
bench_print_pairs "pose_60" us 1 4
bench_build shader_bench
bench_run_csv shader_bench

echo "Per-draw shader set-up, median of $repetitions interleaved repetitions (CPU ns a draw)"
bench_print_pairs "MaterialDrawSetup" ns 1 4

# ground_height, ground_move, ground_pick (ground_bench): GetHeight, Move (radius 0.3) and Pick
# (rays from a camera 45 degrees above the ground) through the scene's ground service and its lock,
# over 10,000 upward triangles (a grid of quads with a walled room), cycling through 100,000 random
# queries, beside a brute-force loop over every triangle and open edge doing the same tests. CPU ns
# a query (target ratios at most 0.05, 0.1 and 0.5). Also, alone: Rebuild of 1,000 and of 10,000
# triangles, and SetPosition of a 1,000-triangle collision instance on that ground every frame.
bench_build ground_bench
bench_run_csv ground_bench
echo "Ground queries through the ground service, median of $repetitions interleaved repetitions (CPU ns a query)"
bench_print_pairs "ground_height ground_move ground_pick" ns 1 4
echo "Ground rebuilds, median of $repetitions interleaved repetitions (CPU us)"
awk -F, '$1 ~ /\/alone_median"?$/ {
  name = $1; gsub(/"/, "", name); sub(/\/alone_median$/, "", name)
  printf "%-28s %9.1f us\n", name, $4
}' "$work/out.csv"
# skinned_draw_20, skinned_draw_100 (model_draw_bench): N instances of a 60-bone, 6,000-vertex skinned
# model (four meshes, one 256 x 256 texture, "(nolighting)"), each in its own pose: per frame Skin,
# SetMeshDrawParams, the draw-list sort and pass 0 into a 1280 x 720 target, against a bare OpenGL
# loop drawing the same vertex and index buffers with one GLSL program doing the same dual-quaternion
# skinning and texture lookup, the palettes sent with glUniform4fv per mesh. static_draw_1000: 1,000
# static drawables of one 500-triangle model (Update, SetMeshDrawParams, AddToDrawList, sort, pass 0)
# against bare draws of the same buffers. Wall ms a frame, glFinish included (target ratio <= 1.3).
# game_shader_draw_1000: the same 1,000 drawables lit, drawn through a game's own shaders (the tests'
# hand-written byte code of keys 0x93/0x97 in the game folder's "Data\Shader.slk", translated by the
# device once) against the same frame through our GLSL (target ratio <= 1.1).
bench_build model_draw_bench
bench_run_csv model_draw_bench
echo "Model drawing into a 1280 x 720 target, median of $repetitions interleaved repetitions (wall ms a frame)"
bench_print_pairs "skinned_draw_20 skinned_draw_100 static_draw_1000 game_shader_draw_1000" ms 1 3
# shader_translation_200 (shader_translation_bench): reading and translating 200 shaders of byte code
# (100 vertex and pixel pairs of the tests' hand-written material and effect shaders) into GLSL, against
# the driver compiling and linking the same 100 programs from that GLSL. CPU ms for the 200 (target
# ratio <= 0.25).
bench_build shader_translation_bench
bench_run_csv shader_translation_bench
echo "Shader byte code at start-up, median of $repetitions interleaved repetitions (CPU ms for 200 shaders)"
bench_print_pairs "shader_translation_200" ms 1 4
# postfx_720 (postfx_bench): one frame of the finishing passes on the OpenGL device (headless EGL
# pbuffer): a 1024 x 1024 shadow map (a disc caster, its 5-tap gaussian blur), the "11w" blur of a
# 1280 x 720 image, depth of field and ambient occlusion with its composite, against bare OpenGL doing
# the same passes with the same pixel programs. Wall ms a frame (target ratio <= 1.3).
bench_build postfx_bench
bench_run_csv postfx_bench
echo "Post effects at 1280 x 720 with a 1024 x 1024 shadow map, median of $repetitions interleaved repetitions (wall ms a frame)"
bench_print_pairs "postfx_720" ms 1 3
# particles_10k (particle_bench): one effect of ten emitters of 1,000 billboards (two 64 x 64
# textures, one with alpha and one without, both blend types, facing the camera, turning and fading):
# per frame the effect view's Update (tracks, positions, quads, sort, one vertex-buffer fill) and its
# translucent pass into a 1280 x 720 target, against a bare OpenGL loop of velocity, size, turn and
# fade writing the same 10,000 quads, one buffer update a frame and one draw per texture and blend.
# Wall ms a frame, glFinish included (target ratio <= 2.0). Also printed: Update alone, batches a
# frame (at most one an emitter, 10) and vertex-buffer creations after the warm frames (0).
bench_build particle_bench
bench_run_csv particle_bench
echo "Particle billboards into a 1280 x 720 target, median of $repetitions interleaved repetitions (wall ms a frame)"
bench_print_pairs "particles_10k" ms 1 3
awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); column[h] = i } }
  $1 ~ /_median"?$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); sub(/\/real_time$/, "", name)
    if (name == "particles_update/alone")
      printf "%-28s %9.2f ms a frame (Update alone)\n", name, $3
    if (name == "particles_10k/ours")
      printf "%-28s batches=%d buffer_creations=%d\n", name, $column["batches"], $column["buffer_creations"]
  }' "$work/out.csv"
# scene_frame (scene_frame_bench): one frame of a whole scene (a ground, a box, a skinned column posed
# by its motion, a billboard, a line list, a background image) through the scene view at 1280 x 720 in
# render mode 3 with shadows, depth of field and ambient occlusion (Build and Draw), against the same
# drawables and passes driven straight through the renderer over the targets the view made (the
# instance views' update, the sort, shadow map, depth map, occlusion, main passes, depth of field).
# Wall ms a frame, glFinish included; the ratio is the view's own cost (target ratio <= 1.1).
bench_build scene_frame_bench
bench_run_csv scene_frame_bench
echo "Scene frame at 1280 x 720, mode 3 with shadows, depth of field and occlusion, median of $repetitions interleaved repetitions (wall ms a frame)"
bench_print_pairs "scene_frame" ms 1 3
# pick_instance, pick_ground, ground_height_call (picking_bench): the "SealEngine" library's functions
# 289, 292 and 290 through its dispatcher on a scene holding a 50 x 100 grid of unit quads both as a
# 10,000-triangle collision ground and as a 10,000-triangle model marked for height detection, the
# camera 45 degrees above it into an 800 x 600 viewport, cycling through 100,000 random pixels or
# points, beside a brute-force loop testing every triangle of the same mesh (rays made in advance).
# CPU ns a call (target ratios at most 0.5, 0.5 and 0.05).
bench_build picking_bench
bench_run_csv picking_bench
echo "Picking and ground height through the library's dispatcher, median of $repetitions interleaved repetitions (CPU ns a call)"
bench_print_pairs "pick_instance pick_ground ground_height_call" ns 1 4
