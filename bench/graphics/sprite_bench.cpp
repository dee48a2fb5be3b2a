// The sprite scene renderer on the OpenGL device (headless EGL pbuffer):
// - sprites/ours: 10,000 textured 32 x 32 sprites sharing one texture, their
//   positions changed, the renderer's lists built from the records and drawn,
//   glFinish; one frame an iteration.
// - sprites/baseline: the same quads as a bare OpenGL batch in the same run:
//   the vertices written and uploaded into one buffer, one program, one
//   texture, one glDrawArrays, glFinish.
// - build/T (T = 1, 50, 500 textures, sprites of one texture at one depth):
//   the list build alone, with the draw calls, state changes and constant
//   uploads of one frame counted on the recording device.
// compare_sprites.sh (run by compare.sh) prints the lines.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/chipmunk/scene_renderer_d3d9.h"
#include "graphics/chipmunk/sprite_list.h"
#include "graphics/graph_engine.h"
#include "platform/gpu/gl_gpu.h"
#include "platform/gpu/recording_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/test_surface.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// With six vertices to a sprite this makes the baseline's batch 60,000 vertices.
constexpr int kSprites = 10000;
constexpr int kSize = 32;

// The engine is handed back through Release(), not delete.
struct EngineRelease {
    void operator()(graphengine::CGraphEngine* engine) const { engine->Release(); }
};
using EnginePtr = std::unique_ptr<graphengine::CGraphEngine, EngineRelease>;

// Sprite i of a frame: a grid walked with a per-frame shift, so the records
// change every frame as a moving scene's do.
void Place(chipmunk::CSprite* sprite, int i, int frame) {
    // The remainder keeps the whole sprite on screen: x stays below 1280 - 32 = 1248. Sprite 100
    // in frame 3 gets 3703 % 1248 = 1207 and y = 1101 % 688 = 413. x moves by one each frame, y by
    // one every third frame.
    sprite->m_x = static_cast<float>((i * 37 + frame) % (kWidth - kSize));
    sprite->m_y = static_cast<float>((i * 11 + frame / 3) % (kHeight - kSize));
}

// A scene of kSprites records over `textures` surfaces; sprites of one
// surface share a depth, so each surface is one batch.
struct Scene {
    chipmunk::CSpriteList list;
    // Fills the renderer's second list argument, so that the sprites come from the first list
    // alone.
    chipmunk::CSpriteList empty;
    std::vector<testsupport::CTestSurface*> surfaces;

    explicit Scene(int textures) {
        for (int t = 0; t < textures; ++t) {
            auto* surface = new testsupport::CTestSurface(kSize, kSize, true, false);
            // Adding t makes the pictures differ between surfaces. The sum stays far below 2^24,
            // so the alpha byte remains 0xFF and the sprites are opaque.
            surface->Fill(
                [t](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 8 + y * 2048 + t); });
            surfaces.push_back(surface);
        }
        for (int i = 0; i < kSprites; ++i) {
            chipmunk::CSprite* sprite = list.GetOrCreate(i + 1);
            // Surfaces are dealt out in turn, so neighbours in number order differ in texture:
            // with 50 textures, sprites 0, 50, 100 and so on share one, 200 to a surface.
            sprite->SetSurface(surfaces[static_cast<std::size_t>(i % textures)]);
            sprite->m_depth = i % textures;
            Place(sprite, i, 0);
        }
    }
    ~Scene() {
        // The records go first, so that none still points at a surface when the scene releases it.
        list.Clear();
        for (auto* surface : surfaces)
            surface->Release();
    }
    void Move(int frame) {
        // Counts records in the map's own order. Each position is computed afresh from this index
        // and the frame, so nothing builds up from one frame to the next.
        int i = 0;
        for (const auto& [number, sprite] : list.GetMap())
            Place(sprite, i++, frame);
    }
};

// Both contexts are declared before the engine and the renderer, so they outlive them on
// destruction. A null engine marks a fixture that couldn't be set up.
struct GlFixture {
    testsupport::CEglTestContext context{kWidth, kHeight};
    // The baseline draws in a context of its own, so that neither side sees
    // the other's GL state.
    testsupport::CEglTestContext bareContext{kWidth, kHeight};
    EnginePtr engine;
    std::unique_ptr<Scene> scene;
    chipmunk::CSceneRendererD3D9 renderer;
    // The baseline's objects.
    GLuint program = 0, vao = 0, vbo = 0, texture = 0, fbo = 0, colour = 0;
    std::vector<float> vertices;

