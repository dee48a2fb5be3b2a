// flat_particles_bench: a Flat part sprite whose one emitter layer keeps
// about 1,000 particles alive (a 4 x 4 image, a life of 60 frames, spread
// on), stepped one frame and drawn by the scene renderer with glFinish at
// 1280 x 720 (headless EGL). Rounds of each pair alternate in one run;
// wall-clock medians, ratio=ours/baseline.
// flat_particles_straight: straight paths, against as many sprite-engine
// records moved by a bare loop (each particle's start and velocity known
// ahead; position, world matrix, projected corners) and drawn by the same
// renderer (target <= 2).
// flat_particles_curved: curved paths (path mode 1), against a bare loop doing
// the same 1,024-sample walk of each particle's curve and writing the
// records, drawn by the same renderer (target <= 1.3).
// Reported beside them: step_ms (the step alone, without the draw) and
// bare_step_ms (the bare loop alone), particles (shown sprites),
// generator_draws (words the generator gave in one steady frame) and, for a
// still emitter of each follow mode 0, 1 and 2, the most operator new calls
// of a steady frame (0 expected for modes 1 and 2; mode 0 copies the
// source's keys).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
#include "parts/flat/flat_layer_view.h"
#include "parts/flat/flat_particle_math.h"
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

std::int64_t g_allocations = 0;

}  // namespace

// Counts the process's allocations, so a steady frame can show it makes none.
// Kept out of line, so no caller sees its new paired with free.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace testsupport;

// 300 frames at 50 a second; emissions on frames 0 .. 240, about 16.7 a
// frame, so frames 60 .. 240 show about 1,000 particles.
constexpr int kFrames = 300;
constexpr int kLife = 60;
constexpr int kCount = 4017;
constexpr int kFirstSteady = kLife;
constexpr int kLastSteady = kFrames - kLife;
constexpr int kRounds = 21;
constexpr int kFramesPerRound = 20;
constexpr float kSourceX = 640.0f;
constexpr float kSourceY = 360.0f;

FlatEmitter Emitter(int followMode, bool curved) {
    FlatEmitter e;
    e.resource = "spark";
    e.originPosition = 5;
    e.particleCount = kCount;
    e.life = kLife;
    e.scale = {1, 1, 1, 1, 1, 1};
    e.directionMode = 1;
    e.direction = {1, 0, 0};
    e.spreadAngle = 120.0f;
    e.initialSpeed = 4.0f;
    e.fadeInFrames = 0;
    e.fadeOutFrames = 0;
    e.followMode = followMode;
    e.positionMode = 2;
    e.randomSeed = 11;
    if (curved) {
        e.pathMode = 1;
        e.pathTarget = {0.0f, 3.0f, 0.0f};
    }
    return e;
}

