// flat_bench: one Flat part sprite of 1,000 image layers of 32 x 32 (eight
// images, every key moving every frame) over the sprite engine model, at
// 1280 x 720. Rounds of each pair alternate in one run; medians of processor
// time, ratio=ours/baseline.
// flat_step: the sprite's per-frame step (one frame advanced: keys folded,
// corners projected, sprite-engine records written) against a bare loop
// folding the same keys with the same matrix calls into as many records
// (target <= 2).
// flat_draw: the same step plus the scene renderer's build and draw of the
// engine's sprites and glFinish (OpenGL, headless EGL), against the same
// 1,000 quads written straight into sprite-engine records (corners computed
// ahead) and drawn by the same renderer (target <= 1.5).
// Its rounds are timed by the wall clock: the software rasterizer draws on
// threads of its own.
// Reported beside them: catch_up_1s_ms, the update after a 1 s stall at 60
// frames a second (59 catch-up steps, which fold and draw nothing, then the
// drawn frame), and allocations_per_frame, the most operator new calls of a
// steady frame (0 expected).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "data_files/qpk/qpk_factory.h"
#include "data_files/qpk/qpk_interface.h"
#include "foundation/app.h"
#include "foundation/files/file_path.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/scene_renderer_d3d9.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/chipmunk/sprite_list.h"
#include "graphics/decode_cg_interface.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/graph.h"
#include "graphics/graph_engine.h"
#include "graphics/surface_factory.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_engine.h"
#include "parts/flat/flat_key_data_graphic.h"
#include "parts/flat/flat_key_data_graphic_matrix.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/flat/flat_view.h"
#include "parts/drawing/pixel_library.h"
#include "parts/drawing/part_camera.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/drawing/sprite_geometry.h"
#include "parts/drawing/surface_source.h"
#include "parts/tests/recording_sound_manager.h"
#include "platform/file/host_path.h"
#include "bench/parts/flat_bench_world.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/flat_writer.h"
#include "testing/image_writers.h"
#include "testing/test_main_system.h"
#include "testing/test_surface.h"

namespace {

// Writes Flat animations whose keys come from KeyAt, plays them through the sprite engine, and
// times that against loops fed by the same KeyAt, so both sides move the same quads. Flat times
// the step alone by thread processor time; FlatDraw adds the renderer and uses wall time. Both run
// their own rounds inside a single benchmark iteration, rewind the sprites before the timed spans
// so that the timeline never runs out, and publish medians as counters. This counter is raised by
// the replaced operator new below and read before and after a single frame.
std::int64_t g_allocations = 0;

}  // namespace

