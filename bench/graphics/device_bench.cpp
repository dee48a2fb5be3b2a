// The graphics engine on the OpenGL device (headless EGL pbuffer), each case
// beside a bare baseline:
// - state_setters: one sprite's state vocabulary set through the engine (the
//   cache keeps repeats from the device) against the same states sent to the
//   device every time, as an engine without the cache would.
// - quad_draw: 256 textured pre-transformed quads through the engine's vertex
//   buffer and the fixed-function emulation against raw OpenGL calls drawing
//   the same quads with a minimal program of its own.
// compare_device.sh prints one line per case with the ratio ours / baseline.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/graph_engine.h"
#include "graphics/graph_engine_impl.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"

namespace {

using namespace platform::gpu;

// The quads fill the target exactly: 256 of them in 16 columns and 16 rows, each 32 pixels wide,
// and 16 * 32 = 512.
constexpr int kSize = 512;
constexpr int kQuads = 256;

// Packed to 28 bytes, with the colour at offset 16 and u at 20. The order matters: the fixture
// copies these bytes straight into the engine's buffer, and the baseline hands the offsets to
// OpenGL.
struct TlVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

// The context is declared first so that it is destroyed last, after the destructor body has let go
// of the objects that live on it.
struct Fixture {
    testsupport::CEglTestContext context{kSize, kSize};
    graphengine::CGraphEngine* engine = nullptr;
    std::unique_ptr<IGpuTexture> texture;
    IVertexBuffer* buffer = nullptr;
    std::vector<TlVertex> vertices;

    // Any failure returns early and leaves the engine null or without a device; the cases ask
    // Ready() and skip themselves.
    Fixture() {
        if (!context.IsValid())
            return;
        engine = new graphengine::CGraphEngine(0, 1, nullptr, kSize, kSize, [this](platform::WindowHandle) {
            return CreateOpenGLGpu(&context);
        });
        if (!engine->CreateDevice())
            return;
        texture = engine->GetDevice()->CreateTexture(32, 32, 1, TextureFormat::kA8R8G8B8, false, false);
        int pitch = 0;
        std::uint8_t* bits = texture->Lock(0, nullptr, pitch);
        // Runs over whole rows by the pitch that Lock returned, padding included. The pattern
        // wraps at a byte: i = 37 gives 259, stored as 3.
        for (int i = 0; i < 32 * pitch; ++i)
            bits[i] = static_cast<std::uint8_t>(i * 7);
        texture->Unlock(0);
        for (int q = 0; q < kQuads; ++q) {
            // Positions are shifted by half a pixel, as Direct3D 9 style pre-transformed vertices
            // need to line texels up with pixels. Quad 17 is column 1, row 1, so x = y = 31.5.
            const float x = static_cast<float>((q % 16) * 32) - 0.5f,
                        y = static_cast<float>((q / 16) * 32) - 0.5f;
            // Two triangles without an index buffer: the shared diagonal's corners are stored
            // twice, and both triangles turn the same way.
            const TlVertex quad[6] = {
                {x, y, 0, 1, 0xFFFFFFFF, 0, 0},           {x + 32, y, 0, 1, 0xFFFFFFFF, 1, 0},
                {x, y + 32, 0, 1, 0xFFFFFFFF, 0, 1},      {x + 32, y, 0, 1, 0xFFFFFFFF, 1, 0},
                {x + 32, y + 32, 0, 1, 0xFFFFFFFF, 1, 1}, {x, y + 32, 0, 1, 0xFFFFFFFF, 0, 1}};
            vertices.insert(vertices.end(), quad, quad + 6);
        }
        buffer = engine->CreateVertexBuffer();
        // The copy below writes 1536 vertices of 28 bytes, 43008 in all, so the layout chosen by
        // these kinds has to match TlVertex.
        const std::uint32_t kinds[] = {0, 4, 6};
        buffer->Create(static_cast<int>(vertices.size()), kinds, 3, false);
        std::memcpy(buffer->Lock(), vertices.data(), vertices.size() * sizeof(TlVertex));
        buffer->Unlock();
    }
    ~Fixture() {
        if (buffer != nullptr)
            buffer->Release();
        // Reset by hand because members are destroyed after this body, which would be after the
        // engine that owns the texture's device was released.
        texture.reset();
        if (engine != nullptr)
            engine->Release();
    }
    // A non-null engine is not enough, since CreateDevice may have failed after it was
    // constructed.
    bool Ready() const { return engine != nullptr && engine->HasDevice(); }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void StateSettersOurs(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Ready())
        return state.SkipWithError("no OpenGL context");
    // The states start from the engine's defaults. The loop never resets them, so from its second
    // round on each setter repeats a value already set.
    f.engine->ResetRenderStates();
    for (auto _ : state) {
        f.engine->SetBlendType(1);
        f.engine->SetSamplerFilter(0, 1, false);
        f.engine->SetTextureClamp(0, true);
        f.engine->SetColourOp(0, 5);
        f.engine->SetAlphaOp(0, 5);
    }
}

void StateSettersBaseline(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Ready())
        return state.SkipWithError("no OpenGL context");
    IGpuDevice* d = f.engine->GetDevice();
    // Fifteen device calls a round stand against the five engine calls of the other case; they go
    // to the device directly, past the engine's state cache.
    for (auto _ : state) {
        d->SetRenderState(RenderState::kAlphaBlendEnable, 1);
        d->SetRenderState(RenderState::kSrcBlend, static_cast<std::uint32_t>(Blend::kSrcAlpha));
        d->SetRenderState(RenderState::kDestBlend, static_cast<std::uint32_t>(Blend::kInvSrcAlpha));
        d->SetSamplerState(0, SamplerState::kMagFilter, static_cast<std::uint32_t>(Filter::kLinear));
        d->SetSamplerState(0, SamplerState::kMinFilter, static_cast<std::uint32_t>(Filter::kLinear));
        d->SetSamplerState(0, SamplerState::kMipFilter, static_cast<std::uint32_t>(Filter::kNone));
        d->SetSamplerState(0, SamplerState::kMaxAnisotropy, 1);
        d->SetSamplerState(0, SamplerState::kAddressU, static_cast<std::uint32_t>(Address::kClamp));
        d->SetSamplerState(0, SamplerState::kAddressV, static_cast<std::uint32_t>(Address::kClamp));
        d->SetTextureStageState(0, StageState::kColorOp, static_cast<std::uint32_t>(StageOp::kModulate));
        d->SetTextureStageState(0, StageState::kColorArg1, kArgTexture);
        d->SetTextureStageState(0, StageState::kColorArg2, kArgDiffuse);
        d->SetTextureStageState(0, StageState::kAlphaOp, static_cast<std::uint32_t>(StageOp::kModulate));
        d->SetTextureStageState(0, StageState::kAlphaArg1, kArgTexture);
        d->SetTextureStageState(0, StageState::kAlphaArg2, kArgDiffuse);
    }
    f.engine->ResetRenderStates();
}