FlatBytes Animation(int followMode, bool curved) {
    CFlatWriter w(7);
    FlatHeader header;
    header.frameRate = 50;
    header.viewWidth = 1280;
    header.viewHeight = 720;
    header.partWidth = 1280;
    header.partHeight = 720;
    w.AddHeader(header);
    FlatBytes samples(4 * 4 * 4, 220);
    w.AddLibrary({w.Image("spark", WritePNG(4, 4, 6, 8, samples)), w.Emitter("em", Emitter(followMode, curved))});
    FlatLayer layer = FlatGraphicLayer("em", 0, kFrames);
    for (FlatGraphicKey& key : layer.keys) {
        key.x = kSourceX;
        key.y = kSourceY;
    }
    w.AddTimeLine(FlatTimeLine({layer}));
    return w.Build();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct EngineRelease {
    void operator()(graphengine::CGraphEngine* engine) const { engine->Release(); }
};

// Puts the sprite on the given frame: the next step shows it.
void Seek(partsengine::CFlatSprite& sprite, int frame) {
    if (partsengine::CFlatLayerView* root = sprite.GetView()->GetRootLayerView())
        root->SetFrame(frame);
}

int CurrentFrame(partsengine::CFlatSprite& sprite) {
    const partsengine::CFlatLayerView* root = sprite.GetView()->GetRootLayerView();
    return root ? root->GetCurrentFrame() : 0;
}

// One particle of the baseline: where it starts, where it heads, on which
// frame it was emitted.
struct BareParticle {
    math::Vector3 start, control, end, velocity;
    int emitted;
};

// One for the process: the services it sets up are process-wide, and a
// second set-up would release the first's through objects already gone.
flatbench::World& TheWorld() {
    static flatbench::World world("flat-particles",
                                  {{"straight.flat", Animation(2, false)},
                                   {"curved.flat", Animation(2, true)},
                                   {"follow0.flat", Animation(0, false)},
                                   {"follow1.flat", Animation(1, false)},
                                   {"follow2.flat", Animation(2, false)}});
    return world;
}

void Particles(benchmark::State& state, bool curved) {
    flatbench::World& world = TheWorld();
    partsengine::CFlatSprite* sprite = world.Sprite(curved ? "curved" : "straight");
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
    if (!engine->CreateDevice() || !renderer.Init()) {
        state.SkipWithError("no device");
        sprite->Release();
        return;
    }
    chipmunk::CSpriteList& drawn = chipmunk::GetEngine()->GetCurrentSprites();
    chipmunk::CSpriteList empty;
    auto draw = [&](const chipmunk::CSpriteList& sprites) {
        if (!renderer.Build(engine.get(), 0, 0, 1280, 720, sprites, empty))
            state.SkipWithError("build failed");
        engine->ResetRenderStates();
        engine->BeginScene();
        renderer.Draw(engine.get());
        engine->EndScene();
        glFinish();
    };
    // Steps the sprite by one frame at 50 a second, back to the first
    // steady frame when the round would run past the emissions.
    auto step = [](partsengine::CFlatSprite& s) {
        if (CurrentFrame(s) + 1 > kLastSteady)
            Seek(s, kFirstSteady);
        s.Update(20);
        s.ClearDirty();
    };
    Seek(*sprite, kFirstSteady);
    step(*sprite);

    // The baseline: as many particles as the sprite shows, spread over the
    // same life, each with a start, a velocity (or a curve) known ahead.
    int shown = 0;
    for (const auto& [number, record] : drawn.GetMap())
        shown += record->m_shown ? 1 : 0;
    auto* surface = new testsupport::CTestSurface(4, 4, true, true);
    surface->Fill([](int, int) { return 0xFFDCDCDCu; });
    chipmunk::CSpriteList list;
    std::vector<BareParticle> particles;
    for (int i = 0; i < shown; ++i) {
        const float angle = static_cast<float>(i) * 2.39996f;
        BareParticle p;
        p.start = {kSourceX, kSourceY, 0.0f};
        p.velocity = {std::cos(angle) * 2.0f, std::sin(angle) * 2.0f, 0.0f};
        p.control = {kSourceX + p.velocity.x * 60.0f, kSourceY + p.velocity.y * 60.0f, 0.0f};
        p.end = {kSourceX, kSourceY + 200.0f, 0.0f};
        p.emitted = -(i % kLife);
        particles.push_back(p);
        chipmunk::CSprite* record = list.GetOrCreate(i + 1);
        record->SetSurface(surface);
        record->m_depth = 10;
        record->m_shown = true;
        record->m_quadFlag = 1;
    }
    const math::Vector3 corners[4] = {{-2, -2, 0}, {2, -2, 0}, {-2, 2, 0}, {2, 2, 0}};
    int bareFrame = 0;
    // Moves the baseline's records, then draws them unless only the loop is timed.
    auto bareStep = [&](bool drawn = true) {
        bareFrame = (bareFrame + 1) % kLife;
        std::size_t i = 0;
        for (const auto& [number, record] : list.GetMap()) {
            const BareParticle& p = particles[i++];
            const int age = (bareFrame - p.emitted) % kLife;
            math::Vector3 at;
            if (curved) {
                at = partsengine::GetQuadraticBezierPointAtLength(p.start, p.control, p.end, age * 1024 / kLife);
            } else {
                at = {p.start.x + p.velocity.x * static_cast<float>(age),
                      p.start.y + p.velocity.y * static_cast<float>(age), 0.0f};
            }
            const math::Matrix placed = partsengine::CPartCamera::MakeWorldMatrix(
                &world.projection, at.x, at.y, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
            math::Vector4 clip[4];
            partsengine::ProjectQuadToClip(placed, corners, 0.0f, 0.0f, world.projection, clip);
            for (int j = 0; j < 4; ++j) {
                record->m_corners[j] = {clip[j].x, clip[j].y, clip[j].z, clip[j].w};
                record->m_texCoords[j] = {j % 2 ? 4.0f : 0.0f, j / 2 ? 4.0f : 0.0f};
            }
            record->m_projectionWidth = 1280;
            record->m_projectionHeight = 720;
        }
        if (drawn)
            draw(list);
    };

    std::vector<double> ours, stepOnly, bare, bareStepOnly, draws;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            ours.push_back(flatbench::WallMs([&] {
                               for (int i = 0; i < kFramesPerRound; ++i) {
                                   step(*sprite);
                                   draw(drawn);
                               }
                           }) /
                           kFramesPerRound);
            bare.push_back(flatbench::WallMs([&] {
                               for (int i = 0; i < kFramesPerRound; ++i)
                                   bareStep();
                           }) /
                           kFramesPerRound);
            stepOnly.push_back(flatbench::WallMs([&] { step(*sprite); }));
            bareStepOnly.push_back(flatbench::WallMs([&] { bareStep(false); }));
            const std::uint64_t before = partsengine::FlatGeneratorDraws();
            step(*sprite);
            draws.push_back(static_cast<double>(partsengine::FlatGeneratorDraws() - before));
        }
    }
    // A still emitter of each follow mode, after the timed rounds so its
    // sprites are not drawn with them: it plays the emissions through once
    // (its pool of particle sprites as large as it gets), then its steady
    // frames are counted.
    double allocations[3] = {};
    for (int mode = 0; mode < 3; ++mode) {
        partsengine::CFlatSprite* follower = world.Sprite("follow" + std::to_string(mode));
        if (!follower) {
            state.SkipWithError("the follow-mode animation does not load");
            break;
        }
        Seek(*follower, kFirstSteady);
        for (int frame = kFirstSteady; frame < kLastSteady; ++frame)
            step(*follower);
        for (int frame = 0; frame < 40; ++frame) {
            const std::int64_t beforeAllocations = g_allocations;
            step(*follower);
            allocations[mode] = std::max(allocations[mode], static_cast<double>(g_allocations - beforeAllocations));
        }
        follower->Release();
    }
    const double oursMs = Median(ours);
    const double bareMs = Median(bare);
    state.counters["ms"] = oursMs;
    state.counters["baseline_ms"] = bareMs;
    state.counters["ratio"] = bareMs > 0 ? oursMs / bareMs : 0;
    state.counters["step_ms"] = Median(stepOnly);
    state.counters["bare_step_ms"] = Median(bareStepOnly);
    state.counters["particles"] = shown;
    state.counters["generator_draws"] = Median(draws);
    for (int mode = 0; mode < 3; ++mode)
        state.counters["follow" + std::to_string(mode) + "_allocations"] =
            allocations[mode];
    renderer.ReleaseResources();
    list.Clear();
    surface->Release();
    sprite->Release();
}

const auto* g_straight = benchmark::RegisterBenchmark("flat_particles_straight", Particles, false)
                             ->Iterations(1)
                             ->Unit(benchmark::kMillisecond);
const auto* g_curved = benchmark::RegisterBenchmark("flat_particles_curved", Particles, true)
                           ->Iterations(1)
                           ->Unit(benchmark::kMillisecond);

}  // namespace