// Counts the process's allocations, so a steady frame can show it makes none.
void* operator new(std::size_t size) {
    // Array new is counted too, as its default form calls this one; the over-aligned forms are not
    // replaced and so not counted.
    ++g_allocations;
    // malloc may answer a zero-byte request with null, which operator new must not return on
    // success, so one byte is asked for.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    // Memory from the operator new above came from malloc, so both deletes must hand it to free;
    // the two sides can only be changed together.
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace testsupport;

// Must stay a multiple of kImages: the nested animation makes 1000 / 8 = 125 outer layers of eight
// images each, which is 1,000 again.
constexpr int kLayers = 1000;
constexpr int kFrames = 120;
constexpr int kImages = 8;
// Odd, so that the median is a measured round: the 21st of 41 sorted values.
constexpr int kRounds = 41;
// A drawn round takes some 20 times a step's: fewer of them, for a median as steady.
constexpr int kDrawRounds = 21;
// A round and its extra frames must fit well inside kFrames, or even a rewound sprite would reach
// the end and stop moving.
constexpr int kFramesPerRound = 20;

// Position and alpha of one layer at one frame. 6.28 is nearly a full turn, so the path almost
// closes over the 120 frames; x stays within 140 to 1140 and y within 60 to 660. Layer 0 at frame
// 0 gives x 640, y 660, alpha 128. Alpha differs between neighbouring frames, so a key changes
// even where rounding leaves its position alone.
FlatGraphicKey KeyAt(int layer, int frame) {
    FlatGraphicKey key;
    const float t = static_cast<float>(frame) / kFrames;
    key.x = std::round(640.0f + 500.0f * std::sin(t * 6.28f + static_cast<float>(layer)));
    key.y = std::round(360.0f + 300.0f * std::cos(t * 6.28f + static_cast<float>(layer % 13)));
    key.alpha = 128 + (frame + layer) % 128;
    return key;
}

// Image layers, or (nested) 125 layers each showing the timeline "inner" of
// eight of them.
FlatBytes Animation(int frameRate, bool nested = false) {
    // Builds a whole file in memory: header, library, then the main timeline. Layers name their
    // images, so those names must match the library entries. The timeline "inner" is written in
    // both variants, but only the nested one shows it.
    CFlatWriter w(7);
    FlatHeader header;
    header.frameRate = frameRate;
    header.viewWidth = 1280;
    header.viewHeight = 720;
    header.partWidth = 1280;
    header.partHeight = 720;
    w.AddHeader(header);
    std::vector<FlatEntry> entries;
    for (int i = 0; i < kImages; ++i) {
        // Every byte of an image has one value, from 10 for image0 to 220 for image7, alpha
        // included.
        FlatBytes samples(32 * 32 * 4, static_cast<std::uint8_t>(30 * i + 10));
        entries.push_back(w.Image("image" + std::to_string(i), WritePNG(32, 32, 6, 8, samples)));
    }
    FlatTimeLine inner;
    for (int layer = 0; layer < kImages; ++layer) {
        FlatLayer l = FlatGraphicLayer("image" + std::to_string(layer), 0, kFrames);
        // Indexing relies on FlatGraphicLayer having already sized keys to hold kFrames entries.
        for (int frame = 0; frame < kFrames; ++frame)
            l.keys[static_cast<std::size_t>(frame)] = KeyAt(layer, frame);
        inner.layers.push_back(std::move(l));
    }
    entries.push_back(w.TimeLineEntry("inner", inner));
    w.AddLibrary(entries);
    FlatTimeLine timeLine;
    for (int layer = 0; layer < (nested ? kLayers / kImages : kLayers); ++layer) {
        // Consecutive layers use different images: layer 7 takes image7, layer 8 image0 again. The
        // baseline list in FlatDraw assigns its surfaces by the same remainder.
        FlatLayer l = FlatGraphicLayer(
            nested ? std::string("inner") : "image" + std::to_string(layer % kImages), 0, kFrames);
        for (int frame = 0; frame < kFrames; ++frame)
            l.keys[static_cast<std::size_t>(frame)] = KeyAt(layer, frame);
        timeLine.layers.push_back(std::move(l));
    }
    w.AddChunk("MTLC", w.Pack(w.TimeLineBody(timeLine)));
    return w.Build();
}

// Takes its own copy to sort, and needs at least one value. For an even count it would give the
// upper of the two middle ones.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Processor time of the calling thread only: waiting does not count, nor does work done on other
// threads.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

template <typename Body>
double TimeMs(Body body) {
    const double start = ThreadCpuMs();
    body();
    return ThreadCpuMs() - start;
}

// What the bare loop writes a layer into: the record fields a drawn quad sets.
struct Record {
    math::Vector4 corners[4];
    int alpha = 0;
    bool shown = false;
};

void Flat(benchmark::State& state) {
    // At 50 frames a second Update(20) is exactly one frame; at 60, Update(1000) is sixty. The
    // frame rates and the Update arguments below have to change together.
    flatbench::World world("flat-bench", {{"step.flat", Animation(50)},  // 50 frames a second
                                          {"stall.flat", Animation(60)},
                                          {"nested.flat", Animation(50, true)}});  // nested layers
    partsengine::CFlatSprite* sprite = world.Sprite("step");
    partsengine::CFlatSprite* stalled = world.Sprite("stall");
    partsengine::CFlatSprite* nested = world.Sprite("nested");
    if (!sprite || !stalled || !nested) {
        state.SkipWithError("the animation does not load");
        return;
    }
    // The bare loop's keys, as parsed keys are held: one object a layer and frame.
    std::vector<partsengine::CFlatKeyDataGraphic*> keys;
    // Laid out layer by layer, so layer 2 at frame 5 is at 2 * 120 + 5 = 245; bareStep uses the
    // same formula.
    for (int layer = 0; layer < kLayers; ++layer) {
        for (int frame = 0; frame < kFrames; ++frame) {
            const FlatGraphicKey k = KeyAt(layer, frame);
            auto* key = new partsengine::CFlatKeyDataGraphic();
            key->m_x = k.x;
            key->m_y = k.y;
            key->m_alpha = k.alpha;
            keys.push_back(key);
        }
    }
    // A key with default values, standing in the bare loop for the root that the layers are folded
    // under.
    partsengine::CFlatKeyDataGraphic root;
    std::vector<Record> records(kLayers);
    int bareFrame = 0;
    // Top left, top right, bottom left, bottom right of a 32 x 32 image; the texture coordinates
    // in FlatDraw follow the same order.
    const math::Vector3 corners[4] = {{0, 0, 0}, {32, 0, 0}, {0, 32, 0}, {32, 32, 0}};
    auto bareStep = [&] {
        // Wraps from 119 to 0 and so needs no rewind, unlike the sprites.
        bareFrame = (bareFrame + 1) % kFrames;
        partsengine::CFlatKeyDataGraphicMatrix parent(&world.projection);
        partsengine::CFlatKeyDataGraphicMatrix::Combine(parent, root);
        for (int layer = 0; layer < kLayers; ++layer) {
            // Each layer starts from a copy of the parent, so one layer's key does not leak into
            // the next.
            partsengine::CFlatKeyDataGraphicMatrix folded = parent;
            partsengine::CFlatKeyDataGraphicMatrix::Combine(
                folded, *keys[static_cast<std::size_t>(layer * kFrames + bareFrame)]);
            Record& r = records[static_cast<std::size_t>(layer)];
            partsengine::ProjectQuadToClip(folded.m_transform, corners, 0.0f, 0.0f, world.projection,
                                           r.corners);
            r.alpha = folded.m_alpha;
            r.shown = true;
        }
        // Keeps the compiler from dropping the loop, as nothing else reads the records.
        benchmark::DoNotOptimize(records.data());
    };
    // The timeline holds on its last frame: each round starts where its frames fit.
    auto rewind = [](partsengine::CFlatSprite* s, int frames) {
        const partsengine::CFlatLayerView* root = s->GetView()->GetRootLayerView();
        // The spare frame keeps the sprite short of the end. With 21 frames to play, a sprite at
        // 97 goes on (97 + 22 = 119) and stops at 118, while one at 98 is restarted. Restart and
        // ClearDirty run before the timed spans, so they cost the figures nothing.
        if (root && root->GetCurrentFrame() + frames + 1 >= kFrames) {
            s->Restart();
            s->ClearDirty();
        }
    };
    std::vector<double> ours, bare, stallMs, allocations, nestedAllocations;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // One more than the timed frames, for the single frame whose allocations are counted
            // afterwards.
            rewind(sprite, kFramesPerRound + 1);
            rewind(stalled, 60);
            rewind(nested, 2);
            nested->Update(20);
            nested->ClearDirty();  // the nested views exist from here on
            ours.push_back(TimeMs([&] {
                               for (int i = 0; i < kFramesPerRound; ++i) {
                                   sprite->Update(20);
                                   sprite->ClearDirty();
                               }
                           }) /
                           kFramesPerRound);
            bare.push_back(TimeMs([&] {
                               for (int i = 0; i < kFramesPerRound; ++i)
                                   bareStep();
                           }) /
                           kFramesPerRound);
            // By now the sprite has played the timed frames of this round, so this is a steady
            // frame and not its first.
            const std::int64_t before = g_allocations;
            sprite->Update(20);
            sprite->ClearDirty();
            allocations.push_back(static_cast<double>(g_allocations - before));
            // Read afresh, because the push_back above may itself have allocated when the vector
            // grew. Each difference is worked out before its own push_back runs, so that growth is
            // not in it.
            const std::int64_t beforeNested = g_allocations;
            nested->Update(20);
            nested->ClearDirty();
            nestedAllocations.push_back(static_cast<double>(g_allocations - beforeNested));
            stallMs.push_back(TimeMs([&] {
                stalled->Update(1000);
                stalled->ClearDirty();
            }));
        }
    }
    const double oursMs = Median(ours);
    const double bareMs = Median(bare);
    state.counters["flat_step_ms"] = oursMs;
    state.counters["baseline_ms"] = bareMs;
    state.counters["ratio"] = bareMs > 0 ? oursMs / bareMs : 0;
    state.counters["catch_up_1s_ms"] = Median(stallMs);
    // The maximum, not the median: a single frame that allocates would vanish in a median.
    state.counters["allocations_per_frame"] = *std::max_element(allocations.begin(), allocations.end());
    state.counters["nested_allocations_per_frame"] =
        *std::max_element(nestedAllocations.begin(), nestedAllocations.end());
    // The keys are counted objects held by bare pointers, so each needs its Release here.
    for (auto* key : keys)
        key->Release();
    sprite->Release();
    stalled->Release();
    nested->Release();
}