void QuadDrawOurs(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Ready())
        return state.SkipWithError("no OpenGL context");
    for (auto _ : state) {
        // The reset has to come first, or it would undo the settings that follow. This setup is
        // timed, as the baseline's binds are.
        f.engine->ResetRenderStates();
        f.engine->UseFixedFunction(false, false, false);
        f.engine->SetSamplerFilter(0, 0, false);
        f.engine->GetStateCache().SetTexture(0, f.texture.get());
        f.buffer->SetStream();
        // One draw per quad, matching the baseline's 256 calls; quad q starts at vertex q * 6.
        for (int q = 0; q < kQuads; ++q)
            f.buffer->DrawTriangleList(q * 6, 2);
        // Waits for the drawing itself, so that the time covers more than queuing the commands.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

GLuint Compile(GLenum kind, const char* text) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

void QuadDrawBaseline(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Ready())
        return state.SkipWithError("no OpenGL context");
    // Adding 0.5 undoes the half-pixel shift of the vertices before scaling to clip space: x =
    // -0.5 becomes -1, and the last right edge, 511.5, becomes 512 / 512 * 2 - 1 = 1.
    const char* vs = R"(#version 330 core
layout(location = 0) in vec4 p; layout(location = 7) in vec2 t; uniform vec2 size; out vec2 uv;
void main() { uv = t; gl_Position = vec4((p.x + 0.5) / size.x * 2.0 - 1.0, (p.y + 0.5) / size.y * 2.0 - 1.0, 0.0, 1.0); })";
    const char* fs = R"(#version 330 core
in vec2 uv; uniform sampler2D s; out vec4 c; void main() { c = texture(s, uv); })";
    GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, vs));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(program);
    GLuint vao = 0, vbo = 0, texture = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.vertices.size() * sizeof(TlVertex)),
                 f.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(TlVertex), nullptr);
    glEnableVertexAttribArray(7);
    // Offset 20 skips the four position floats (16 bytes) and the colour (4 bytes), which this
    // program doesn't read.
    glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, sizeof(TlVertex), reinterpret_cast<void*>(20));
    std::vector<std::uint8_t> bits(32 * 32 * 4, 0x80);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_BGRA, GL_UNSIGNED_BYTE, bits.data());
    // The default minifying filter expects mipmaps; with a single level the texture would be
    // incomplete and couldn't be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glUseProgram(program);
    // glUniform2f writes to the program in use, so glUseProgram has to come before it.
    glUniform2f(glGetUniformLocation(program, "size"), kSize, kSize);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    for (auto _ : state) {
        // Bound again each round although nothing changed, so that the baseline also pays for one
        // frame's setup.
        glUseProgram(program);
        glBindVertexArray(vao);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // A sampler object left on the unit would override the texture's own filters, so it is
        // unbound.
        glBindSampler(0, 0);
        for (int q = 0; q < kQuads; ++q)
            glDrawArrays(GL_TRIANGLES, q * 6, 6);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    // The raw calls changed OpenGL state without the engine, so its render states are reset before
    // another case uses it.
    f.engine->ResetRenderStates();
}

BENCHMARK(StateSettersOurs)->Name("state_setters/ours");
BENCHMARK(StateSettersBaseline)->Name("state_setters/baseline");
BENCHMARK(QuadDrawOurs)->Name("quad_draw/ours");
BENCHMARK(QuadDrawBaseline)->Name("quad_draw/baseline");

}  // namespace