    GlFixture() {
        if (!context.IsValid() || !bareContext.IsValid())
            return;
        engine.reset(new graphengine::CGraphEngine(
            0, 1, nullptr, kWidth, kHeight,
            [this](platform::WindowHandle) { return platform::gpu::CreateOpenGLGpu(&context); }));
        if (!engine->CreateDevice() || !renderer.Init()) {
            // Dropping the engine is what makes Ready() return false; the scene and the baseline's
            // objects are then never made.
            engine.reset();
            return;
        }
        scene = std::make_unique<Scene>(1);
        // OpenGL objects are created in the current context, so the bare one has to be current
        // while the baseline is built; afterwards the engine's is put back.
        bareContext.MakeCurrent();
        MakeBaseline();
        context.MakeCurrent();
    }
    ~GlFixture() {
        // The two halves are torn down each in its own context. On the engine's side the
        // renderer's resources and the scene's surfaces go before the engine.
        context.MakeCurrent();
        renderer.ReleaseResources();
        scene.reset();
        engine.reset();
        if (!bareContext.IsValid())
            return;
        bareContext.MakeCurrent();
        // Names still at 0 are ignored by the delete calls, so this also works when the baseline
        // was never built.
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteTextures(1, &texture);
        glDeleteTextures(1, &colour);
        glDeleteFramebuffers(1, &fbo);
    }
    bool Ready() const { return engine != nullptr; }

    static GLuint Compile(GLenum kind, const char* source) {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }
    void MakeBaseline() {
        const char* vs =
            "#version 330 core\nlayout(location=0) in vec3 p; layout(location=1) in vec2 t; out vec2 uv;\n"
            "void main() { uv = t; gl_Position = vec4(p, 1.0); }\n";
        const char* fs =
            "#version 330 core\nin vec2 uv; uniform sampler2D s; out vec4 c;\n"
            "void main() { c = texture(s, uv); }\n";
        program = glCreateProgram();
        GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        // The shaders are just marked here; being attached, they live until the program is
        // deleted.
        glDeleteShader(v);
        glDeleteShader(f);
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Records the buffer bound at this moment, so vbo must be bound first. It has no storage
        // yet, which is fine: the attribute refers to the buffer object, and each frame supplies
        // the data. The stride is 28 bytes, with the texture coordinates at byte 12.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glBindVertexArray(0);
        std::vector<std::uint32_t> texels(kSize * kSize, 0xFF808080u);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Its own target of the engine's size, as the engine draws into its back buffer.
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        // A null pointer reserves the storage without filling it. The texture is attached to the
        // framebuffer when the baseline case starts.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo);
        // 10,000 * 6 * 7 = 420,000 floats, sized once so that no allocation falls into the timed
        // loop, which writes through a raw pointer and relies on this length.
        vertices.resize(static_cast<std::size_t>(kSprites) * 6 * 7);
    }
};

GlFixture& Gl() {
    static GlFixture fixture;
    return fixture;
}