struct EngineRelease {
    // The engine is reference counted, so the unique_ptr must give its reference back and not
    // delete it; this also covers the early return below.
    void operator()(graphengine::CGraphEngine* engine) const { engine->Release(); }
};

void FlatDraw(benchmark::State& state) {
    flatbench::World world("flat-bench", {{"step.flat", Animation(50)},  // 50 frames a second
                                          {"stall.flat", Animation(60)},
                                          {"nested.flat", Animation(50, true)}});  // nested layers
    partsengine::CFlatSprite* sprite = world.Sprite("step");
    // Declared before the engine and renderer, so it outlives both; the device factory below keeps
    // a reference to it.
    testsupport::CEglTestContext context(1280, 720);
    if (!sprite || !context.IsValid()) {
        state.SkipWithError("no animation or no OpenGL context");
        if (sprite)
            sprite->Release();
        return;
    }
    std::unique_ptr<graphengine::CGraphEngine, EngineRelease> engine(new graphengine::CGraphEngine(
        0, 1, nullptr, 1280, 720,
        [&](platform::WindowHandle) { return platform::gpu::CreateOpenGLGpu(&context); }));
    chipmunk::CSceneRendererD3D9 renderer;
    // The order matters: the renderer is initialised only once the device exists.
    if (!engine->CreateDevice() || !renderer.Init()) {
        state.SkipWithError("no device");
        sprite->Release();
        return;
    }
    // The baseline's records: the corners of every layer and frame folded ahead.
    std::vector<testsupport::CTestSurface*> surfaces;
    for (int i = 0; i < kImages; ++i) {
        auto* surface = new testsupport::CTestSurface(32, 32, true, true);
        surface->Fill([i](int, int) { return 0xFF000000u | static_cast<std::uint32_t>(30 * i + 10); });
        surfaces.push_back(surface);
    }
    std::vector<math::Vector4> ahead(static_cast<std::size_t>(kLayers * kFrames * 4));
    const math::Vector3 corners[4] = {{0, 0, 0}, {32, 0, 0}, {0, 32, 0}, {32, 32, 0}};
    for (int layer = 0; layer < kLayers; ++layer) {
        for (int frame = 0; frame < kFrames; ++frame) {
            const FlatGraphicKey k = KeyAt(layer, frame);
            auto* key = new partsengine::CFlatKeyDataGraphic();
            // Only the position is filled in, since the projection takes the transform and no
            // alpha.
            key->m_x = k.x;
            key->m_y = k.y;
            partsengine::CFlatKeyDataGraphicMatrix folded(&world.projection);
            partsengine::CFlatKeyDataGraphicMatrix::Combine(folded, *key);
            key->Release();
            // Writes four corners at a time: layer 1 at frame 2 fills entries (120 + 2) * 4 = 488
            // to 491.
            partsengine::ProjectQuadToClip(folded.m_transform, corners, 0.0f, 0.0f, world.projection,
                                           &ahead[static_cast<std::size_t>((layer * kFrames + frame) * 4)]);
        }
    }
    chipmunk::CSpriteList list;
    chipmunk::CSpriteList empty;
    for (int layer = 0; layer < kLayers; ++layer) {
        // Record numbers start at 1, so layer 0 is number 1. Depth runs the other way, from 1000
        // for layer 0 down to 1 for layer 999, giving each record its own.
        chipmunk::CSprite* record = list.GetOrCreate(layer + 1);
        record->SetSurface(surfaces[static_cast<std::size_t>(layer % kImages)]);
        record->m_depth = kLayers - layer;
        record->m_shown = true;
        record->m_quadFlag = 1;
    }
    int bareFrame = 0;
    // A reference to the engine's live list, not a copy: each sprite update is seen by the next
    // draw.
    chipmunk::CSpriteList& drawn = chipmunk::GetEngine()->GetCurrentSprites();
    // Both sides go through this one function, so they differ only in how the records came to be
    // filled. glFinish waits until the drawing is done, which brings the rasterizer's work into
    // the measured time.
    auto draw = [&](const chipmunk::CSpriteList& sprites) {
        if (!renderer.Build(engine.get(), 0, 0, 1280, 720, sprites, empty))
            state.SkipWithError("build failed");
        engine->ResetRenderStates();
        engine->BeginScene();
        renderer.Draw(engine.get());
        engine->EndScene();
        glFinish();
    };
    auto rewind = [&] {
        const partsengine::CFlatLayerView* root = sprite->GetView()->GetRootLayerView();
        // No extra counted frame here, so a sprite may start from frame 98 and end on 118; from 99
        // on it is restarted.
        if (root && root->GetCurrentFrame() + kFramesPerRound + 1 >= kFrames) {
            sprite->Restart();
            sprite->ClearDirty();
        }
    };
    std::vector<double> ours, bare;
    for (auto _ : state) {
        for (int round = 0; round < kDrawRounds; ++round) {
            rewind();
            ours.push_back(flatbench::WallMs([&] {
                               for (int i = 0; i < kFramesPerRound; ++i) {
                                   sprite->Update(20);
                                   sprite->ClearDirty();
                                   draw(drawn);
                               }
                           }) /
                           kFramesPerRound);
            bare.push_back(
                flatbench::WallMs([&] {
                    for (int i = 0; i < kFramesPerRound; ++i) {
                        bareFrame = (bareFrame + 1) % kFrames;
                        int layer = 0;
                        for (const auto& [number, record] : list.GetMap()) {
                            // The layer is counted along the walk and not taken from the record's
                            // number, so this relies on the map giving its records in ascending
                            // order.
                            const math::Vector4* c =
                                &ahead[static_cast<std::size_t>((layer++ * kFrames + bareFrame) * 4)];
                            for (int j = 0; j < 4; ++j) {
                                record->m_corners[j] = {c[j].x, c[j].y, c[j].z, c[j].w};
                                // In image pixels, not 0 to 1: j = 1 gives (32, 0) and j = 2 gives
                                // (0, 32).
                                record->m_texCoords[j] = {j % 2 ? 32.0f : 0.0f, j / 2 ? 32.0f : 0.0f};
                            }
                            record->m_projectionWidth = 1280;
                            record->m_projectionHeight = 720;
                        }
                        draw(list);
                    }
                }) /
                kFramesPerRound);
        }
    }
    const double oursMs = Median(ours);
    const double bareMs = Median(bare);
    state.counters["flat_draw_ms"] = oursMs;
    state.counters["baseline_ms"] = bareMs;
    state.counters["ratio"] = bareMs > 0 ? oursMs / bareMs : 0;
    // Lets a reader check that the sprite side drew as many records as the baseline's 1,000.
    state.counters["engine_sprites"] = static_cast<double>(drawn.GetMap().size());
    // Done while the device and its context still stand. The list is emptied before the surfaces
    // are released, so no record is left pointing at one that is gone.
    renderer.ReleaseResources();
    list.Clear();
    for (auto* surface : surfaces)
        surface->Release();
    sprite->Release();
}

// One iteration, because Flat repeats its own rounds; more would rebuild nothing and only add
// rounds. The library's own time therefore covers all rounds together, and the counters hold the
// figures for a frame.
const auto* g_flat =
    benchmark::RegisterBenchmark("flat_step", Flat) -> Iterations(1) -> Unit(benchmark::kMillisecond);

const auto* g_flatDraw =
    benchmark::RegisterBenchmark("flat_draw", FlatDraw) -> Iterations(1) -> Unit(benchmark::kMillisecond);

}  // namespace