void SpritesOurs(benchmark::State& state) {
    GlFixture& f = Gl();
    if (!f.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    f.context.MakeCurrent();
    int frame = 0;
    for (auto _ : state) {
        // Moving the sprites is timed on both sides.
        f.scene->Move(++frame);
        // The lists are built from the records' positions, so they have to be built again after
        // each move and before Draw.
        if (!f.renderer.Build(f.engine.get(), 0, 0, kWidth, kHeight, f.scene->list, f.scene->empty)) {
            state.SkipWithError("build failed");
            break;
        }
        f.engine->ResetRenderStates();
        f.engine->BeginScene();
        f.renderer.Draw(f.engine.get());
        f.engine->EndScene();
        glFinish();
    }
}

void SpritesBaseline(benchmark::State& state) {
    GlFixture& f = Gl();
    if (!f.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    f.bareContext.MakeCurrent();
    // Done before timing starts. The benchmark library may call this function several times, and
    // attaching the same texture again changes nothing.
    glBindFramebuffer(GL_FRAMEBUFFER, f.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, f.colour, 0);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // Held as floats so that the divisions below, kSize / tw among them, aren't integer divisions.
    const float w = kWidth, h = kHeight, tw = kSize, th = kSize;
    int frame = 0;
    for (auto _ : state) {
        f.scene->Move(++frame);
        float* out = f.vertices.data();
        for (const auto& [number, s] : f.scene->list.GetMap()) {
            // Pixels to clip space: m_x = 320 gives 2 * 320 / 1280 - 1 = -0.5. y is turned over
            // because clip space points up: m_y = 180 gives 1 - 360 / 720 = 0.5.
            const float x0 = 2 * s->m_x / w - 1, x1 = 2 * (s->m_x + kSize) / w - 1;
            const float y0 = 1 - 2 * s->m_y / h, y1 = 1 - 2 * (s->m_y + kSize) / h;
            const float quad[6][4] = {{x0, y0, 0, 0},          {x1, y0, kSize / tw, 0},
                                      {x0, y1, 0, kSize / th}, {x0, y1, 0, kSize / th},
                                      {x1, y0, kSize / tw, 0}, {x1, y1, kSize / tw, kSize / th}};
            for (const auto& v : quad) {
                // Position, then texture coordinates. The last two floats aren't read by the
                // program; they fill the vertex up to the 28-byte stride.
                const float vertex[7] = {v[0], v[1], 0.5f, v[2], v[3], 1.0f, 0.0f};
                std::memcpy(out, vertex, sizeof vertex);
                out += 7;
            }
        }
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(f.program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, f.texture);
        glBindVertexArray(f.vao);
        glBindBuffer(GL_ARRAY_BUFFER, f.vbo);
        // Respecifying the whole store, 1,680,000 bytes, lets the driver give out fresh memory
        // instead of waiting for the previous frame's draw to finish with the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.vertices.size() * sizeof(float)),
                     f.vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, kSprites * 6);
        glFinish();
    }
    f.context.MakeCurrent();
}

// One frame of T textures on the recording device: what it asks of the device.
struct Counts {
    double draws = 0, states = 0, constants = 0;
};

// Runs on an engine of its own over the recording device, so counting neither draws anything nor
// disturbs the timed engine. The counts stay 0 if the device can't be created.
Counts CountFrame(int textures) {
    // Shared with the device made in the lambda below, so the log can be read here after the
    // engine has drawn.
    auto state = std::make_shared<platform::gpu::CRecordingState>();
    state->width = kWidth;
    state->height = kHeight;
    EnginePtr engine(new graphengine::CGraphEngine(
        0, 1, nullptr, kWidth, kHeight,
        [state](platform::WindowHandle) { return platform::gpu::CreateRecordingGpu(state); }));
    Counts counts;
    if (!engine->CreateDevice())
        return counts;
    Scene scene(textures);
    chipmunk::CSceneRendererD3D9 renderer;
    renderer.Init();
    renderer.Build(engine.get(), 0, 0, kWidth, kHeight, scene.list, scene.empty);
    engine->ResetRenderStates();
    // Cleared after the build and the reset, so that what is counted comes from Draw alone.
    state->ClearLog();
    renderer.Draw(engine.get());
    for (const std::string& line : state->log) {
        // Searching backwards from position 0 can match just at the start of the line, which makes
        // this a prefix test.
        auto starts = [&](const char* prefix) { return line.rfind(prefix, 0) == 0; };
        // The constant uploads must be tested before the plain "Set" prefix, which they also begin
        // with; in the other order they would count as state changes. Lines with none of these
        // prefixes are left out.
        if (starts("DrawPrimitive"))
            ++counts.draws;
        else if (starts("SetVertexShaderConstantF") || starts("SetPixelShaderConstantF"))
            ++counts.constants;
        else if (starts("Set"))
            ++counts.states;
    }
    renderer.ReleaseResources();
    return counts;
}

void Build(benchmark::State& state) {
    GlFixture& f = Gl();
    if (!f.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    f.context.MakeCurrent();
    const int textures = static_cast<int>(state.range(0));
    // The scene and a renderer separate from the fixture's are prepared before the loop, so the
    // time holds the moves and the list builds but not the making of surfaces.
    Scene scene(textures);
    chipmunk::CSceneRendererD3D9 renderer;
    renderer.Init();
    int frame = 0;
    for (auto _ : state) {
        scene.Move(++frame);
        renderer.Build(f.engine.get(), 0, 0, kWidth, kHeight, scene.list, scene.empty);
    }
    // Released by hand while the engine's context is still current.
    renderer.ReleaseResources();
    // Counted once after the loop, outside the measured time.
    const Counts counts = CountFrame(textures);
    state.counters["draws"] = counts.draws;
    state.counters["states"] = counts.states;
    state.counters["constants"] = counts.constants;
}

// Wall-clock time is used because waiting for the GPU in glFinish needn't show up as CPU time of
// this thread.
BENCHMARK(SpritesOurs)->Name("sprites/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SpritesBaseline)->Name("sprites/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
// Each Arg is a separate run that reaches Build as state.range(0), giving build/1, build/50 and
// build/500.
BENCHMARK(Build)->Name("build")->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
